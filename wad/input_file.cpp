#include "wad/input_file.hpp"

#include <algorithm>
#include <cerrno>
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

std::size_t read_at(InputFile& in, int64_t offset, void* buffer, std::size_t n) {
    auto wanted = static_cast<std::size_t>(bytes_inside(in, offset, static_cast<int64_t>(n)));
    std::size_t done = 0;
    while (done < wanted && in.error == 0) {
        ssize_t got = ::pread(in.fd, static_cast<char*>(buffer) + done, wanted - done,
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
