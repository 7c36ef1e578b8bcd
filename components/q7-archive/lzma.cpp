/*
 * Turns .lzma data into plain bytes as it arrives in pieces of any size, with liblzma keeping its
 * position between calls. `feed` decodes what it is given and passes the result to the sink;
 * `finish`, called after the last piece, tells a complete stream from a cut one. The status in
 * `State` links them: once it leaves `LZMA_OK`, nothing more is decoded.
 */
#include "q7-archive/lzma.hpp"

#include "q7-base/units.hpp"
#include "q7-os/wait.hpp"

#include <lzma.h>

#include <array>

namespace q7::archive {
namespace {

constexpr std::size_t piece_size = 64 * KiB;
/// The header names the dictionary's size, so without a limit 13 bytes could claim 4 GiB.
constexpr std::uint64_t memory_limit = 1 * GiB;

const char* describe(lzma_ret status)
{
    switch (status) {
    case LZMA_MEM_ERROR:
    case LZMA_MEMLIMIT_ERROR:
        return "the dictionary is too large";
    case LZMA_FORMAT_ERROR:
    case LZMA_OPTIONS_ERROR:
        return "invalid header";
    // `LZMA_OK` is no success here: `finish` meets it when the input ran out before the stream's
    // end.
    case LZMA_OK:
    case LZMA_BUF_ERROR:
        return "unexpected end of data";
    default:
        return "corrupt data";
    }
}

} // namespace

struct LzmaDecoder::State {
    os::ByteSink sink;
    Damage damage;
    lzma_stream stream{};
    lzma_ret status = LZMA_OK;
    std::array<char, piece_size> piece{};

    ErrorInfo failure() const { return damage(std::string("lzma decompression failed: ") + describe(status)); }
};

LzmaDecoder::LzmaDecoder(os::ByteSink sink, Damage damage) : state_(std::make_unique<State>())
{
    state_->sink = std::move(sink);
    state_->damage = std::move(damage);
    // A failed setup is not reported here; the status keeps it, and the first `feed` or `finish`
    // returns it.
    state_->status = lzma_alone_decoder(&state_->stream, memory_limit);
}

LzmaDecoder::~LzmaDecoder()
{
    lzma_end(&state_->stream);
}

Result<void> LzmaDecoder::feed(std::string_view packed)
{
    // These names bind by position, so they must follow the order of the fields in `State`.
    auto& [sink, damage, stream, status, piece] = *state_;
    stream.next_in = reinterpret_cast<const std::uint8_t*>(packed.data());
    stream.avail_in = packed.size();
    bool more = !packed.empty();
    while (status == LZMA_OK && more) {
        stream.next_out = reinterpret_cast<std::uint8_t*>(piece.data());
        stream.avail_out = piece.size();
        status = lzma_code(&stream, LZMA_RUN);
        // Handed on before the status is judged, so bytes decoded ahead of damage still reach the
        // sink.
        TRY(sink({piece.data(), piece.size() - stream.avail_out}));
        // A full piece can mean that the decoder holds more output, so it is called again even
        // when no input is left.
        more = stream.avail_in > 0 || stream.avail_out == 0;
    }
    if (status != LZMA_OK && status != LZMA_STREAM_END) {
        return state_->failure();
    }
    return {};
}

Result<void> LzmaDecoder::finish()
{
    if (state_->status != LZMA_STREAM_END) {
        return state_->failure();
    }
    return {};
}

Result<void> decode_lzma_file(const fs::path& path, const os::ByteSink& sink, const std::stop_token& stop)
{
    auto file = TRY(os::File::open(path));
    LzmaDecoder decoder(
        [&](std::string_view piece) -> Result<void> {
            TRY(os::check_stop(stop));
            return sink(piece);
        },
        [&](std::string text) { return ErrorInfo(ErrorCode::parse, std::move(text)).with_detail("path", path); });
    TRY(file.read_to([&](std::string_view packed) { return decoder.feed(packed); }));
    return decoder.finish();
}

} // namespace q7::archive
