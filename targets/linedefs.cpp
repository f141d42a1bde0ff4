#include "targets/blocks.hpp"
#include "targets/doom_translation.hpp"
#include "targets/flag_rows.hpp"
#include "targets/line_rules.hpp"

#include <array>
#include <span>
#include <string_view>

namespace {

// The first nine bits mean the same in both formats; the rest are Doom-format bits as the
// engine reads them.
constexpr std::size_t kSharedLineFlagCount = 9;
constexpr std::array<FlagRow, 13> kLineFlags = {{
    {0x0001, {"blocking"}},
    {0x0002, {"blockmonsters"}},
    {0x0004, {"twosided"}},
    {0x0008, {"dontpegtop"}},
    {0x0010, {"dontpegbottom"}},
    {0x0020, {"secret"}},
    {0x0040, {"blocksound"}},
    {0x0080, {"dontdraw"}},
    {0x0100, {"mapped"}},
    {0x0200, {"passuse"}, Target::Engine},
    {0x0400, {"midtex3d"}, Target::Engine},
    // The translated namespace drops this key; ZDoom keeps it.
    {0x1000, {"blocklandmonsters"}, Target::Translated},
    {0x2000, {"blockplayers"}, Target::Engine},
}};

// The Strife game's: the first nine bits as Doom's, then its own, each bit for itself.
constexpr std::array<FlagRow, 13> kStrifeLineFlags = {{
    kLineFlags[0],
    kLineFlags[1],
    kLineFlags[2],
    kLineFlags[3],
    kLineFlags[4],
    kLineFlags[5],
    kLineFlags[6],
    kLineFlags[7],
    kLineFlags[8],
    {0x0200, {"jumpover"}, Target::Engine},
    {0x0400, {"blockfloaters"}, Target::Engine},
    {0x0800, {"transparent"}, Target::Engine},
    {0x1000, {"translucent"}, Target::Engine},
}};

// A Doom-format line's flag rows in the game the engine loads it for.
std::span<const FlagRow> line_flag_rows(Game game) {
    return game_rules(game).strife_options ? std::span<const FlagRow>(kStrifeLineFlags)
                                           : std::span<const FlagRow>(kLineFlags);
}

constexpr std::array<FlagRow, 3> kHexenHighLineFlags = {{
    {0x2000, {"monsteractivate"}},
    {0x4000, {"blockplayers"}},
    {0x8000, {"blockeverything"}},
}};

constexpr uint16_t kRepeatSpecial = 0x0200;

constexpr BoolKey kWrapMidTexKey{"wrapmidtex"}, kMidTex3dKey{"midtex3d"},
    kPlayerCrossKey{"playercross"}, kRepeatSpecialKey{"repeatspecial"},
    kMonsterActivateKey{"monsteractivate"};

// The keys of each activation type, (flags >> 10) & 7, by target. As the engine reads them,
// an impact line is also crossed by projectiles, and a use-through line lets the use pass
// instead of blocking.
using ActivationKeys = std::array<BoolKey, 2>;
constexpr std::array<std::array<ActivationKeys, 2>, 8> kActivations = {{
    {{{"playercross"}, {"playercross"}}},
    {{{"playeruse"}, {"playeruse"}}},
    {{{"monstercross"}, {"monstercross"}}},
    {{{"impact"}, {"impact", "missilecross"}}},
    {{{"playerpush"}, {"playerpush"}}},
    {{{"missilecross"}, {"missilecross"}}},
    {{{"blocking"}, {"playeruse", "passuse"}}},
    {{{"missilecross", "impact"}, {"missilecross", "impact"}}},
}};

// How each target writes a translucency amount. The default text keeps amount / 256 to two
// decimals; the engine holds amount / 255, and four decimals give every amount back.
constexpr std::array<Fraction, kTargetCount> kAlphaForms = {
    {{0, 256, 2}, {0, 255, 4}, {0, 255, 4}}};

Fraction alpha_of(Target target, uint8_t amount) {
    Fraction form = kAlphaForms[column(target)];
    form.numerator = amount;
    return form;
}

// A side as written: none is -1; the engine targets write the side the binary loader gives
// the line, numbered among the sidedefs that lines use, and each use of a LASERB01 sidedef in
// the Strife game its own copy.
int64_t side_number(const MapContext& map, int64_t line, uint16_t side, bool front) {
    if (!map.laser_side_numbers.empty())
        if (auto use = map.laser_side_numbers.find(line * 2 + (front ? 0 : 1));
            use != map.laser_side_numbers.end())
            return use->second;
    if (!map.side_numbers.empty()) {
        side = loaded_side(side, front, map.side_numbers.size());
        if (side != 0xFFFF)
            return map.side_numbers[side];
    }
    return side == 0xFFFF ? -1 : side;
}

constexpr uint16_t kTwoSided = 0x0004;

// The binary loader clears the two-sided bit of a line that segs use and that has no back side.
unsigned loaded_flags(const MapContext& map, int64_t index, unsigned flags) {
    const auto i = static_cast<std::size_t>(index);
    return i < map.one_sided_in_segs.size() && map.one_sided_in_segs[i] ? flags & ~kTwoSided
                                                                        : flags;
}

void add_keys(KeyList& list, const ActivationKeys& keys) {
    for (const BoolKey& key : keys)
        if (!key.empty())
            add_key(list, key);
}

// Lines that translucency specials elsewhere in the map name by their id.
void add_named_translucency(LineBlock& block, const MapContext& map, std::optional<int64_t> id) {
    if (map.translucent_ids.empty() || !id)
        return;
    auto found = map.translucent_ids.find(*id);
    if (found == map.translucent_ids.end())
        return;
    block.alpha = alpha_of(map.target, found->second.amount);
    block.render_style = found->second.additive ? "add" : "translucent";
}

void start_line(LineBlock& block, int64_t index, LineOrder order) {
    block.index = index;
    block.order = order;
    block.special.reset();
    block.id.reset();
    block.extra_flags.reset();
    block.scroll_bits.reset();
    block.args.written = 0;
    clear_keys(block.special_flags);
    block.alpha.reset();
    block.render_style = {};
    clear_keys(block.flags);
    block.kept = {};
}

void set_sides_and_vertices(LineBlock& block, const MapContext& map, uint16_t front, uint16_t back,
                            uint16_t v1, uint16_t v2) {
    block.side_front = side_number(map, block.index, front, true);
    block.side_back = side_number(map, block.index, back, false);
    block.v1 = v1;
    block.v2 = v2;
}

void set_field(LineBlock& block, LineSlot slot, int64_t value) {
    switch (slot) {
    case LineSlot::None:
        break;
    case LineSlot::Special:
        block.special = value;
        break;
    case LineSlot::Id:
        block.id = value;
        break;
    case LineSlot::ScrollBits:
        block.scroll_bits = value;
        break;
    default:
        set_arg(block.args,
                static_cast<std::size_t>(slot) - static_cast<std::size_t>(LineSlot::Arg0), value);
    }
}

void default_hexen_special(LineBlock& block, const HexenLinedef& line, const HexenSpecialRow* row) {
    const uint8_t* args = line.args;
    if (row && row->fields[0].slot != LineSlot::None) {
        for (const SpecialField& field : row->fields) {
            if (field.slot == LineSlot::None)
                break;
            const int64_t value = field.from == SpecialField::From::Special ? line.special
                                  : field.from == SpecialField::From::Zero  ? 0
                                                                            : args[field.arg];
            set_field(block, field.slot, value);
        }
        return;
    }
    switch (line.special) {
    case 0:
        return;
    case kLineIdentification:
        if (args[1] & 0x10) {
            add_key(block.special_flags, kWrapMidTexKey);
        } else if (args[1] & 0x20) {
            add_key(block.special_flags, kMidTex3dKey);
        } else {
            block.special = line.special;
            block.id = args[0];
            block.extra_flags = args[1];
        }
        return;
    case kTranslucentLine:
        block.alpha = alpha_of(Target::Default, args[1]);
        block.render_style = args[2] != 0 ? "add" : "translucent";
        return;
    default:
        block.special = line.special;
        set_nonzero_args(block.args, line.args);
    }
}

// Returns the line's id, if it has one.
std::optional<int64_t> engine_hexen_special(LineBlock& block, const HexenLinedef& line,
                                            const HexenSpecialRow* row) {
    int64_t args[5] = {line.args[0], line.args[1], line.args[2], line.args[3], line.args[4]};
    if (line.special != 0 && (!row || row->engine.special_kept))
        block.special = line.special;
    const std::optional<int64_t> id = engine_hexen_line_id(line, row);
    block.id = id;
    if (row) {
        const EngineLineId& rule = row->engine;
        if (!id && rule.arg0_high)
            args[0] += 256 * args[*rule.arg0_high];
        if (rule.cleared)
            args[*rule.cleared] = 0;
    }
    set_nonzero_args(block.args, args);
    if (row && row->engine.flags)
        add_flag_keys(block.special_flags, line.args[*row->engine.flags], kLineIdFlags);
    return id;
}

void make_hexen_line(const MapContext& map, int64_t index, const unsigned char* record,
                     LineBlock& block) {
    const HexenLinedef line = decode_hexen_linedef(record);
    const HexenSpecialRow* row = find_hexen_special(line.special);
    const bool engine = rules_of(map.target).as_engine_loads;
    start_line(block, index, LineOrder::SpecialFirst);
    std::optional<int64_t> id;
    if (engine)
        id = engine_hexen_special(block, line, row);
    else
        default_hexen_special(block, line, row);
    // An id given later than translucency is applied makes no line its target.
    add_named_translucency(block, map, row && row->engine.late_id ? std::nullopt : id);
    // The activation below sets playercross for a zero flags word too; the engine target
    // writes no key twice.
    if (line.flags == 0 && !engine)
        add_key(block.flags, kPlayerCrossKey);
    add_flag_keys(block.flags, loaded_flags(map, index, line.flags),
                  std::span(kLineFlags).first(kSharedLineFlagCount), map.target);
    if (line.flags & kRepeatSpecial)
        add_key(block.flags, kRepeatSpecialKey);
    add_keys(block.flags, kActivations[(line.flags >> 10) & 7][engine]);
    add_flag_keys(block.flags, line.flags, kHexenHighLineFlags);
    set_sides_and_vertices(block, map, line.front_side, line.back_side, line.v1, line.v2);
}

// What the engine makes of the line for the game: a ZDoom-namespace special with its
// arguments and activation.
void make_translated_doom_line(const MapContext& map, int64_t index, const unsigned char* record,
                               LineBlock& block) {
    const DoomLinedef line = decode_doom_linedef(record);
    const auto type = static_cast<uint16_t>(line.special);
    TranslatedLine t = translate_doom_line(
        map.game, map.fragglescript ? fragglescript_type(type) : type, line.tag, line.flags);
    if (!map.untagged_destinations.empty() && is_tag0_teleport(t))
        t.args[0] = 1;
    start_line(block, index, LineOrder::IdFirst);
    block.id = line.tag; // 0 too: the engine files every line under its tag
    if (t.special != 0)
        block.special = t.special;
    set_nonzero_args(block.args, t.args);
    add_named_translucency(block, map, line.tag);
    add_flag_keys(block.flags,
                  loaded_flags(map, index, translated_line_flags(map.game, line.flags)),
                  line_flag_rows(map.game), map.target);
    if (t.repeat)
        add_key(block.flags, kRepeatSpecialKey);
    add_keys(block.flags, kActivationKeys[t.activation]);
    if (t.monster)
        add_key(block.flags, kMonsterActivateKey);
    set_sides_and_vertices(block, map, line.front_side, line.back_side, line.v1, line.v2);
}

void make_doom_line(const MapContext& map, int64_t index, const unsigned char* record,
                    LineBlock& block) {
    const DoomLinedef line = decode_doom_linedef(record);
    const bool engine = rules_of(map.target).as_engine_loads;
    start_line(block, index, LineOrder::IdFirst);
    block.id = line.tag;
    if (line.special != 0)
        block.special = line.special;
    // The translated namespace takes a Doom special's tag from arg0.
    if (engine && line.tag != 0)
        set_arg(block.args, 0, line.tag);
    add_named_translucency(block, map, line.tag);
    // The engine reads the flags as the game's table does.
    add_flag_keys(
        block.flags,
        loaded_flags(map, index, engine ? translated_line_flags(map.game, line.flags) : line.flags),
        engine ? line_flag_rows(map.game) : kLineFlags, map.target);
    set_sides_and_vertices(block, map, line.front_side, line.back_side, line.v1, line.v2);
}

} // namespace

void make_line_block(const MapContext& map, int64_t index, const unsigned char* record,
                     LineBlock& block) {
    if (map.format == MapFormat::Hexen)
        make_hexen_line(map, index, record, block);
    else if (rules_of(map.target).translates_doom_maps)
        make_translated_doom_line(map, index, record, block);
    else
        make_doom_line(map, index, record, block);
}
