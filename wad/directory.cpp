/*
 * Reads the input's header and directory and writes the output's. On the input side the header
 * sets up a cursor, and entries are then handed out through it in order from a cached block. On
 * the output side a placeholder header goes out first and entries gather in memory; the directory
 * and the real header follow once the count and offset are known. Bad header values lead to
 * warnings and fewer entries, not to a failure.
 */
#include "wad/directory.hpp"

#include <algorithm>
#include <string>

namespace {

constexpr int64_t kCachedEntries = 4096;

void encode_header(unsigned char* bytes, int32_t count, int32_t directory_offset) {
    std::copy_n("PWAD", 4, bytes);
    put_s32(bytes + 4, count);
    put_s32(bytes + 8, directory_offset);
}

} // namespace

// Must be the output's first write: it takes up the header's bytes at offset 0, which
// write_final_header later overwrites in place.
void write_placeholder_header(OutputFile& out) {
    unsigned char bytes[kHeaderSize];
    encode_header(bytes, 0, 0);
    write_bytes(out, bytes, sizeof bytes);
}

WadHeader read_header(InputFile& in, Console& console) {
    // Zeroed, so that a short file decodes predictably: with 6 bytes present, the count comes from
    // bytes 4 and 5 and two zeros, and the offset is 0.
    unsigned char bytes[kHeaderSize] = {};
    std::size_t got = read_at(in, 0, bytes, sizeof bytes);
    // A failed read is not reported as a short file; it stays in in.error for the caller.
    if (got < kHeaderSize && in.error == 0)
        warn(console, "header",
             "only " + std::to_string(got) + " of 12 bytes present; the rest taken as zero");
    WadHeader header;
    std::copy_n(bytes, 4, header.magic.begin());
    header.numlumps = read_s32(bytes + 4);
    header.directory_offset = read_s32(bytes + 8);
    if (header.numlumps < 0)
        warn(console, "header", "negative lump count " + std::to_string(header.numlumps));
    else if (header.numlumps > 0 && header.directory_offset < 0)
        warn(console, "header",
             "negative directory offset " + std::to_string(header.directory_offset));
    return header;
}

DirectoryCursor open_directory(InputFile& in, const WadHeader& header, Console& console) {
    DirectoryCursor cursor;
    cursor.in = &in;
    cursor.start = header.directory_offset;
    // The cursor's readable stays 0 here, so the first read_entry returns false.
    if (header.numlumps <= 0 || header.directory_offset < 0)
        return cursor;
    // An offset past the end would make the room negative, hence the clamp. With 16-byte entries,
    // a file of 100 bytes and a directory at 60, 40 bytes of room hold 2 whole entries.
    int64_t room = std::max<int64_t>(0, in.size - header.directory_offset);
    cursor.readable = std::min<int64_t>(header.numlumps, room / int64_t(kEntrySize));
    if (cursor.readable < header.numlumps)
        warn(console, "directory",
             "only " + std::to_string(cursor.readable) + " of " + std::to_string(header.numlumps) +
                 " entries lie inside the file (offset " + std::to_string(header.directory_offset) +
                 ", file size " + std::to_string(in.size) + ")");
    return cursor;
}

bool read_entry(DirectoryCursor& cursor, LumpEntry& entry) {
    if (cursor.index >= cursor.readable)
        return false;
    int64_t cached = static_cast<int64_t>(cursor.cache.size() / kEntrySize);
    // The cache starts out empty, so the first call fills it too.
    if (cursor.index < cursor.cache_first || cursor.index >= cursor.cache_first + cached) {
        int64_t count = std::min(kCachedEntries, cursor.readable - cursor.index);
        cursor.cache.resize(static_cast<std::size_t>(count) * kEntrySize);
        std::size_t got = read_at(*cursor.in, cursor.start + cursor.index * int64_t(kEntrySize),
                                  cursor.cache.data(), cursor.cache.size());
        // After a short read only whole entries are kept. If none came, false is returned with
        // index unmoved, and in.error tells a failure from the directory's end.
        cursor.cache.resize(got - got % kEntrySize);
        cursor.cache_first = cursor.index;
        if (cursor.cache.empty())
            return false;
    }
    auto slot = static_cast<std::size_t>(cursor.index - cursor.cache_first) * kEntrySize;
    entry = decode_entry(cursor.cache.data() + slot);
    ++cursor.index;
    return true;
}

void append_entry(OutputDirectory& directory, const LumpName& name, int64_t offset, int64_t size) {
    // The output keeps every position below 2^31 (write_bytes), so these always fit.
    directory.push_back(LumpEntry{static_cast<int32_t>(offset), static_cast<int32_t>(size),
                                  make_name(name_text(name))});
}

// The directory lands at the output's current position, so that position, taken before this call,
// is the offset the final header needs.
void write_directory(OutputFile& out, const OutputDirectory& directory, Console& console) {
    say(console, "numlumps " + std::to_string(directory.size()) + "\n");
    std::vector<unsigned char> chunk;
    chunk.reserve(kCachedEntries * kEntrySize);
    for (const LumpEntry& entry : directory) {
        chunk.resize(chunk.size() + kEntrySize);
        encode_entry(entry, chunk.data() + chunk.size() - kEntrySize);
        if (chunk.size() == chunk.capacity()) {
            write_bytes(out, chunk.data(), chunk.size());
            chunk.clear();
        }
    }
    // Writes what the last full chunk left over, which is nothing when the directory is empty or
    // its last entry filled the chunk.
    write_bytes(out, chunk.data(), chunk.size());
}

// Goes through write_at, which flushes first, so the placeholder is in the file before it is
// overwritten.
void write_final_header(OutputFile& out, int32_t count, int32_t directory_offset) {
    unsigned char bytes[kHeaderSize];
    encode_header(bytes, count, directory_offset);
    write_at(out, 0, bytes, sizeof bytes);
}
