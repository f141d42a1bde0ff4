#include "udmf/blocks.hpp"

#include <array>
#include <string_view>

namespace {

struct FlagKey {
    uint16_t bit;
    std::string_view key;
};

constexpr std::array<FlagKey, 9> kSharedLineFlags = {{
    {0x0001, "blocking"},
    {0x0002, "blockmonsters"},
    {0x0004, "twosided"},
    {0x0008, "dontpegtop"},
    {0x0010, "dontpegbottom"},
    {0x0020, "secret"},
    {0x0040, "blocksound"},
    {0x0080, "dontdraw"},
    {0x0100, "mapped"},
}};

constexpr std::array<FlagKey, 3> kHexenHighLineFlags = {{
    {0x2000, "monsteractivate"},
    {0x4000, "blockplayers"},
    {0x8000, "blockeverything"},
}};

constexpr uint16_t kRepeatSpecial = 0x0200;
constexpr uint16_t kDoomPassUse = 0x0200;

using ActivationLines = std::array<std::string_view, 8>;

// Indexed by the activation type, (flags >> 10) & 7.
constexpr ActivationLines kActivationLines = {
    "playercross = true;\n",  "playeruse = true;\n",
    "monstercross = true;\n", "impact = true;\n",
    "playerpush = true;\n",   "missilecross = true;\n",
    "blocking = true;\n",     "missilecross = true;\nimpact = true;\n",
};

// As the engine reads them: an impact line is also crossed by projectiles, and a
// use-through line lets the use pass instead of blocking.
constexpr ActivationLines kEngineActivationLines = {
    "playercross = true;\n",
    "playeruse = true;\n",
    "monstercross = true;\n",
    "impact = true;\nmissilecross = true;\n",
    "playerpush = true;\n",
    "missilecross = true;\n",
    "playeruse = true;\npassuse = true;\n",
    "missilecross = true;\nimpact = true;\n",
};

// Where a translated special's value comes from: one of the five arguments, the special's
// own number, or a constant 0.
enum Source : int8_t { kArg0, kArg1, kArg2, kArg3, kArg4, kSpecial, kZero };

struct SpecialField {
    std::string_view key;
    Source source;
};

struct SpecialTranslation {
    uint8_t special;
    std::array<SpecialField, 6> fields; // ends at the first empty key
};

// Specials whose lines are fixed whatever their arguments; each field is written even when 0.
constexpr std::array<SpecialTranslation, 5> kFixedSpecials = {{
    {1, {{{"special", kSpecial}, {"arg0", kArg0}, {"arg1", kArg1}, {"arg2", kArg2}}}},
    {5,
     {{{"special", kSpecial},
       {"arg0", kArg0},
       {"arg1", kArg1},
       {"arg2", kArg2},
       {"arg3", kArg3},
       {"arg4", kZero}}}},
    {181, {{{"special", kSpecial}, {"arg0", kArg0}, {"arg1", kArg1}, {"arg2", kZero}}}},
    {215, {{{"special", kSpecial}, {"id", kArg0}, {"arg0", kZero}, {"arg1", kArg1}}}},
    {222, {{{"special", kSpecial}, {"id", kZero}, {"scrollbits", kArg1}}}},
}};

// Engine profile: specials that carry the line's id in an argument. The id moves to "id";
// the argument that held it is cleared unless it has a meaning of its own as well.
constexpr int8_t kNoArg = -1;
struct LineIdSpecial {
    uint8_t special;
    int8_t id_arg;
    int8_t cleared_arg;
    int8_t flags_arg; // an argument whose bits are line flags
};
constexpr std::array<LineIdSpecial, 6> kLineIdSpecials = {{
    {1, kArg3, kArg3, kNoArg},    // Polyobj_StartLine
    {5, kArg4, kArg4, kNoArg},    // Polyobj_ExplicitLine
    {181, kArg2, kArg2, kNoArg},  // Plane_Align
    {208, kArg0, kArg3, kArg3},   // TranslucentLine
    {215, kArg0, kArg0, kNoArg},  // Teleport_Line
    {222, kArg0, kNoArg, kNoArg}, // Scroll_Texture_Model
}};

// The bits of Line_SetIdentification's and TranslucentLine's flag argument.
constexpr std::array<FlagKey, 8> kLineIdFlags = {{
    {0x01, "zoneboundary"},
    {0x02, "jumpover"},
    {0x04, "blockfloaters"},
    {0x08, "clipmidtex"},
    {0x10, "wrapmidtex"},
    {0x20, "midtex3d"},
    {0x40, "checkswitchrange"},
    {0x80, "firstsideonly"},
}};

constexpr std::array<std::string_view, 5> kArgKeys = {"arg0", "arg1", "arg2", "arg3", "arg4"};

int64_t side_number(uint16_t side) {
    return side == 0xFFFF ? -1 : side;
}

void write_flag_keys(TextWriter& w, uint16_t flags, const auto& table) {
    for (const FlagKey& flag : table)
        if (flags & flag.bit)
            bool_field(w, flag.key);
}

void write_nonzero_args(TextWriter& w, const int64_t (&args)[5]) {
    for (std::size_t i = 0; i < kArgKeys.size(); ++i)
        if (args[i] != 0)
            int_field(w, kArgKeys[i], args[i]);
}

void write_sides_and_vertices(TextWriter& w, uint16_t front, uint16_t back, uint16_t v1,
                              uint16_t v2) {
    int_field(w, "sidefront", side_number(front));
    int_field(w, "sideback", side_number(back));
    int_field(w, "v1", v1);
    int_field(w, "v2", v2);
    close_block(w);
}

// arg1 / 256 held in single precision is exact; two decimals, a half rounded upward.
int64_t alpha_hundredths(uint8_t arg) {
    return (int64_t(arg) * 100 + 128) / 256;
}

void write_hexen_special(TextWriter& w, const HexenLinedef& line) {
    const uint8_t* args = line.args;
    for (const SpecialTranslation& translation : kFixedSpecials) {
        if (translation.special != line.special)
            continue;
        for (const SpecialField& field : translation.fields) {
            if (field.key.empty())
                break;
            int64_t value = field.source == kSpecial ? line.special
                            : field.source == kZero  ? 0
                                                     : args[field.source];
            int_field(w, field.key, value);
        }
        return;
    }
    switch (line.special) {
    case 0:
        return;
    case 121: // Line_SetIdentification
        if (args[1] & 0x10) {
            bool_field(w, "wrapmidtex");
        } else if (args[1] & 0x20) {
            bool_field(w, "midtex3d");
        } else {
            int_field(w, "special", line.special);
            int_field(w, "id", args[0]);
            int_field(w, "extraflags", args[1]);
        }
        return;
    case 208: // TranslucentLine
        hundredths_field(w, "alpha", alpha_hundredths(args[1]));
        string_field(w, "renderstyle", args[2] != 0 ? "add" : "translucent");
        return;
    default:
        int_field(w, "special", line.special);
        write_nonzero_args(w, {args[0], args[1], args[2], args[3], args[4]});
    }
}

void write_engine_hexen_special(TextWriter& w, const HexenLinedef& line) {
    int64_t args[5] = {line.args[0], line.args[1], line.args[2], line.args[3], line.args[4]};
    if (line.special == 0)
        return;
    if (line.special == 121) { // Line_SetIdentification: nothing left but the id and flags
        int_field(w, "id", args[0] + 256 * args[4]);
        write_flag_keys(w, static_cast<uint16_t>(args[1]), kLineIdFlags);
        return;
    }
    int_field(w, "special", line.special);
    if (line.special == 160) { // Sector_Set3dFloor
        if (args[1] & 8)
            int_field(w, "id", args[4]);
        else
            args[0] += 256 * args[4];
        args[4] = 0;
        write_nonzero_args(w, args);
        return;
    }
    for (const LineIdSpecial& row : kLineIdSpecials) {
        if (row.special != line.special)
            continue;
        int_field(w, "id", args[row.id_arg]);
        if (row.cleared_arg != kNoArg)
            args[row.cleared_arg] = 0;
        write_nonzero_args(w, args);
        if (row.flags_arg != kNoArg)
            write_flag_keys(w, line.args[row.flags_arg], kLineIdFlags);
        return;
    }
    write_nonzero_args(w, args);
}

void write_hexen_linedef(TextWriter& w, Profile profile, int64_t index, const HexenLinedef& line) {
    const bool engine = profile == Profile::Engine;
    open_block(w, "linedef", index);
    if (engine)
        write_engine_hexen_special(w, line);
    else
        write_hexen_special(w, line);
    // The activation below writes playercross for a zero flags word too; the engine
    // profile writes no key twice.
    if (line.flags == 0 && !engine)
        bool_field(w, "playercross");
    write_flag_keys(w, line.flags, kSharedLineFlags);
    if (line.flags & kRepeatSpecial)
        bool_field(w, "repeatspecial");
    raw_text(w, (engine ? kEngineActivationLines : kActivationLines)[(line.flags >> 10) & 7]);
    write_flag_keys(w, line.flags, kHexenHighLineFlags);
    write_sides_and_vertices(w, line.front_side, line.back_side, line.v1, line.v2);
}

void write_doom_linedef(TextWriter& w, Profile profile, int64_t index, const DoomLinedef& line) {
    const bool engine = profile == Profile::Engine;
    open_block(w, "linedef", index);
    int_field(w, "id", line.tag);
    if (line.special != 0)
        int_field(w, "special", line.special);
    // The translated namespace takes a Doom special's tag from arg0.
    if (engine && line.tag != 0)
        int_field(w, "arg0", line.tag);
    write_flag_keys(w, line.flags, kSharedLineFlags);
    if (engine && (line.flags & kDoomPassUse))
        bool_field(w, "passuse");
    write_sides_and_vertices(w, line.front_side, line.back_side, line.v1, line.v2);
}

} // namespace

void write_linedef_block(TextWriter& w, MapFormat format, Profile profile, int64_t index,
                         const unsigned char* record) {
    if (format == MapFormat::Hexen)
        write_hexen_linedef(w, profile, index, decode_hexen_linedef(record));
    else
        write_doom_linedef(w, profile, index, decode_doom_linedef(record));
}
