// Line specials that say more than their number: the Hexen specials that carry a line's id or
// flags in their arguments, and the translucency specials of both formats.
#pragma once

#include "map/map_records.hpp"
#include "targets/doom_translation.hpp"
#include "targets/flag_rows.hpp"
#include "targets/map_context.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The five arguments of a special, by number.
inline constexpr uint8_t kArg0 = 0, kArg1 = 1, kArg2 = 2, kArg3 = 3, kArg4 = 4;
using Arg = std::optional<uint8_t>; // none: no argument plays the part

// The keys a special's fields can go to, and where a value comes from: one of the arguments,
// the special's own number, or 0.
enum class LineSlot : uint8_t { None, Special, Id, ScrollBits, Arg0, Arg1, Arg2, Arg3, Arg4 };
struct SpecialField {
    LineSlot slot = LineSlot::None;
    enum class From : uint8_t { Arg, Special, Zero } from = From::Arg;
    uint8_t arg = 0;
};
inline constexpr SpecialField field(LineSlot slot, uint8_t arg) {
    return {slot, SpecialField::From::Arg, arg};
}
inline constexpr SpecialField special_field() {
    return {LineSlot::Special, SpecialField::From::Special};
}
inline constexpr SpecialField zero_field(LineSlot slot) {
    return {slot, SpecialField::From::Zero};
}

enum class IdWhen : int8_t { Always, Arg1Has8, Arg1Is3 };

// What the engine takes from a Hexen special's arguments when it loads the binary line.
struct EngineLineId {
    Arg id = std::nullopt; // the argument that holds the line's id
    IdWhen when = IdWhen::Always;
    Arg id_high = std::nullopt;   // an argument that holds the id's high byte
    Arg cleared = std::nullopt;   // an argument the engine clears once it has taken the id
    Arg arg0_high = std::nullopt; // when no id is taken: an argument that holds arg0's high byte
    Arg flags = std::nullopt;     // an argument whose bits are line flags
    bool special_kept = true;
    bool late_id = false; // given after translucency is applied, so never its target
};

struct HexenSpecialRow {
    uint8_t special;
    // Default target: these fields, each written even when 0 (none listed: the special and its
    // non-zero arguments).
    std::array<SpecialField, 6> fields; // up to the first without a slot
    EngineLineId engine;
};

inline constexpr uint8_t kLineIdentification = 121;

const HexenSpecialRow* find_hexen_special(uint8_t special);

// The bits of Line_SetIdentification's and TranslucentLine's flag argument.
extern const std::array<FlagRow, 8> kLineIdFlags;

// The line's id as the engine reads it from a binary Hexen line whose special has this row
// (null for none); none when it sets no id.
std::optional<int64_t> engine_hexen_line_id(const HexenLinedef& line, const HexenSpecialRow* row);

// The first read of a map's lines: the ids that translucency specials name, and what they make
// of the lines that carry them.
void note_translucency(TranslucentIds& ids, MapFormat format, Game game,
                       const unsigned char* record);
