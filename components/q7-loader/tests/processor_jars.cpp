/*
 * Compiles a small Java program with the `javac` of the machine and packs its two classes into
 * separate jars, whose bytes the tests serve or write to disk. The jars are made on first use and
 * shared by the whole test process.
 */
#include "q7-loader/tests/processor_jars.hpp"

#include "q7-os/process.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::test {
namespace {

constexpr std::string_view source = R"java(
import java.nio.file.*;

public class Tool {
    public static void main(String[] args) throws Exception {
        switch (args[0]) {
            case "join": Helper.join(args); break;
            case "hang": Thread.sleep(Long.MAX_VALUE); break;
            default:
                for (int line = 1; line <= 40; line++) (line % 2 == 0 ? System.out : System.err).println(line);
                System.exit(1);
        }
    }
}

class Helper {
    static void join(String[] args) throws Exception {
        StringBuilder joined = new StringBuilder();
        for (int i = 1; i < args.length - 1; i++) joined.append(Files.readString(Path.of(args[i])));
        Path target = Path.of(args[args.length - 1]);
        Files.createDirectories(target.getParent());
        Files.writeString(target, joined);
    }
}
)java";

ProcessorJars compile()
{
    const TempDir dir;
    // Without an output folder javac puts the class files next to the source, one for each class,
    // where the two jars pick them up.
    const auto javac = must(os::run({.program = "javac", .args = {write(dir / "Tool.java", source)}}, {}));
    EXPECT_EQ(javac.exit_code, 0) << javac.err;
    // A manifest may break a long line and go on after one blank, so this reads "Main-Class:
    // Tool". Code that takes the line alone would look for a class "To".
    const std::string wrapped_manifest = "Manifest-Version: 1.0\r\nMain-Class: To\r\n ol\r\n";
    return {
        .tool = zip_of({{"META-INF/MANIFEST.MF", wrapped_manifest}, {"Tool.class", dir / "Tool.class"}}),
        .helper = zip_of({{"Helper.class", dir / "Helper.class"}}),
    };
}

} // namespace

std::string zip_of(const std::vector<archive::ZipItem>& items)
{
    const TempDir dir;
    must(archive::write_zip(dir / "archive.zip", items));
    // The bytes are read before `dir` goes out of scope and takes the archive with it.
    return read(dir / "archive.zip");
}

const ProcessorJars& processor_jars()
{
    static const auto jars = compile();
    return jars;
}

} // namespace q7::test
