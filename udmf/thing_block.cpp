#include "udmf/blocks.hpp"

#include <array>
#include <string_view>

namespace {

struct FlagKey {
    uint16_t bit;
    std::string_view lines;
};

constexpr std::array<FlagKey, 4> kSkillFlags = {{
    {0x0001, "skill1 = true;\nskill2 = true;\n"},
    {0x0002, "skill3 = true;\n"},
    {0x0004, "skill4 = true;\nskill5 = true;\n"},
    {0x0008, "ambush = true;\n"},
}};

constexpr std::array<FlagKey, 4> kHexenModeFlags = {{
    {0x0010, "dormant = true;\n"},
    {0x0100, "single = true;\n"},
    {0x0200, "coop = true;\n"},
    {0x0400, "dm = true;\n"},
}};

constexpr std::array<std::string_view, 5> kArgKeys = {"arg0", "arg1", "arg2", "arg3", "arg4"};

void write_flag_lines(TextWriter& w, uint16_t flags, const auto& table) {
    for (const FlagKey& flag : table)
        if (flags & flag.bit)
            raw_text(w, flag.lines);
}

void write_hexen_thing(TextWriter& w, int64_t index, const HexenThing& t) {
    open_block(w, "thing", index);
    int_field(w, "id", t.tid);
    coord_field(w, "x", t.x);
    coord_field(w, "y", t.y);
    coord_field(w, "height", t.height);
    int_field(w, "angle", t.angle);
    int_field(w, "type", t.type);
    write_flag_lines(w, t.flags, kSkillFlags);
    write_flag_lines(w, t.flags, kHexenModeFlags);
    int_field(w, "special", t.special);
    for (std::size_t i = 0; i < kArgKeys.size(); ++i)
        if (t.args[i] != 0)
            int_field(w, kArgKeys[i], t.args[i]);
    close_block(w);
}

void write_doom_thing(TextWriter& w, int64_t index, const DoomThing& t) {
    open_block(w, "thing", index);
    coord_field(w, "x", t.x);
    coord_field(w, "y", t.y);
    int_field(w, "angle", t.angle);
    int_field(w, "type", t.type);
    write_flag_lines(w, t.flags, kSkillFlags);
    if (t.flags & 0x000F)
        bool_field(w, "single");
    if (t.flags & 0x0010)
        raw_text(w, "dm = true;\ncoop = true;\n");
    close_block(w);
}

} // namespace

void write_thing_block(TextWriter& w, MapFormat format, int64_t index,
                       const unsigned char* record) {
    if (format == MapFormat::Hexen)
        write_hexen_thing(w, index, decode_hexen_thing(record));
    else
        write_doom_thing(w, index, decode_doom_thing(record));
}
