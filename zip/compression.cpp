/*
 * Moves entry data between files through fixed buffers, in both directions, so memory use does not
 * grow with the size of an entry. For reading, read_compressed fetches chunks and inflate_data
 * turns them into pieces, which the callbacks of peek_inflated and inflate_into consume; a false
 * from a callback travels back up and ends the reading. Read and write failures stay in the error
 * fields of the files or in write_error, and the loops test them. inflate_bytes stands apart: it
 * works in memory and expects a zlib wrapper, where the rest handles raw deflate.
 */
#include "zip/compression.hpp"

#include "zip/zip_records.hpp"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr std::size_t kPeekChunk = 1 << 12; // enough compressed bytes for most peeks
constexpr int kRawWindow = -15; // raw deflate data, as zip stores it, with a 32 KiB window

// Feeds the data's compressed bytes to each_chunk, most bytes at a time, until it says stop.
// Small reads come through the read-ahead window, which serves entries that lie side by side.
template <typename EachChunk>
void read_compressed(InputFile& in, const EntryData& data, std::size_t most, EachChunk each_chunk) {
    // The buffer is no larger than the data: a 300-byte entry read with a most of 4096 gets 300
    // bytes.
    const auto size =
        static_cast<std::size_t>(std::min<int64_t>(int64_t(most), data.compressed_size));
    auto chunk = std::make_unique_for_overwrite<unsigned char[]>(size);
    for (int64_t done = 0; done < data.compressed_size && in.error == 0;) {
        const auto wanted =
            static_cast<std::size_t>(std::min<int64_t>(int64_t(size), data.compressed_size - done));
        const std::size_t got = read_at(in, data.at + done, chunk.get(), wanted);
        // The last flag compares positions, so a short read before the end never counts as the
        // last. Empty data never reaches each_chunk at all.
        if (got == 0 || !each_chunk(chunk.get(), got, done + int64_t(got) == data.compressed_size))
            return;
        done += int64_t(got);
    }
}

// Inflates the data, handing each piece of output to each_piece until it says stop; true when
// the stream ended cleanly.
// out_size: how much is inflated before each_piece hears of it; a peek needs only a few bytes.
template <typename EachPiece>
bool inflate_data(InputFile& in, const EntryData& data, std::size_t out_size,
                  EachPiece each_piece) {
    // Any method other than kStored is taken as raw deflate.
    if (data.method == kStored) {
        // Empty stored data gets no callback that could set this, so it must start out true.
        bool read_all = data.compressed_size == 0;
        read_compressed(in, data, out_size,
                        [&](const unsigned char* bytes, std::size_t n, bool last) {
                            read_all = last;
                            return each_piece(bytes, n);
                        });
        return read_all && in.error == 0;
    }
    z_stream z{};
    if (inflateInit2(&z, kRawWindow) != Z_OK)
        return false;
    auto out = std::make_unique_for_overwrite<unsigned char[]>(out_size);
    int status = Z_OK;
    bool going = true;
    // A peek of 8 bytes still reads up to 4096 compressed bytes at a time, as the deflate block
    // header and its code tables come before the first output.
    read_compressed(in, data, std::max(out_size, kPeekChunk),
                    [&](const unsigned char* bytes, std::size_t n, bool) {
                        z.next_in = const_cast<unsigned char*>(bytes);
                        z.avail_in = static_cast<uInt>(n);
                        do {
                            z.next_out = out.get();
                            z.avail_out = static_cast<uInt>(out_size);
                            status = inflate(&z, Z_NO_FLUSH);
                            // When the last output exactly filled the buffer, the loop calls
                            // inflate once more; with nothing left to give it reports Z_BUF_ERROR,
                            // which is no damage to the stream.
                            if (status == Z_BUF_ERROR)
                                status = Z_OK; // it wants more input
                            if (status != Z_OK && status != Z_STREAM_END)
                                return false;
                            if (const std::size_t made = out_size - z.avail_out; made > 0)
                                going = each_piece(out.get(), made);
                        } while (going && status == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
                        return going && status == Z_OK;
                    });
    inflateEnd(&z);
    return status == Z_STREAM_END;
}

} // namespace

