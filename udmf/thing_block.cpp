#include "udmf/blocks.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace {

// Keys written when any bit of the mask is set, or, for "unless" rows, when none is.
struct FlagKeys {
    uint16_t mask;
    std::array<std::string_view, 2> keys;
    bool unless = false;
};

constexpr std::array<FlagKeys, 4> kSkillFlags = {{
    {0x0001, {"skill1", "skill2"}},
    {0x0002, {"skill3"}},
    {0x0004, {"skill4", "skill5"}},
    {0x0008, {"ambush"}},
}};

// A Hexen thing's mode bits and the key each target writes for them (empty: none). The engine
// also reads the class bits and the later extensions of the flags word.
constexpr std::array<TargetFlag, 11> kHexenModeFlags = {{
    {0x0010, {"dormant", "dormant", "dormant"}},
    {0x0020, {"", "class1", "class1"}},
    {0x0040, {"", "class2", "class2"}},
    {0x0080, {"", "class3", "class3"}},
    {0x0100, {"single", "single", "single"}},
    {0x0200, {"coop", "coop", "coop"}},
    {0x0400, {"dm", "dm", "dm"}},
    {0x0800, {"", "translucent", "translucent"}},
    {0x1000, {"", "invisible", "invisible"}},
    {0x2000, {"", "friend", "friend"}},
    {0x4000, {"", "standing", "standing"}},
}};

constexpr std::array<FlagKeys, 2> kDefaultDoomModes = {{
    {0x000F, {"single"}},
    {0x0010, {"dm", "coop"}},
}};

// As the engine reads them: a Doom thing is in every mode unless a "not in" bit says otherwise.
constexpr std::array<FlagKeys, 4> kEngineDoomModes = {{
    {0x0010, {"single"}, true},
    {0x0040, {"coop"}, true},
    {0x0020, {"dm"}, true},
    {0x0080, {"friend"}},
}};

// The translated target reads the modes as the engine does.
constexpr std::array<std::span<const FlagKeys>, kTargetCount> kDoomModes = {
    kDefaultDoomModes, kEngineDoomModes, kEngineDoomModes};

// Old editors wrote garbage above the five low bits; this bit marks such a flags word, and the
// engine then keeps only those five.
constexpr uint16_t kBadEditorBit = 0x0100;
constexpr std::array<uint16_t, kTargetCount> kBadEditorMask = {0xFFFF, 0x001F, 0x001F};

constexpr std::array<std::string_view, 5> kArgKeys = {"arg0", "arg1", "arg2", "arg3", "arg4"};

void write_flag_keys(TextWriter& w, uint16_t flags, std::span<const FlagKeys> table) {
    for (const FlagKeys& flag : table)
        if (((flags & flag.mask) != 0) != flag.unless)
            for (std::string_view key : flag.keys)
                if (!key.empty())
                    bool_field(w, key);
}

void write_hexen_thing(TextWriter& w, Target target, int64_t index, const HexenThing& t) {
    open_block(w, "thing", index);
    int_field(w, "id", t.tid);
    coord_field(w, "x", t.x);
    coord_field(w, "y", t.y);
    coord_field(w, "height", t.height);
    int_field(w, "angle", t.angle);
    int_field(w, "type", t.type);
    write_flag_keys(w, t.flags, kSkillFlags);
    write_target_flags(w, t.flags, kHexenModeFlags, target);
    int_field(w, "special", t.special);
    for (std::size_t i = 0; i < kArgKeys.size(); ++i)
        if (t.args[i] != 0)
            int_field(w, kArgKeys[i], t.args[i]);
    close_block(w);
}

void write_doom_thing(TextWriter& w, const MapContext& map, int64_t index, const DoomThing& t) {
    const Target target = map.target;
    open_block(w, "thing", index);
    // The id that tag-0 teleport lines aim at, as the engine gives it after spawning.
    if (std::binary_search(map.untagged_destinations.begin(), map.untagged_destinations.end(),
                           index))
        int_field(w, "id", 1);
    coord_field(w, "x", t.x);
    coord_field(w, "y", t.y);
    int_field(w, "angle", t.angle);
    int_field(w, "type", t.type);
    const uint16_t flags =
        t.flags & kBadEditorBit ? t.flags & kBadEditorMask[column(target)] : t.flags;
    write_flag_keys(w, flags, kSkillFlags);
    write_flag_keys(w, flags, kDoomModes[column(target)]);
    close_block(w);
}

} // namespace

void write_thing_block(TextWriter& w, const MapContext& map, int64_t index,
                       const unsigned char* record) {
    if (map.format == MapFormat::Hexen)
        write_hexen_thing(w, map.target, index, decode_hexen_thing(record));
    else
        write_doom_thing(w, map, index, decode_doom_thing(record));
}
