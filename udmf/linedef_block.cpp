#include "udmf/blocks.hpp"
#include "targets/doom_translation.hpp"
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

constexpr std::array<FlagRow, 3> kHexenHighLineFlags = {{
    {0x2000, {"monsteractivate"}},
    {0x4000, {"blockplayers"}},
    {0x8000, {"blockeverything"}},
}};

constexpr uint16_t kRepeatSpecial = 0x0200;

// The keys of each activation type, (flags >> 10) & 7, by target. As the engine reads them,
// an impact line is also crossed by projectiles, and a use-through line lets the use pass
// instead of blocking.
using ActivationKeys = std::array<std::string_view, 2>;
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

// The keys of a translated Doom-format line's activation, by Activation.
constexpr std::array<ActivationKeys, 7> kTranslatedActivations = {{
    {},
    {"playercross"},
    {"playeruse"},
    {"monstercross"},
    {"impact", "missilecross"},
    {"anycross"},
    {"impact"},
}};

// How each target writes a translucency amount. The default text keeps amount / 256 to two
// decimals; the engine holds amount / 255, and four decimals give every amount back.
struct AlphaForm {
    int decimals;
    int64_t divisor;
};
constexpr std::array<AlphaForm, kTargetCount> kAlphaForms = {{{2, 256}, {4, 255}, {4, 255}}};

void write_alpha(TextWriter& w, Target target, uint8_t amount) {
    const AlphaForm form = kAlphaForms[column(target)];
    decimal_field(w, "alpha", amount, form.divisor, form.decimals);
}

