#include "wad/output_file.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 1 << 18;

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
    write_all(out, out.buffer.data(), out.buffer.size());
    out.buffer.clear();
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
    out.buffer.clear();
    out.buffer.reserve(kBufferSize);
    out.error = 0;
    return 0;
}

void write_bytes(OutputFile& out, const void* data, std::size_t n) {
    if (out.error != 0)
        return;
    // Every offset in a WAD is a signed 32-bit number; a larger file cannot be described.
    if (static_cast<uint64_t>(out.position) + n > static_cast<uint64_t>(INT32_MAX)) {
        out.error = EFBIG;
        return;
    }
    out.position += static_cast<int64_t>(n);
    const char* bytes = static_cast<const char*>(data);
    if (out.buffer.size() + n <= kBufferSize) {
        out.buffer.insert(out.buffer.end(), bytes, bytes + n);
        return;
    }
    flush(out);
    if (n >= kBufferSize)
        write_all(out, bytes, n);
    else
        out.buffer.insert(out.buffer.end(), bytes, bytes + n);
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
    out.buffer.clear();
}
