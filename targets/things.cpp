#include "targets/blocks.hpp"
#include "targets/flag_rows.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace {

constexpr std::array<FlagRow, 4> kSkillFlags = {{
    {0x0001, {"skill1", "skill2"}},
    {0x0002, {"skill3"}},
    {0x0004, {"skill4", "skill5"}},
    {0x0008, {"ambush"}},
}};

// A Hexen thing's mode bits and the key each target writes for them (empty: none). The engine
// also reads the class bits and the later extensions of the flags word.
constexpr std::array<FlagRow, 11> kHexenModeFlags = {{
    {0x0010, {"dormant"}},
    {0x0020, {"class1"}, Target::Engine},
    {0x0040, {"class2"}, Target::Engine},
    {0x0080, {"class3"}, Target::Engine},
    {0x0100, {"single"}},
    {0x0200, {"coop"}},
    {0x0400, {"dm"}},
    {0x0800, {"translucent"}, Target::Engine},
    {0x1000, {"invisible"}, Target::Engine},
    {0x2000, {"friend"}, Target::Engine},
    {0x4000, {"standing"}, Target::Engine},
}};

constexpr std::array<FlagRow, 2> kDefaultDoomModes = {{
    {0x000F, {"single"}},
    {0x0010, {"dm", "coop"}},
}};

// As the engine reads them: a Doom thing is in every mode unless a "not in" bit says otherwise.
constexpr std::array<FlagRow, 4> kEngineDoomModes = {{
    {0x0010, {"single"}, Target::Default, true},
    {0x0040, {"coop"}, Target::Default, true},
    {0x0020, {"dm"}, Target::Default, true},
    {0x0080, {"friend"}},
}};

// The translated target reads the modes as the engine does.
constexpr std::array<std::span<const FlagRow>, kTargetCount> kDoomModes = {
    kDefaultDoomModes, kEngineDoomModes, kEngineDoomModes};

// The Strife game's own option bits, as both engine targets write them; its things are in every
// mode but single player when 0x0010 says not there, and it has no bad-editor rule.
constexpr std::array<FlagRow, 8> kStrifeOptions = {{
    {0x0001, {"skill1", "skill2"}},
    {0x0002, {"skill3"}},
    {0x0004, {"skill4", "skill5"}},
    {0x0008, {"standing"}},
    {0x0020, {"ambush"}},
    {0x0040, {"strifeally"}},
    {0x0100, {"translucent"}},
    {0x0200, {"invisible"}},
}};
constexpr std::array<FlagRow, 2> kStrifeModes = {{
    {0x0010, {"single"}, Target::Default, true},
    {0x0000, {"coop", "dm"}, Target::Default, true}, // no bit takes these away
}};

// Old editors wrote garbage above the five low bits; this bit marks such a flags word, and the
// engine then keeps only those five.
constexpr uint16_t kBadEditorBit = 0x0100;
constexpr std::array<uint16_t, kTargetCount> kBadEditorMask = {0xFFFF, 0x001F, 0x001F};

void make_hexen_thing(Target target, int64_t index, const HexenThing& t, ThingBlock& block) {
    block.index = index;
    block.id = t.tid;
    block.x = t.x;
    block.y = t.y;
    block.height = t.height;
    block.angle = t.angle;
    block.type = t.type;
    clear_keys(block.flags);
    add_flag_keys(block.flags, t.flags, kSkillFlags);
    add_flag_keys(block.flags, t.flags, kHexenModeFlags, target);
    block.special = t.special;
    block.args.written = 0;
    set_nonzero_args(block.args, t.args);
    block.kept = {};
}

void make_doom_thing(const MapContext& map, int64_t index, const DoomThing& t, ThingBlock& block) {
    const Target target = map.target;
    block.index = index;
    block.id.reset();
    // The id that tag-0 teleport lines aim at, as the engine gives it after spawning.
    if (std::binary_search(map.untagged_destinations.begin(), map.untagged_destinations.end(),
                           index))
        block.id = 1;
    block.x = t.x;
    block.y = t.y;
    block.height.reset();
    block.angle = t.angle;
    block.type = t.type;
    clear_keys(block.flags);
    if (game_rules(map.game).strife_options && rules_of(target).as_engine_loads) {
        add_flag_keys(block.flags, t.flags, kStrifeOptions);
        add_flag_keys(block.flags, t.flags, kStrifeModes);
        block.special.reset();
        block.args.written = 0;
        block.kept = {};
        return;
    }
    const uint16_t flags =
        t.flags & kBadEditorBit ? t.flags & kBadEditorMask[column(target)] : t.flags;
    add_flag_keys(block.flags, flags, kSkillFlags);
    add_flag_keys(block.flags, flags, kDoomModes[column(target)]);
    block.special.reset();
    block.args.written = 0;
    block.kept = {};
}

} // namespace

void make_thing_block(const MapContext& map, int64_t index, const unsigned char* record,
                      ThingBlock& block) {
    if (map.format == MapFormat::Hexen)
        make_hexen_thing(map.target, index, decode_hexen_thing(record), block);
    else
        make_doom_thing(map, index, decode_doom_thing(record), block);
}
