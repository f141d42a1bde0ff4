#include "wad/records.hpp"

#include <algorithm>

LumpName make_name(std::string_view text) {
    LumpName name;
    std::copy_n(text.begin(), std::min(text.size(), kNameSize), name.chars.begin());
    return name;
}

LumpEntry decode_entry(const unsigned char* bytes) {
    LumpEntry entry;
    entry.offset = read_s32(bytes);
    entry.size = read_s32(bytes + 4);
    // Bytes after the first NUL are not part of the name; writing them back would leak them.
    entry.name = make_name(
        name_text(LumpName{{char(bytes[8]), char(bytes[9]), char(bytes[10]), char(bytes[11]),
                            char(bytes[12]), char(bytes[13]), char(bytes[14]), char(bytes[15])}}));
    return entry;
}

void encode_entry(const LumpEntry& entry, unsigned char* bytes) {
    put_s32(bytes, entry.offset);
    put_s32(bytes + 4, entry.size);
    std::copy(entry.name.chars.begin(), entry.name.chars.end(), bytes + 8);
}
