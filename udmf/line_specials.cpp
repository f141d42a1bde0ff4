/*
 * Tables and lookups that tell which map lines carry an id and which translucency specials change
 * the lines with that id. Data passes through in two steps. A first read hands each linedef record
 * to note_translucency, which fills a map from id to amount and style. Later the id of a line,
 * worked out from its tag or its Hexen arguments, is the key to look up in that map. The first
 * read must take the records in line order, since a later special replaces the amount of an
 * earlier one.
 */
#include "udmf/line_specials.hpp"

namespace {

// Default target: specials whose lines are fixed whatever their arguments. Engine target:
// specials that carry the line's id or flags in an argument.
constexpr std::array<HexenSpecialRow, 11> kHexenSpecials = {{
    {1, // Polyobj_StartLine
     {{{"special", kSpecial}, {"arg0", kArg0}, {"arg1", kArg1}, {"arg2", kArg2}}},
     {.id = kArg3, .cleared = kArg3}},
    {5, // Polyobj_ExplicitLine
     {{{"special", kSpecial},
       {"arg0", kArg0},
       {"arg1", kArg1},
       {"arg2", kArg2},
       {"arg3", kArg3},
       {"arg4", kZero}}},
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
     {{{"special", kSpecial}, {"arg0", kArg0}, {"arg1", kArg1}, {"arg2", kZero}}},
     {.id = kArg2, .cleared = kArg2}},
    {190, {}, {.id = kArg0, .when = IdWhen::Arg1Is3}}, // Static_Init
    {kTranslucentLine, {}, {.id = kArg0, .cleared = kArg3, .flags = kArg3}},
    {215, // Teleport_Line
     {{{"special", kSpecial}, {"id", kArg0}, {"arg0", kZero}, {"arg1", kArg1}}},
     {.id = kArg0, .cleared = kArg0}},
    {222, // Scroll_Texture_Model
     {{{"special", kSpecial}, {"id", kZero}, {"scrollbits", kArg1}}},
     {.id = kArg0}},
    {0, {}, {}},
}};

// The Doom table's translucency specials: TranslucentLine with the tag as arg0 and these
// amount and additive arguments.
struct DoomTranslucency {
    int16_t special;
    uint8_t amount;
    bool additive;
};
constexpr std::array<DoomTranslucency, 10> kDoomTranslucency = {{
    {260, 168, false},
    {284, 128, false},
    {285, 192, false},
    {286, 48, false},
    {287, 128, true},
    {288, 255, false},
    {409, 204, false},
    {410, 153, false},
    {411, 101, false},
    {412, 50, false},
}};

// The two conditional cases don't look at rule.id, so a row that uses them must name an id
// argument. With Always, a row that names none, such as the closing 0 row, takes no id.
bool id_taken(const EngineLineId& rule, const uint8_t (&args)[5]) {
    switch (rule.when) {
    case IdWhen::Arg1Has8:
        return (args[1] & 8) != 0;
    case IdWhen::Arg1Is3:
        return args[1] == 3;
    case IdWhen::Always:
        break;
    }
    return rule.id != kNone;
}

// The first mention of an id creates its entry. If special 287 and then 285 name the same tag, the
// amount ends as 192 and the style stays additive.
void name_id(TranslucentIds& ids, int64_t id, uint8_t amount, bool additive) {
    Translucency& t = ids[id];
    t.alpha_hundredths = alpha_hundredths(amount);
    t.additive |= additive; // the engine sets that style and never clears it
}

} // namespace

const std::array<FlagKey, 8> kLineIdFlags = {{
    {0x01, "zoneboundary"},
    {0x02, "jumpover"},
    {0x04, "blockfloaters"},
    {0x08, "clipmidtex"},
    {0x10, "wrapmidtex"},
    {0x20, "midtex3d"},
    {0x40, "checkswitchrange"},
    {0x80, "firstsideonly"},
}};

// Special 0 must be refused here, or plain lines would match the table's closing 0 row.
const HexenSpecialRow* find_hexen_special(uint8_t special) {
    for (const HexenSpecialRow& row : kHexenSpecials)
        if (row.special == special && special != 0)
            return &row;
    return nullptr;
}

std::optional<int64_t> engine_hexen_line_id(const HexenLinedef& line) {
    const HexenSpecialRow* row = find_hexen_special(line.special);
    if (!row || !id_taken(row->engine, line.args))
        return std::nullopt;
    // The Source value is used directly as an index, so id and id_high must be one of kArg0 to
    // kArg4. An argument of 0 gives id 0, not an empty result.
    int64_t id = line.args[row->engine.id];
    // Arguments hold one byte each: with special 121, arg0 5 and arg4 1 give 5 + 256 = 261.
    if (row->engine.id_high != kNone)
        id += 256 * line.args[row->engine.id_high];
    return id;
}

std::optional<int64_t> translucency_target_id(const MapContext& map, const unsigned char* record) {
    if (map.format == MapFormat::Doom)
        return decode_doom_linedef(record).tag;
    const HexenLinedef line = decode_hexen_linedef(record);
    const HexenSpecialRow* row = find_hexen_special(line.special);
    if (row && row->engine.late_id)
        return std::nullopt;
    return engine_hexen_line_id(line);
}

void note_translucency(TranslucentIds& ids, MapFormat format, const unsigned char* record) {
    if (format == MapFormat::Hexen) {
        const HexenLinedef line = decode_hexen_linedef(record);
        if (line.special == kTranslucentLine && line.args[0] != 0)
            name_id(ids, line.args[0], line.args[1], line.args[2] != 0);
        return;
    }
    const DoomLinedef line = decode_doom_linedef(record);
    // Tags 0 and -1 never become keys, so lines carrying them find no entry.
    if (line.tag == 0 || line.tag == -1)
        return;
    // The search runs on after a match, which is harmless while each special has one row.
    for (const DoomTranslucency& row : kDoomTranslucency)
        if (row.special == line.special)
            name_id(ids, line.tag, row.amount, row.additive);
}
