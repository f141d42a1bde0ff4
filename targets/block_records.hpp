// What a target makes of one map record: the values of one TEXTMAP block, typed and of fixed
// size, for the writer to format. A target fills them; the writer decides nothing.
#pragma once

#include "map/map_records.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// A key passed through as it was written in a text map, with its value's token text.
struct RawKey {
    std::string_view key, token;
};
using RawKeys = std::span<const RawKey>;

// A boolean key's name, held in a fixed-size field so that the writer copies it at once.
struct BoolKey {
    static constexpr std::size_t kMost = 23;
    char text[kMost + 1] = {};
    uint8_t size = 0;
    constexpr BoolKey() = default;
    constexpr BoolKey(const char* name) { // NOLINT: tables are written with the names alone
        while (name[size] != 0 && size < kMost) {
            text[size] = name[size];
            ++size;
        }
    }
    constexpr bool empty() const { return size == 0; }
};

// Boolean keys set true, in the order they are written. Trivially constructible, since a
// block is made for every record of a map.
struct KeyList {
    static constexpr std::size_t kCapacity = 24;
    const BoolKey* keys[kCapacity];
    uint8_t count = 0;
};
inline void clear_keys(KeyList& list) {
    list.count = 0;
}
inline void add_key(KeyList& list, const BoolKey& key) {
    if (list.count < KeyList::kCapacity)
        list.keys[list.count++] = &key;
}

// numerator / denominator, written with a fixed number of decimals.
struct Fraction {
    int64_t numerator, denominator;
    int decimals;
};

// Five arguments, each written only when its bit is set.
struct Args {
    int64_t value[5];
    uint8_t written = 0;
};
inline void set_arg(Args& args, std::size_t i, int64_t value) {
    args.value[i] = value;
    args.written |= static_cast<uint8_t>(1u << i);
}

struct VertexBlock {
    int64_t index, x, y;
    RawKeys kept;
};

// The damage keys of a sector whose special alone cannot say its damage.
struct SectorDamage {
    int64_t amount, interval, leakiness;
    std::string_view type;
};

struct SectorBlock {
    int64_t index;
    int64_t floor_height, ceiling_height;
    TextureName floor_texture, ceiling_texture;
    std::string_view special_key; // "special", or the old "type"
    int64_t special;
    const SectorDamage* damage = nullptr;
    int64_t id;
    bool drop_actors;
    int64_t light_level;
    RawKeys kept;
};

struct SideBlock {
    int64_t index;
    std::optional<TextureName> top, middle, bottom;
    std::optional<int64_t> offset_x, offset_y;
    int64_t sector;
    RawKeys kept;
};

// Doom-format lines write their id before their special, Hexen-format lines after it.
enum class LineOrder : uint8_t { SpecialFirst, IdFirst };

struct LineBlock {
    int64_t index;
    LineOrder order;
    std::optional<int64_t> special, id, extra_flags, scroll_bits;
    Args args;
    KeyList special_flags; // flags a special carries in an argument
    std::optional<Fraction> alpha;
    std::string_view render_style; // none when empty
    KeyList flags;                 // the flags word, repeat and activation keys
    int64_t side_front, side_back, v1, v2;
    RawKeys kept;
};

struct ThingBlock {
    int64_t index;
    std::optional<int64_t> id;
    int64_t x, y;
    std::optional<int64_t> height;
    int64_t angle, type;
    KeyList flags;
    std::optional<int64_t> special;
    Args args;
    RawKeys kept;
};
