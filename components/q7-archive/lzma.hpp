#pragma once

#include "q7-base/error.hpp"
#include "q7-os/file.hpp"

#include <memory>
#include <stop_token>
#include <string_view>

namespace q7::archive {

/// Decodes a classic .lzma stream (a 13-byte header, then the data) piece by piece.
class LzmaDecoder {
public:
    /// Makes the error for damaged data from "lzma decompression failed: " and the decoder's text.
    using Damage = std::function<ErrorInfo(std::string text)>;

    LzmaDecoder(os::ByteSink sink, Damage damage);
    LzmaDecoder(const LzmaDecoder&) = delete;
    LzmaDecoder& operator=(const LzmaDecoder&) = delete;
    ~LzmaDecoder();

    Result<void> feed(std::string_view packed);
    /// Fails when the stream was cut short.
    Result<void> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Decodes a .lzma file into `sink`, which sets the limit by failing. Damage is a parse error
/// "lzma decompression failed: " with the decoder's text and the detail `path`.
Result<void> decode_lzma_file(const fs::path& path, const os::ByteSink& sink, const std::stop_token& stop = {});

} // namespace q7::archive
