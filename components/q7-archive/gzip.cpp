/*
 * Packs and unpacks gzip data held wholly in memory, through zlib's streaming calls. Both
 * directions run the same loop: `advance` offers one slice of input, appends what came out and
 * returns zlib's status, and the caller goes on while that is `Z_OK`. The input view shrinks as
 * bytes are consumed, so it marks the position.
 */
#include "q7-archive/gzip.hpp"

#include "q7-base/units.hpp"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>

namespace q7::archive {
namespace {

/// zlib's way to ask for the largest window within a gzip frame.
constexpr int gzip_window = MAX_WBITS + 16;
constexpr int default_memory_level = 8;
constexpr std::size_t piece_size = 32 * KiB;
/// What a gzip header says of a system that it does not name.
constexpr int unknown_system = 255;

/// Runs one step of zlib over the next slice of `input`, appending what it gives.
template <class Step>
int advance(z_stream& stream, std::string_view& input, std::string& output, Step step)
{
    std::array<char, piece_size> piece{};
    const auto slice = input.substr(0, piece_size);
    stream.next_in = reinterpret_cast<const Bytef*>(slice.data());
    stream.avail_in = static_cast<uInt>(slice.size());
    stream.next_out = reinterpret_cast<Bytef*>(piece.data());
    stream.avail_out = piece.size();
    // The last slice asks zlib to finish: of 70 KiB, once 64 KiB are consumed, the remaining 6 KiB
    // go with `Z_FINISH`. Empty input does so at once.
    const int status = step(&stream, slice.size() == input.size() ? Z_FINISH : Z_NO_FLUSH);
    // zlib can leave part of a slice when the output piece is full, so only what it took is
    // removed and the rest is offered again.
    input.remove_prefix(slice.size() - stream.avail_in);
    output.append(piece.data(), piece.size() - stream.avail_out);
    return status;
}

} // namespace

bool is_gzip(std::string_view bytes)
{
    return bytes.starts_with("\x1f\x8b");
}

std::string gzip(std::string_view bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip_window, default_memory_level,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
    const std::unique_ptr<z_stream, decltype(&deflateEnd)> end(&stream, deflateEnd);
    gz_header header{};
    header.os = unknown_system;
    deflateSetHeader(&stream, &header);
    std::string packed;
    while (advance(stream, bytes, packed, deflate) == Z_OK) {
    }
    return packed;
}

Result<std::string> gunzip(std::string_view packed, std::uint64_t limit)
{
    z_stream stream{};
    if (inflateInit2(&stream, gzip_window) != Z_OK) {
        throw std::bad_alloc();
    }
    const std::unique_ptr<z_stream, decltype(&inflateEnd)> end(&stream, inflateEnd);
    // Ignores the flush that `advance` chooses: with `Z_FINISH`, inflate reports `Z_BUF_ERROR`
    // when the output piece fills before the end, which would stop the loop early.
    const auto inflate_some = [](z_stream* state, int) { return inflate(state, Z_NO_FLUSH); };
    std::string bytes;
    int status = Z_OK;
    while (status == Z_OK) {
        status = advance(stream, packed, bytes, inflate_some);
        // Checked after each piece, so `bytes` passes the limit by 32 KiB at most. Content of
        // exactly `limit` bytes is accepted.
        if (bytes.size() > limit) {
            return ErrorInfo(ErrorCode::parse, "larger than " + std::to_string(limit) + " bytes when unpacked");
        }
    }
    if (status != Z_STREAM_END) {
        return ErrorInfo(ErrorCode::parse, stream.msg != nullptr ? stream.msg : "unexpected end of data");
    }
    return bytes;
}

} // namespace q7::archive
