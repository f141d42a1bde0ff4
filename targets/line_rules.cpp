#include "targets/line_rules.hpp"

namespace {

// Default target: specials whose lines are fixed whatever their arguments. Engine target:
// specials that carry the line's id or flags in an argument.
constexpr std::array<HexenSpecialRow, 11> kHexenSpecials = {{
    {1, // Polyobj_StartLine
     {{special_field(), field(LineSlot::Arg0, kArg0), field(LineSlot::Arg1, kArg1),
       field(LineSlot::Arg2, kArg2)}},
     {.id = kArg3, .cleared = kArg3}},
    {5, // Polyobj_ExplicitLine
     {{special_field(), field(LineSlot::Arg0, kArg0), field(LineSlot::Arg1, kArg1),
       field(LineSlot::Arg2, kArg2), field(LineSlot::Arg3, kArg3), zero_field(LineSlot::Arg4)}},
     {.id = kArg4, .cleared = kArg4}},
    {kLineIdentification, // Line_SetIdentification: nothing left of it but the id and flags
     {},
     {.id = kArg0, .id_high = kArg4, .flags = kArg1, .special_kept = false}},
    {156, {}, {.id = kArg1}}, // Line_SetPortal
    {160,                     // Sector_Set3dFloor
     {},
     {.id = kArg4,
      .when = IdWhen::Arg1Has8,
      .cleared = kArg4,
      .arg0_high = kArg4,
      .late_id = true}},
    {181, // Plane_Align
     {{special_field(), field(LineSlot::Arg0, kArg0), field(LineSlot::Arg1, kArg1),
       zero_field(LineSlot::Arg2)}},
     {.id = kArg2, .cleared = kArg2}},
    {190, {}, {.id = kArg0, .when = IdWhen::Arg1Is3}}, // Static_Init
    {kTranslucentLine, {}, {.id = kArg0, .cleared = kArg3, .flags = kArg3}},
    {215, // Teleport_Line
     {{special_field(), field(LineSlot::Id, kArg0), zero_field(LineSlot::Arg0),
       field(LineSlot::Arg1, kArg1)}},
     {.id = kArg0, .cleared = kArg0}},
    {222, // Scroll_Texture_Model
     {{special_field(), zero_field(LineSlot::Id), field(LineSlot::ScrollBits, kArg1)}},
     {.id = kArg0}},
    {0, {}, {}},
}};

bool id_taken(const EngineLineId& rule, const uint8_t (&args)[5]) {
    switch (rule.when) {
    case IdWhen::Arg1Has8:
        return (args[1] & 8) != 0;
    case IdWhen::Arg1Is3:
        return args[1] == 3;
    case IdWhen::Always:
        break;
    }
    return rule.id.has_value();
}

void name_id(TranslucentIds& ids, int64_t id, uint8_t amount, bool additive) {
    Translucency& t = ids[id];
    t.amount = amount;
    t.additive |= additive; // the engine sets that style and never clears it
}

} // namespace

const std::array<FlagRow, 8> kLineIdFlags = {{
    {0x01, {"zoneboundary"}},
    {0x02, {"jumpover"}},
    {0x04, {"blockfloaters"}},
    {0x08, {"clipmidtex"}},
    {0x10, {"wrapmidtex"}},
    {0x20, {"midtex3d"}},
    {0x40, {"checkswitchrange"}},
    {0x80, {"firstsideonly"}},
}};

// Rows by special, -1 for none: every line of a map looks its special up.
constexpr std::array<int8_t, 256> kHexenSpecialIndex = [] {
    std::array<int8_t, 256> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < kHexenSpecials.size(); ++i)
        if (kHexenSpecials[i].special != 0)
            index[kHexenSpecials[i].special] = static_cast<int8_t>(i);
    return index;
}();

const HexenSpecialRow* find_hexen_special(uint8_t special) {
    const int8_t row = kHexenSpecialIndex[special];
    return row < 0 ? nullptr : &kHexenSpecials[static_cast<std::size_t>(row)];
}

std::optional<int64_t> engine_hexen_line_id(const HexenLinedef& line, const HexenSpecialRow* row) {
    if (!row || !id_taken(row->engine, line.args))
        return std::nullopt;
    int64_t id = line.args[*row->engine.id];
    if (row->engine.id_high)
        id += 256 * line.args[*row->engine.id_high];
    return id;
}

void note_translucency(TranslucentIds& ids, MapFormat format, Game game,
                       const unsigned char* record) {
    // Every line of a map passes here, so the fields are looked at before anything is decoded.
    if (format == MapFormat::Hexen) {
        if (record[6] == kTranslucentLine && record[7] != 0)
            name_id(ids, record[7], record[8], record[9] != 0);
        return;
    }
    // The Doom game's table turns the Doom and Boom translucency specials into
    // TranslucentLine, with the tag as the id it names; -1 names none.
    const auto type = static_cast<uint16_t>(read_s16(record + 6));
    const int16_t tag = read_s16(record + 8);
    if (tag == 0 || tag == -1 || !is_translucency_type(game, type))
        return;
    const TranslatedLine t = translate_doom_line(game, type, tag, read_u16(record + 4));
    name_id(ids, tag, static_cast<uint8_t>(t.args[1]), t.args[2] != 0);
}
