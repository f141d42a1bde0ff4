#include "udmf/blocks.hpp"
#include "targets/doom_translation.hpp"

#include <array>
#include <string_view>

namespace {

enum class DropActors { WhenTagged, InDoomFormat };
enum class SpecialValue { Positive, AsStored, Translated };

// How each target writes a sector's special and whether things ride its lowering floor.
struct SectorRule {
    std::array<std::string_view, 2> special_key; // by format: Doom, Hexen
    SpecialValue value;
    DropActors drop_actors;
};

// The translated namespace has no "type" key; the engine reads "special" as signed 16 bits,
// and keeps things on the lowering floors of every Doom-format sector and of no Hexen one.
constexpr std::array<SectorRule, kTargetCount> kSectorRules = {{
    {{"type", "special"}, SpecialValue::Positive, DropActors::WhenTagged},
    {{"special", "special"}, SpecialValue::AsStored, DropActors::InDoomFormat},
    {{"special", "special"}, SpecialValue::Translated, DropActors::InDoomFormat},
}};

SectorKeys sector_keys(const SectorRule& rule, Game game, int16_t special) {
    switch (rule.value) {
    case SpecialValue::Positive:
        return {special > 0 ? special : int16_t(0)};
    case SpecialValue::AsStored:
        break;
    case SpecialValue::Translated:
        return translated_sector_keys(translate_doom_sector(game, special));
    }
    return {special};
}

} // namespace

void write_vertex_block(TextWriter& w, const MapContext&, int64_t index,
                        const unsigned char* record) {
    const Vertex v = decode_vertex(record);
    open_block(w, "vertex", index);
    coord_field(w, "x", v.x);
    coord_field(w, "y", v.y);
    close_block(w);
}

void write_sector_block(TextWriter& w, const MapContext& map, int64_t index,
                        const unsigned char* record) {
    const Sector s = decode_sector(record);
    const SectorRule& rule = kSectorRules[column(map.target)];
    const bool hexen = map.format == MapFormat::Hexen;
    open_block(w, "sector", index);
    int_field(w, "heightfloor", s.floor_height);
    int_field(w, "heightceiling", s.ceiling_height);
    string_field(w, "texturefloor", s.floor_texture);
    string_field(w, "textureceiling", s.ceiling_texture);
    const SectorKeys keys = sector_keys(rule, map.game, s.special);
    int_field(w, rule.special_key[hexen], keys.special);
    if (keys.damage) {
        int_field(w, "damageamount", keys.damage->amount);
        int_field(w, "damageinterval", keys.damage->interval);
        int_field(w, "leakiness", keys.damage->leakiness);
        string_field(w, "damagetype", keys.damage->type);
    }
    int_field(w, "id", s.tag);
    if (rule.drop_actors == DropActors::WhenTagged ? s.tag != 0 : !hexen)
        bool_field(w, "dropactors");
    int_field(w, "lightlevel", s.light_level);
    close_block(w);
}

void write_sidedef_block(TextWriter& w, const MapContext& map, int64_t index,
                         const unsigned char* record) {
    // The engine targets write only the sidedefs that lines use, numbered without gaps.
    if (!map.side_numbers.empty()) {
        const auto i = static_cast<std::size_t>(index);
        if (i >= map.side_numbers.size() || map.side_numbers[i] == kSidedefLeftOut)
            return;
        index = map.side_numbers[i];
    }
    const Sidedef s = decode_sidedef(record);
    open_block(w, "sidedef", index);
    // "-" and other one-character names mean no texture.
    if (s.upper_texture.size() > 1)
        string_field(w, "texturetop", s.upper_texture);
    if (s.middle_texture.size() > 1)
        string_field(w, "texturemiddle", s.middle_texture);
    if (s.lower_texture.size() > 1)
        string_field(w, "texturebottom", s.lower_texture);
    if (s.x_offset != 0)
        int_field(w, "offsetx", s.x_offset);
    if (s.y_offset != 0)
        int_field(w, "offsety", s.y_offset);
    int_field(w, "sector", s.sector);
    close_block(w);
}
