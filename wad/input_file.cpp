#include "wad/input_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool open_input(InputFile& in, const std::string& path) {
    // Non-blocking so that a FIFO cannot hang the open; it is refused below anyway.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    close_input(in);
    in.fd = fd;
    in.path = path;
    in.size = st.st_size;
    in.error = 0;
    in.window_size = 0;
    return true;
}

void close_input(InputFile& in) {
    if (in.fd >= 0)
        ::close(in.fd);
    in.fd = -1;
}

int64_t bytes_inside(const InputFile& in, int64_t offset, int64_t size) {
    if (size <= 0 || offset < 0 || offset >= in.size)
        return 0;
    return std::min(size, in.size - offset);
}

namespace {

constexpr std::size_t kWindowSize = 1 << 17;
constexpr std::size_t kSmallRead = 1 << 14;

std::size_t read_fully(InputFile& in, int64_t offset, char* buffer, std::size_t wanted) {
    std::size_t done = 0;
    while (done < wanted && in.error == 0) {
        ssize_t got = ::pread(in.fd, buffer + done, wanted - done,
                              static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // The file is shorter than it was when opened, or the device failed.
            in.error = got < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace

std::size_t read_at(InputFile& in, int64_t offset, void* buffer, std::size_t n) {
    auto wanted = static_cast<std::size_t>(bytes_inside(in, offset, static_cast<int64_t>(n)));
    char* into = static_cast<char*>(buffer);
    if (wanted == 0)
        return 0;
    if (wanted >= kSmallRead || in.error != 0)
        return read_fully(in, offset, into, wanted);
    const bool in_window = offset >= in.window_start &&
                           offset + int64_t(wanted) <= in.window_start + int64_t(in.window_size);
    if (!in_window) {
        if (!in.window)
            in.window = std::make_unique_for_overwrite<char[]>(kWindowSize);
        auto fill = static_cast<std::size_t>(bytes_inside(in, offset, int64_t(kWindowSize)));
        in.window_start = offset;
        in.window_size = read_fully(in, offset, in.window.get(), fill);
        if (in.window_size < wanted)
            return 0;
    }
    std::memcpy(into, in.window.get() + (offset - in.window_start), wanted);
    return wanted;
}