std::size_t peek_inflated(InputFile& in, const EntryData& data, unsigned char* out, std::size_t n) {
    std::size_t have = 0;
    inflate_data(in, data, n, [&](const unsigned char* bytes, std::size_t size) {
        // Pieces can be shorter than n, so a later one may overshoot: with n = 8, a piece of 5 and
        // then one of 8, only 3 bytes of the second are taken.
        const std::size_t take = std::min(size, n - have);
        std::copy_n(bytes, take, out + have);
        have += take;
        return have < n;
    });
    // The result of inflate_data is ignored, since stopping early normally leaves the stream
    // unfinished.
    return have;
}

// The caller passes write_error as 0: an empty result never assigns it, yet ok depends on it.
Inflated inflate_into(InputFile& in, const EntryData& data, FileHandle scratch, int64_t most,
                      int& write_error) {
    Inflated result;
    uLong crc = crc32(0, nullptr, 0);
    const bool ended =
        inflate_data(in, data, kChunk, [&](const unsigned char* bytes, std::size_t size) {
            // With most = 100000 and two pieces of 65536, the second adds 34464 bytes to the file
            // and the CRC; size becomes 131072, which stops the loop and is cut to 100001 below.
            const auto take =
                static_cast<std::size_t>(std::min<int64_t>(int64_t(size), most - result.size));
            if (take > 0) {
                write_error = append_to_file(scratch, bytes, take);
                crc = crc32(crc, bytes, static_cast<uInt>(take));
            }
            result.size += int64_t(size);
            return write_error == 0 && result.size <= most;
        });
    result.size = std::min(result.size, most + 1);
    result.ok = ended && write_error == 0 && in.error == 0;
    result.crc = static_cast<uint32_t>(crc);
    return result;
}

Deflated deflate_onto(InputFile& from, int64_t size, OutputFile& out) {
    Deflated result;
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawWindow, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        out.error = ENOMEM;
        return result;
    }
    auto chunk = std::make_unique_for_overwrite<unsigned char[]>(kChunk);
    uLong crc = crc32(0, nullptr, 0);
    const int64_t start = out.position;
    int64_t done = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END && out.error == 0 && from.error == 0) {
        std::size_t got = 0;
        if (done < size) {
            got = read_direct(from, done, chunk.get(),
                              static_cast<std::size_t>(std::min<int64_t>(kChunk, size - done)));
            if (got == 0)
                break;
            crc = crc32(crc, chunk.get(), static_cast<uInt>(got));
            done += int64_t(got);
        }
        z.next_in = chunk.get();
        z.avail_in = static_cast<uInt>(got);
        // Z_FINISH goes along with the last bytes read. A size of 0 gets it on the first pass,
        // with no input, and yields a valid empty stream.
        const int flush = done < size ? Z_NO_FLUSH : Z_FINISH;
        do {
            // Deflate writes straight into the output's own buffer, and commit_output then counts
            // just the bytes filled.
            z.next_out = reinterpret_cast<unsigned char*>(output_room(out, kChunk));
            z.avail_out = kChunk;
            status = deflate(&z, flush);
            commit_output(out, kChunk - z.avail_out);
        } while (z.avail_out == 0 && out.error == 0);
    }
    deflateEnd(&z);
    // Taken as a difference, because the output may already hold other data before start.
    result.compressed_size = out.position - start;
    result.crc = static_cast<uint32_t>(crc);
    return result;
}

std::optional<std::string> inflate_bytes(std::string_view data, std::size_t most, bool* too_large) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    // avail_in is a 32-bit count, so a larger size is capped instead of wrapping round.
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(data.size(), UINT32_MAX));
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t done = out.size();
        // Tested before growing, so out exceeds most by at most one chunk.
        if (done > most)
            break;
        out.resize(done + kChunk);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
        stream.avail_out = kChunk;
        status = inflate(&stream, Z_NO_FLUSH);
        // Trims the unused room, so that out.size() is again the count of bytes inflated, which
        // the next pass uses as its write position.
        out.resize(done + kChunk - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    if (too_large)
        *too_large = out.size() > most;
    if (status != Z_STREAM_END || out.size() > most)
        return std::nullopt;
    return out;
}
