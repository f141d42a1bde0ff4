#include "udmf/blocks.hpp"

#include <array>
#include <span>
#include <string_view>

namespace {

// Lines written when any bit of the mask is set, or, for "unless" rows, when none is.
struct FlagLines {
    uint16_t mask;
    std::string_view lines;
    bool unless = false;
};

constexpr std::array<FlagLines, 4> kSkillFlags = {{
    {0x0001, "skill1 = true;\nskill2 = true;\n"},
    {0x0002, "skill3 = true;\n"},
    {0x0004, "skill4 = true;\nskill5 = true;\n"},
    {0x0008, "ambush = true;\n"},
}};

constexpr std::array<FlagLines, 4> kHexenModeFlags = {{
    {0x0010, "dormant = true;\n"},
    {0x0100, "single = true;\n"},
    {0x0200, "coop = true;\n"},
    {0x0400, "dm = true;\n"},
}};

// The engine also reads the class bits and the later extensions of the flags word.
constexpr std::array<FlagLines, 11> kEngineHexenModeFlags = {{
    {0x0010, "dormant = true;\n"},
    {0x0020, "class1 = true;\n"},
    {0x0040, "class2 = true;\n"},
    {0x0080, "class3 = true;\n"},
    {0x0100, "single = true;\n"},
    {0x0200, "coop = true;\n"},
    {0x0400, "dm = true;\n"},
    {0x0800, "translucent = true;\n"},
    {0x1000, "invisible = true;\n"},
    {0x2000, "friend = true;\n"},
    {0x4000, "standing = true;\n"},
}};

constexpr std::array<FlagLines, 2> kDoomModeFlags = {{
    {0x000F, "single = true;\n"},
    {0x0010, "dm = true;\ncoop = true;\n"},
}};

// A Doom thing is in every mode unless a "not in" bit says otherwise.
constexpr std::array<FlagLines, 4> kEngineDoomModeFlags = {{
    {0x0010, "single = true;\n", true},
    {0x0040, "coop = true;\n", true},
    {0x0020, "dm = true;\n", true},
    {0x0080, "friend = true;\n"},
}};

// Old editors wrote garbage above the five low bits; this bit marks such a flags word.
constexpr uint16_t kBadEditorBit = 0x0100;

constexpr std::array<std::string_view, 5> kArgKeys = {"arg0", "arg1", "arg2", "arg3", "arg4"};

void write_flag_lines(TextWriter& w, uint16_t flags, std::span<const FlagLines> table) {
    for (const FlagLines& flag : table)
        if (((flags & flag.mask) != 0) != flag.unless)
            raw_text(w, flag.lines);
}

void write_hexen_thing(TextWriter& w, Profile profile, int64_t index, const HexenThing& t) {
    open_block(w, "thing", index);
    int_field(w, "id", t.tid);
    coord_field(w, "x", t.x);
    coord_field(w, "y", t.y);
    coord_field(w, "height", t.height);
    int_field(w, "angle", t.angle);
    int_field(w, "type", t.type);
    write_flag_lines(w, t.flags, kSkillFlags);
    if (profile == Profile::Engine)
        write_flag_lines(w, t.flags, kEngineHexenModeFlags);
    else
        write_flag_lines(w, t.flags, kHexenModeFlags);
    int_field(w, "special", t.special);
    for (std::size_t i = 0; i < kArgKeys.size(); ++i)
        if (t.args[i] != 0)
            int_field(w, kArgKeys[i], t.args[i]);
    close_block(w);
}

void write_doom_thing(TextWriter& w, Profile profile, int64_t index, const DoomThing& t) {
    open_block(w, "thing", index);
    coord_field(w, "x", t.x);
    coord_field(w, "y", t.y);
    int_field(w, "angle", t.angle);
    int_field(w, "type", t.type);
    if (profile == Profile::Engine) {
        const uint16_t flags = t.flags & kBadEditorBit ? t.flags & 0x001F : t.flags;
        write_flag_lines(w, flags, kSkillFlags);
        write_flag_lines(w, flags, kEngineDoomModeFlags);
    } else {
        write_flag_lines(w, t.flags, kSkillFlags);
        write_flag_lines(w, t.flags, kDoomModeFlags);
    }
    close_block(w);
}

} // namespace

void write_thing_block(TextWriter& w, MapFormat format, Profile profile, int64_t index,
                       const unsigned char* record) {
    if (format == MapFormat::Hexen)
        write_hexen_thing(w, profile, index, decode_hexen_thing(record));
    else
        write_doom_thing(w, profile, index, decode_doom_thing(record));
}
