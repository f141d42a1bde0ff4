// Line specials that say more than their number: the Hexen specials that carry a line's id or
// flags in their arguments, and the translucency specials of both formats.
#pragma once

#include "udmf/blocks.hpp"
#include "udmf/doom_translation.hpp"
#include "udmf/map_context.hpp"
#include "udmf/map_records.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Where a value comes from: one of the five arguments, the special's own number, or 0.
enum Source : int8_t { kArg0, kArg1, kArg2, kArg3, kArg4, kSpecial, kZero, kNone };

struct SpecialField {
    std::string_view key;
    Source source;
};

enum class IdWhen : int8_t { Always, Arg1Has8, Arg1Is3 };

// What the engine takes from a Hexen special's arguments when it loads the binary line.
struct EngineLineId {
    Source id = kNone; // the argument that holds the line's id
    IdWhen when = IdWhen::Always;
    Source id_high = kNone;   // an argument that holds the id's high byte
    Source cleared = kNone;   // an argument the engine clears once it has taken the id
    Source arg0_high = kNone; // when no id is taken: an argument that holds arg0's high byte
    Source flags = kNone;     // an argument whose bits are line flags
    bool special_kept = true;
    bool late_id = false; // given after translucency is applied, so never its target
};

struct HexenSpecialRow {
    uint8_t special;
    // Default target: these fields, each written even when 0 (none listed: the special and its
    // non-zero arguments).
    std::array<SpecialField, 6> fields;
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
