/*
 * Copies lump data from an input file to the output and lists it in the new directory. The entry's
 * size is first cut to what the input holds, with a warning, and the count actually copied is
 * passed back up to become the listed size.
 */
#include "wad/copy_lump.hpp"

#include <algorithm>
#include <string>

// An entry claiming 100 bytes with 60 inside the file gives a warning and 60.
int64_t usable_lump_bytes(const InputFile& in, const LumpEntry& entry, Console& console) {
    if (entry.size < 0) {
        warn(console, name_text(entry.name), "negative size " + std::to_string(entry.size));
        return 0;
    }
    int64_t inside = bytes_inside(in, entry.offset, entry.size);
    if (inside < entry.size)
        warn(console, name_text(entry.name),
             "only " + std::to_string(inside) + " of " + std::to_string(entry.size) +
                 " bytes lie inside the file (offset " + std::to_string(entry.offset) +
                 ", file size " + std::to_string(in.size) + ")");
    return inside;
}

// Returns the bytes copied, which is less than size after a short read or an error on either file.
int64_t copy_bytes(OutputFile& out, InputFile& in, int64_t from, int64_t size) {
    int64_t done = 0;
    while (done < size && in.error == 0 && out.error == 0) {
        // Read straight into the output's buffer: no copy in between.
        auto want = static_cast<std::size_t>(std::min<int64_t>(size - done, kOutputBufferSize));
        std::size_t got = read_at(in, from + done, output_room(out, want), want);
        // Commits only what was read, so the unfilled rest of the room never reaches the output.
        commit_output(out, got);
        done += static_cast<int64_t>(got);
        if (got < want)
            break;
    }
    return done;
}

int64_t copy_lump(OutputFile& out, InputFile& in, const LumpEntry& entry, Console& console) {
    return copy_bytes(out, in, entry.offset, usable_lump_bytes(in, entry, console));
}

void copy_and_list(OutputFile& out, InputFile& in, OutputDirectory& directory,
                   const LumpEntry& entry, const LumpName& name, Console& console) {
    // Taken before the copy, which moves the output's position on.
    const int64_t offset = out.position;
    const int64_t size = copy_lump(out, in, entry, console);
    append_entry(directory, name, offset, size);
}