// A side as written: none is -1; the engine targets write the side the binary loader gives
// the line, numbered among the sidedefs that lines use.
int64_t side_number(const MapContext& map, uint16_t side, bool front) {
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

void write_keys(TextWriter& w, const ActivationKeys& keys) {
    for (std::string_view key : keys)
        if (!key.empty())
            bool_field(w, key);
}

// Lines that translucency specials elsewhere in the map name by their id.
void write_named_translucency(TextWriter& w, const MapContext& map, std::optional<int64_t> id) {
    if (map.translucent_ids.empty() || !id)
        return;
    auto found = map.translucent_ids.find(*id);
    if (found == map.translucent_ids.end())
        return;
    write_alpha(w, map.target, found->second.amount);
    string_field(w, "renderstyle", found->second.additive ? "add" : "translucent");
}

void write_sides_and_vertices(TextWriter& w, const MapContext& map, uint16_t front, uint16_t back,
                              uint16_t v1, uint16_t v2) {
    int_field(w, "sidefront", side_number(map, front, true));
    int_field(w, "sideback", side_number(map, back, false));
    int_field(w, "v1", v1);
    int_field(w, "v2", v2);
    close_block(w);
}

void write_default_hexen_special(TextWriter& w, const HexenLinedef& line,
                                 const HexenSpecialRow* row) {
    const uint8_t* args = line.args;
    if (row && !row->fields[0].key.empty()) {
        for (const SpecialField& field : row->fields) {
            if (field.key.empty())
                break;
            const int64_t value = field.from == SpecialField::From::Special ? line.special
                                  : field.from == SpecialField::From::Zero  ? 0
                                                                            : args[field.arg];
            int_field(w, field.key, value);
        }
        return;
    }
    switch (line.special) {
    case 0:
        return;
    case kLineIdentification:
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
    case kTranslucentLine:
        write_alpha(w, Target::Default, args[1]);
        string_field(w, "renderstyle", args[2] != 0 ? "add" : "translucent");
        return;
    default:
        int_field(w, "special", line.special);
        write_nonzero_args(w, line.args);
    }
}

// Returns the line's id, if it has one.
std::optional<int64_t> write_engine_hexen_special(TextWriter& w, const HexenLinedef& line,
                                                  const HexenSpecialRow* row) {
    int64_t args[5] = {line.args[0], line.args[1], line.args[2], line.args[3], line.args[4]};
    if (line.special != 0 && (!row || row->engine.special_kept))
        int_field(w, "special", line.special);
    const std::optional<int64_t> id = engine_hexen_line_id(line, row);
    if (id)
        int_field(w, "id", *id);
    if (row) {
        const EngineLineId& rule = row->engine;
        if (!id && rule.arg0_high)
            args[0] += 256 * args[*rule.arg0_high];
        if (rule.cleared)
            args[*rule.cleared] = 0;
    }
    write_nonzero_args(w, args);
    if (row && row->engine.flags)
        write_flags(w, line.args[*row->engine.flags], kLineIdFlags);
    return id;
}

void write_hexen_linedef(TextWriter& w, const MapContext& map, int64_t index,
                         const unsigned char* record) {
    const HexenLinedef line = decode_hexen_linedef(record);
    const HexenSpecialRow* row = find_hexen_special(line.special);
    const bool engine = rules_of(map.target).as_engine_loads;
    open_block(w, "linedef", index);
    std::optional<int64_t> id;
    if (engine)
        id = write_engine_hexen_special(w, line, row);
    else
        write_default_hexen_special(w, line, row);
    // An id given later than translucency is applied makes no line its target.
    write_named_translucency(w, map, row && row->engine.late_id ? std::nullopt : id);
    // The activation below writes playercross for a zero flags word too; the engine target
    // writes no key twice.
    if (line.flags == 0 && !engine)
        bool_field(w, "playercross");
    write_flags(w, loaded_flags(map, index, line.flags),
                std::span(kLineFlags).first(kSharedLineFlagCount), map.target);
    if (line.flags & kRepeatSpecial)
        bool_field(w, "repeatspecial");
    write_keys(w, kActivations[(line.flags >> 10) & 7][engine]);
    write_flags(w, line.flags, kHexenHighLineFlags);
    write_sides_and_vertices(w, map, line.front_side, line.back_side, line.v1, line.v2);
}

// What the engine makes of the line for the game: a ZDoom-namespace special with its
// arguments and activation.
void write_translated_doom_linedef(TextWriter& w, const MapContext& map, int64_t index,
                                   const unsigned char* record) {
    const DoomLinedef line = decode_doom_linedef(record);
    const auto type = static_cast<uint16_t>(line.special);
    TranslatedLine t = translate_doom_line(
        map.game, map.fragglescript ? fragglescript_type(type) : type, line.tag, line.flags);
    if (!map.untagged_destinations.empty() && is_tag0_teleport(t))
        t.args[0] = 1;
    open_block(w, "linedef", index);
    int_field(w, "id", line.tag); // 0 too: the engine files every line under its tag
    if (t.special != 0)
        int_field(w, "special", t.special);
    write_nonzero_args(w, t.args);
    write_named_translucency(w, map, line.tag);
    write_flags(w, loaded_flags(map, index, translated_line_flags(map.game, line.flags)),
                kLineFlags, map.target);
    if (t.repeat)
        bool_field(w, "repeatspecial");
    write_keys(w, kTranslatedActivations[t.activation]);
    if (t.monster)
        bool_field(w, "monsteractivate");
    write_sides_and_vertices(w, map, line.front_side, line.back_side, line.v1, line.v2);
}

void write_doom_linedef(TextWriter& w, const MapContext& map, int64_t index,
                        const unsigned char* record) {
    const DoomLinedef line = decode_doom_linedef(record);
    const bool engine = rules_of(map.target).as_engine_loads;
    open_block(w, "linedef", index);
    int_field(w, "id", line.tag);
    if (line.special != 0)
        int_field(w, "special", line.special);
    // The translated namespace takes a Doom special's tag from arg0.
    if (engine && line.tag != 0)
        int_field(w, "arg0", line.tag);
    write_named_translucency(w, map, line.tag);
    // The engine reads the flags as the game's table does.
    write_flags(
        w,
        loaded_flags(map, index, engine ? translated_line_flags(map.game, line.flags) : line.flags),
        kLineFlags, map.target);
    write_sides_and_vertices(w, map, line.front_side, line.back_side, line.v1, line.v2);
}

} // namespace

void write_linedef_block(TextWriter& w, const MapContext& map, int64_t index,
                         const unsigned char* record) {
    if (map.format == MapFormat::Hexen)
        write_hexen_linedef(w, map, index, record);
    else if (rules_of(map.target).translates_doom_maps)
        write_translated_doom_linedef(w, map, index, record);
    else
        write_doom_linedef(w, map, index, record);
}
