// Binary map records of the Doom and Hexen formats, decoded field by field from little-endian
// bytes.
#pragma once

#include "wad/records.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

enum class MapFormat { Doom, Hexen };

inline constexpr std::size_t kVertexSize = 4;
inline constexpr std::size_t kSectorSize = 26;
inline constexpr std::size_t kSidedefSize = 30;
inline constexpr std::size_t kHexenLinedefSize = 16;
inline constexpr std::size_t kDoomLinedefSize = 14;
inline constexpr std::size_t kHexenThingSize = 20;
inline constexpr std::size_t kDoomThingSize = 10;

// A texture name as stored: 8 bytes, of which those before the first NUL count, as in lump
// names. Held whole, so that it is copied at once.
struct TextureName {
    char text[kNameSize];
    uint8_t size;
    std::string_view view() const { return {text, size}; }
};
inline TextureName texture_name(const unsigned char* bytes) {
    TextureName name;
    std::memcpy(name.text, bytes, kNameSize);
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    // The first byte that is 0 sets its top bit here; bytes after it may too.
    const uint64_t zeros = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
    const int first = std::endian::native == std::endian::little ? std::countr_zero(zeros)
                                                                 : std::countl_zero(zeros);
    name.size = static_cast<uint8_t>(zeros ? first / 8 : kNameSize);
    return name;
}

struct Vertex {
    int16_t x, y;
};
inline Vertex decode_vertex(const unsigned char* p) {
    return {read_s16(p), read_s16(p + 2)};
}

struct Sector {
    int16_t floor_height, ceiling_height;
    TextureName floor_texture, ceiling_texture;
    int16_t light_level, special, tag;
};
inline Sector decode_sector(const unsigned char* p) {
    return {read_s16(p),      read_s16(p + 2),  texture_name(p + 4), texture_name(p + 12),
            read_s16(p + 20), read_s16(p + 22), read_s16(p + 24)};
}

struct Sidedef {
    int16_t x_offset, y_offset;
    TextureName upper_texture, lower_texture, middle_texture;
    uint16_t sector;
};
inline Sidedef decode_sidedef(const unsigned char* p) {
    return {read_s16(p),          read_s16(p + 2),      texture_name(p + 4),
            texture_name(p + 12), texture_name(p + 20), read_u16(p + 28)};
}

struct HexenLinedef {
    uint16_t v1, v2, flags;
    uint8_t special;
    uint8_t args[5];
    uint16_t front_side, back_side;
};
inline HexenLinedef decode_hexen_linedef(const unsigned char* p) {
    return {
        read_u16(p),      read_u16(p + 2), read_u16(p + 4), p[6], {p[7], p[8], p[9], p[10], p[11]},
        read_u16(p + 12), read_u16(p + 14)};
}

struct DoomLinedef {
    uint16_t v1, v2, flags;
    int16_t special, tag;
    uint16_t front_side, back_side;
};
inline DoomLinedef decode_doom_linedef(const unsigned char* p) {
    return {read_u16(p),     read_u16(p + 2),  read_u16(p + 4), read_s16(p + 6),
            read_s16(p + 8), read_u16(p + 10), read_u16(p + 12)};
}

struct HexenThing {
    int16_t tid, x, y, height, angle, type;
    uint16_t flags;
    uint8_t special;
    uint8_t args[5];
};
inline HexenThing decode_hexen_thing(const unsigned char* p) {
    return {read_s16(p),      read_s16(p + 2), read_s16(p + 4),
            read_s16(p + 6),  read_s16(p + 8), read_s16(p + 10),
            read_u16(p + 12), p[14],           {p[15], p[16], p[17], p[18], p[19]}};
}

struct DoomThing {
    int16_t x, y, angle, type;
    uint16_t flags;
};
inline DoomThing decode_doom_thing(const unsigned char* p) {
    return {read_s16(p), read_s16(p + 2), read_s16(p + 4), read_s16(p + 6), read_u16(p + 8)};
}

// A side number as the binary loader fixes it: one that no sidedef has becomes 0, then a
// missing front side 0. A missing back side stays missing.
inline uint16_t loaded_side(uint16_t side, bool front, std::size_t sidedef_count) {
    if (side != 0xFFFF && side >= sidedef_count)
        side = 0;
    return front && side == 0xFFFF ? 0 : side;
}
