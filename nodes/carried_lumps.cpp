/*
 * Judges two stored lumps before they are carried over: one from bytes already in memory, the
 * other read from the file piece by piece. The two functions share no state, and each answers with
 * a plain refusal, false or 0, when the lump falls short.
 */
#include "nodes/carried_lumps.hpp"

#include "wad/records.hpp"

#include <algorithm>
#include <vector>

bool blockmap_is_read(const std::string& bytes, std::size_t line_count) {
    const std::size_t count = bytes.size() / 2;
    if (bytes.empty() || int64_t(bytes.size()) >= kLargestBlockmap || count < 4)
        return false;
    // Offsets and line numbers are read unsigned, all but -1.
    auto value = [&](std::size_t i) -> int64_t {
        const uint16_t v = read_u16(reinterpret_cast<const unsigned char*>(bytes.data()) + 2 * i);
        return v == 0xFFFF ? -1 : int64_t(v);
    };
    // The mask turns value's -1 back into 65535, since the sizes have no end mark.
    const int64_t width = value(2) & 0xFFFF, height = value(3) & 0xFFFF;
    // Where the list from each place on ends, and how many bad line numbers come before each
    // place: every block's list is then checked at once, however the lists overlap.
    std::vector<int64_t> end(count + 1, int64_t(count)), bad(count + 1, 0);
    for (std::size_t i = count; i-- > 0;)
        end[i] = value(i) == -1 ? int64_t(i) : end[i + 1];
    for (std::size_t i = 0; i < count; ++i)
        bad[i + 1] = bad[i] + (value(i) != -1 && value(i) >= int64_t(line_count));
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) {
            const int64_t block = 4 + y * width + x;
            if (block >= int64_t(count))
                return false;
            const int64_t offset = value(std::size_t(block));
            if (offset < 4 || offset >= int64_t(count))
                return false;
            const int64_t last = end[std::size_t(offset)];
            // With the words 0, 7, -1 from place 10 on, end[10] is 12, and bad[12] equals bad[10]
            // only if both 0 and 7 are below line_count.
            if (last >= int64_t(count) || value(std::size_t(offset)) != 0 ||
                bad[std::size_t(last)] != bad[std::size_t(offset)])
                return false;
        }
    return true;
}

int64_t reject_bytes_kept(InputFile& in, const LumpEntry& reject, int64_t sectors) {
    // One bit for each pair of sectors, rounded up to bytes: 3 sectors make 9 bits, so 2 bytes.
    const int64_t needed = (sectors * sectors + 7) / 8;
    if (needed == 0 || reject.size < needed || bytes_inside(in, reject.offset, needed) < needed)
        return 0;
    unsigned char chunk[1 << 14];
    for (int64_t done = 0; done < needed && in.error == 0;) {
        const auto wanted =
            static_cast<std::size_t>(std::min<int64_t>(sizeof chunk, needed - done));
        const std::size_t got = read_direct(in, reject.offset + done, chunk, wanted);
        if (got == 0)
            return 0;
        // One byte that is not zero settles the answer, so the rest goes unread.
        if (std::any_of(chunk, chunk + got, [](unsigned char c) { return c != 0; }))
            return needed;
        done += int64_t(got);
    }
    return 0;
}
