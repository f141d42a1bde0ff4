// On-disk layout of a WAD file: the header, the directory entry and the lump name; and the
// little-endian fields that every container of ours is made of.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kEntrySize = 16;
inline constexpr std::size_t kNameSize = 8;

// 8 bytes, NUL-padded; all 8 may be used, with no terminator.
struct LumpName {
    std::array<char, kNameSize> chars{};
};

struct WadHeader {
    std::array<char, 4> magic{};
    int32_t numlumps = 0;
    int32_t directory_offset = 0;
};

struct LumpEntry {
    int32_t offset = 0;
    int32_t size = 0;
    LumpName name;
};

inline int16_t read_s16(const unsigned char* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
inline uint16_t read_u16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline int32_t read_s32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}
inline uint32_t read_u32(const unsigned char* p) {
    return static_cast<uint32_t>(read_s32(p));
}
inline void put_u16(unsigned char* p, uint16_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}
inline void put_s32(unsigned char* p, int32_t value) {
    auto u = static_cast<uint32_t>(value);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

inline void put_u32(unsigned char* p, uint32_t value) {
    put_s32(p, static_cast<int32_t>(value));
}

// The name's bytes up to the first NUL, never more than 8.
// The first four bytes of a WAD: IWAD or PWAD.
inline bool is_wad_magic(const unsigned char* bytes) {
    return (bytes[0] == 'I' || bytes[0] == 'P') && bytes[1] == 'W' && bytes[2] == 'A' &&
           bytes[3] == 'D';
}

inline std::string_view name_text(const LumpName& name) {
    std::size_t length = 0;
    while (length < kNameSize && name.chars[length] != '\0')
        ++length;
    return {name.chars.data(), length};
}

LumpName make_name(std::string_view text);
LumpEntry decode_entry(const unsigned char* bytes);
void encode_entry(const LumpEntry& entry, unsigned char* bytes);
