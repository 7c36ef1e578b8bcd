// Writes a C++ source that holds every file of a folder as a Brotli stream (see shell/embedded.hpp).
// Usage: node embed-files.mjs FOLDER FUNCTION QUALITY OUTPUT
import { createHash } from 'node:crypto';
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import process from 'node:process';
import { promisify } from 'node:util';
import { brotliCompress, constants } from 'node:zlib';

const [folder, functionName, quality, output] = process.argv.slice(2);
const compress = promisify(brotliCompress);

/** An octal escape ends after three digits, whatever follows it; a hexadecimal one does not. */
function literal(bytes) {
  const escaped = Array.from(bytes, (byte) => '\\' + byte.toString(8).padStart(3, '0'));
  return `"${escaped.join('')}"sv`;
}

async function entry(name) {
  const bytes = readFileSync(join(folder, name));
  const stream = await compress(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: Number(quality) } });
  const scriptHash = name.endsWith('.js') ? createHash('sha256').update(bytes).digest('base64') : '';
  return `        {"/${name}", ${bytes.length}, "${scriptHash}", ${literal(stream)}},`;
}

const names = readdirSync(folder, { recursive: true }).filter((name) => statSync(join(folder, name)).isFile());
const entries = await Promise.all(names.sort().map(entry));
const source = `#include "shell/embedded.hpp"

std::span<const q7::shell::EmbeddedFile> q7::shell::${functionName}()
{
    using namespace std::string_view_literals;
    static constexpr EmbeddedFile files[] = {
${entries.join('\n')}
    };
    return files;
}
`;

// An untouched output spares the compiler and the linker.
if (!existsSync(output) || readFileSync(output, 'utf8') !== source) {
  writeFileSync(output, source);
}
