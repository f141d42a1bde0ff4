// Binary map records of the Doom and Hexen formats, decoded field by field from little-endian
// bytes.
#pragma once

#include "wad/records.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class MapFormat { Doom, Hexen };

inline constexpr std::size_t kVertexSize = 4;
inline constexpr std::size_t kSectorSize = 26;
inline constexpr std::size_t kSidedefSize = 30;
inline constexpr std::size_t kHexenLinedefSize = 16;
inline constexpr std::size_t kDoomLinedefSize = 14;
inline constexpr std::size_t kHexenThingSize = 20;
inline constexpr std::size_t kDoomThingSize = 10;

// A texture name: up to the first NUL, at most 8 bytes, as in lump names.
inline std::string_view texture_name(const unsigned char* bytes) {
    std::size_t length = 0;
    while (length < kNameSize && bytes[length] != 0)
        ++length;
    return {reinterpret_cast<const char*>(bytes), length};
}

struct Vertex {
    int16_t x, y;
};
inline Vertex decode_vertex(const unsigned char* p) {
    return {read_s16(p), read_s16(p + 2)};
}

struct Sector {
    int16_t floor_height, ceiling_height;
    std::string_view floor_texture, ceiling_texture;
    int16_t light_level, special, tag;
};
inline Sector decode_sector(const unsigned char* p) {
    return {read_s16(p),      read_s16(p + 2),  texture_name(p + 4), texture_name(p + 12),
            read_s16(p + 20), read_s16(p + 22), read_s16(p + 24)};
}

struct Sidedef {
    int16_t x_offset, y_offset;
    std::string_view upper_texture, lower_texture, middle_texture;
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
