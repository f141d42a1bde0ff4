#include "wad/output_file.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

void write_all(OutputFile& out, const char* data, std::size_t n) {
    while (n > 0 && out.error == 0) {
        ssize_t put = ::write(out.fd, data, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            out.error = put < 0 ? errno : EIO;
            return;
        }
        data += put;
        n -= static_cast<std::size_t>(put);
    }
}

void flush(OutputFile& out) {
    write_all(out, out.buffer.get(), out.buffered);
    out.buffered = 0;
}

// Every offset in a WAD is a signed 32-bit number; a larger file cannot be described.
bool fits(OutputFile& out, std::size_t n) {
    if (static_cast<uint64_t>(out.position) + n <= static_cast<uint64_t>(INT32_MAX))
        return true;
    out.error = EFBIG;
    return false;
}

} // namespace

int create_output(OutputFile& out, const std::string& path) {
    // O_EXCL refuses anything at the path, a dangling symlink included.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    out.fd = fd;
    out.path = path;
    out.position = 0;
    out.buffer = std::make_unique_for_overwrite<char[]>(kOutputBufferSize);
    out.buffered = 0;
    out.error = 0;
    return 0;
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
    if (out.buffered + n > kOutputBufferSize)
        flush(out);
    return out.buffer.get() + out.buffered;
}

void commit_output(OutputFile& out, std::size_t n) {
    if (out.error != 0 || !fits(out, n))
        return; // after a failure the bytes go nowhere
    out.position += static_cast<int64_t>(n);
    out.buffered += n;
}

void write_at_start(OutputFile& out, const void* data, std::size_t n) {
    flush(out);
    if (out.error != 0)
        return;
    ssize_t put = ::pwrite(out.fd, data, n, 0);
    if (put != static_cast<ssize_t>(n))
        out.error = put < 0 ? errno : EIO;
}

bool finish_output(OutputFile& out) {
    flush(out);
    if (out.fd >= 0 && ::close(out.fd) != 0 && out.error == 0)
        out.error = errno;
    out.fd = -1;
    return out.error == 0;
}

void discard_output(OutputFile& out) {
    if (out.fd >= 0)
        ::close(out.fd);
    if (!out.path.empty())
        ::unlink(out.path.c_str());
    out.fd = -1;
    out.path.clear();
    out.buffered = 0;
}
