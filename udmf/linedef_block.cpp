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

// Indexed by the activation type, (flags >> 10) & 7.
constexpr std::array<std::string_view, 8> kActivationLines = {
    "playercross = true;\n",  "playeruse = true;\n",
    "monstercross = true;\n", "impact = true;\n",
    "playerpush = true;\n",   "missilecross = true;\n",
    "blocking = true;\n",     "missilecross = true;\nimpact = true;\n",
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

constexpr std::array<std::string_view, 5> kArgKeys = {"arg0", "arg1", "arg2", "arg3", "arg4"};

int64_t side_number(uint16_t side) {
    return side == 0xFFFF ? -1 : side;
}

void write_flag_keys(TextWriter& w, uint16_t flags, const auto& table) {
    for (const FlagKey& flag : table)
        if (flags & flag.bit)
            bool_field(w, flag.key);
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
        for (std::size_t i = 0; i < kArgKeys.size(); ++i)
            if (args[i] != 0)
                int_field(w, kArgKeys[i], args[i]);
    }
}

void write_hexen_linedef(TextWriter& w, int64_t index, const HexenLinedef& line) {
    open_block(w, "linedef", index);
    write_hexen_special(w, line);
    if (line.flags == 0)
        bool_field(w, "playercross");
    write_flag_keys(w, line.flags, kSharedLineFlags);
    if (line.flags & kRepeatSpecial)
        bool_field(w, "repeatspecial");
    raw_text(w, kActivationLines[(line.flags >> 10) & 7]);
    write_flag_keys(w, line.flags, kHexenHighLineFlags);
    write_sides_and_vertices(w, line.front_side, line.back_side, line.v1, line.v2);
}

void write_doom_linedef(TextWriter& w, int64_t index, const DoomLinedef& line) {
    open_block(w, "linedef", index);
    int_field(w, "id", line.tag);
    if (line.special != 0)
        int_field(w, "special", line.special);
    write_flag_keys(w, line.flags, kSharedLineFlags);
    write_sides_and_vertices(w, line.front_side, line.back_side, line.v1, line.v2);
}

} // namespace

void write_linedef_block(TextWriter& w, MapFormat format, int64_t index,
                         const unsigned char* record) {
    if (format == MapFormat::Hexen)
        write_hexen_linedef(w, index, decode_hexen_linedef(record));
    else
        write_doom_linedef(w, index, decode_doom_linedef(record));
}
