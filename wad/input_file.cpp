/*
 * Serves reads at absolute offsets, each first cut to the size recorded at opening. Small reads
 * are copied from a window filled from the requested offset onward; large ones go straight into
 * the caller's buffer, as do read_direct's. The first failure sticks, and nothing more is returned
 * until another file is adopted.
 */
#include "wad/input_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

bool open_input(InputFile& in, const std::string& path) {
    FileHandle file = kNoFile;
    int64_t size = 0;
    // Opens into locals, so a failed open leaves the input's current file in place.
    if (!open_regular_file(path, file, size))
        return false;
    adopt_input(in, file, size, path);
    return true;
}

// Takes over the handle and closes the one held before.
void adopt_input(InputFile& in, FileHandle file, int64_t size, const std::string& path) {
    close_input(in);
    in.file = file;
    in.path = path;
    in.size = size;
    in.error = 0;
    // Empties the window, or bytes of the previous file would be served as this one's; its memory
    // is kept for reuse.
    in.window_size = 0;
}

bool is_open(const InputFile& in) {
    return in.file != kNoFile;
}

void close_input(InputFile& in) {
    close_file(in.file);
    in.file = kNoFile;
}

int64_t bytes_inside(const InputFile& in, int64_t offset, int64_t size) {
    if (size <= 0 || offset < 0 || offset >= in.size)
        return 0;
    // Subtracting avoids the overflow that offset + size could cause. In a file of 100 bytes, 20
    // bytes asked for at 90 give 10.
    return std::min(size, in.size - offset);
}

namespace {

constexpr std::size_t kWindowSize = 1 << 17;
constexpr std::size_t kSmallRead = 1 << 14;

std::size_t read_fully(InputFile& in, int64_t offset, char* buffer, std::size_t wanted) {
    std::size_t done = 0;
    while (done < wanted && in.error == 0) {
        // One call may return fewer bytes than asked, so the loop goes on from where it stopped.
        int64_t got = read_file_at(in.file, offset + static_cast<int64_t>(done), buffer + done,
                                   wanted - done, in.error);
        if (got <= 0) {
            // The file is shorter than it was when opened, or the device failed.
            if (got == 0)
                in.error = EIO;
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
    // After a failure even bytes still in the window are withheld: read_fully returns 0 at once.
    if (in.error != 0)
        return read_fully(in, offset, into, wanted);
    if (wanted >= kSmallRead) {
        // What the window holds of a large read is taken from it, so that no byte is read twice.
        std::size_t held = 0;
        if (offset >= in.window_start && offset < in.window_start + int64_t(in.window_size)) {
            // With a window over bytes 0 to 131071, a read of 20000 at 130000 takes 1072 from it
            // and 18928 from the file.
            held = std::min(wanted, static_cast<std::size_t>(in.window_start +
                                                             int64_t(in.window_size) - offset));
            std::memcpy(into, in.window.get() + (offset - in.window_start), held);
        }
        return held + read_fully(in, offset + int64_t(held), into + held, wanted - held);
    }
    const bool in_window = offset >= in.window_start &&
                           offset + int64_t(wanted) <= in.window_start + int64_t(in.window_size);
    if (!in_window) {
        if (!in.window)
            in.window = page_buffer(kWindowSize);
        // The window starts at the requested offset and is larger than any small read, so a
        // complete fill always covers the request.
        auto fill = static_cast<std::size_t>(bytes_inside(in, offset, int64_t(kWindowSize)));
        in.window_start = offset;
        in.window_size = read_fully(in, offset, in.window.get(), fill);
        // A small read is all or nothing: a fill that fails before covering it returns 0.
        if (in.window_size < wanted)
            return 0;
    }
    std::memcpy(into, in.window.get() + (offset - in.window_start), wanted);
    return wanted;
}

// Leaves the window as it is, neither using nor refilling it.
std::size_t read_direct(InputFile& in, int64_t offset, void* buffer, std::size_t n) {
    auto wanted = static_cast<std::size_t>(bytes_inside(in, offset, static_cast<int64_t>(n)));
    return wanted == 0 ? 0 : read_fully(in, offset, static_cast<char*>(buffer), wanted);
}
