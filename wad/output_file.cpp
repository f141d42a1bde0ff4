#include "wad/output_file.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

void write_all(OutputFile& out, const char* data, std::size_t n) {
    if (out.error == 0 && n > 0)
        out.error = append_to_file(out.pending.file, data, n);
}

void flush(OutputFile& out) {
    write_all(out, out.buffer.get(), out.buffered);
    out.buffered = 0;
}

// Writes the buffer's whole pages and keeps the rest at its front. The buffer starts on a page
// of the file, since only whole pages ever leave it before the end.
void flush_pages(OutputFile& out) {
    const std::size_t pages = out.buffered & ~(kOutputPage - 1);
    write_all(out, out.buffer.get(), pages);
    std::memmove(out.buffer.get(), out.buffer.get() + pages, out.buffered - pages);
    out.buffered -= pages;
}

// Every offset in a WAD is a signed 32-bit number, every one in a zip archive an unsigned one;
// a larger file cannot be described.
bool fits(OutputFile& out, std::size_t n) {
    if (static_cast<uint64_t>(out.position) + n <= static_cast<uint64_t>(out.limit))
        return true;
    out.error = EFBIG;
    return false;
}

void start_output(OutputFile& out, const std::string& path) {
    out.path = path;
    out.position = 0;
    out.buffer = page_buffer(kOutputBufferSize + kOutputPage);
    out.buffered = 0;
    out.error = 0;
    out.reserved_end = 0;
}

// Less room than this is not worth a call of its own.
constexpr int64_t kLeastReserved = int64_t(1) << 20;

} // namespace

int create_output(OutputFile& out, const std::string& path, bool allow_unnamed) {
    int error = create_pending_file(out.pending, path, allow_unnamed);
    if (error == 0)
        start_output(out, path);
    return error;
}

int create_scratch_output(OutputFile& out, const std::string& beside) {
    FileHandle file = kNoFile;
    if (int error = create_scratch_file(beside, file); error != 0)
        return error;
    out.pending = PendingFile();
    out.pending.file = file;
    start_output(out, beside);
    return 0;
}

void reserve_output(OutputFile& out, int64_t n) {
    const int64_t end = std::min(out.position + std::max<int64_t>(n, 0), out.limit);
    if (out.error != 0 || end - out.position < kLeastReserved || end <= out.reserved_end)
        return;
    const int64_t from = std::max(out.position, out.reserved_end);
    reserve_file_room(out.pending.file, from, end - from);
    out.reserved_end = end;
}

void write_bytes(OutputFile& out, const void* data, std::size_t n) {
    if (n < kOutputBufferSize) {
        std::memcpy(output_room(out, n), data, n);
        commit_output(out, n);
        return;
    }
    if (out.error != 0 || !fits(out, n))
        return;
    flush(out);
    out.position += static_cast<int64_t>(n);
    write_all(out, static_cast<const char*>(data), n);
}

char* output_room(OutputFile& out, std::size_t n) {
    if (out.buffered + n > kOutputBufferSize + kOutputPage)
        flush_pages(out);
    return out.buffer.get() + out.buffered;
}

std::size_t output_room_left(const OutputFile& out) {
    return kOutputBufferSize + kOutputPage - out.buffered;
}

void commit_output(OutputFile& out, std::size_t n) {
    if (out.error != 0 || !fits(out, n))
        return; // after a failure the bytes go nowhere
    out.position += static_cast<int64_t>(n);
    out.buffered += n;
}

void flush_output(OutputFile& out) {
    flush(out);
}

void write_at(OutputFile& out, int64_t offset, const void* data, std::size_t n) {
    flush(out);
    if (out.error != 0)
        return;
    out.error = write_file_at(out.pending.file, offset, data, n);
}

bool is_open(const OutputFile& out) {
    return out.pending.file != kNoFile;
}

bool finish_output(OutputFile& out) {
    flush(out);
    // Room set aside and never written would stay with the file.
    if (out.error == 0 && out.reserved_end > out.position)
        give_back_room_past(out.pending.file, out.position);
    if (out.error != 0)
        abandon_pending_file(out.pending);
    else
        out.error = publish_pending_file(out.pending);
    return out.error == 0;
}

void discard_output(OutputFile& out) {
    abandon_pending_file(out.pending);
    out.path.clear();
    out.buffered = 0;
}
