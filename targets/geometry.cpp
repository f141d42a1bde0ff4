#include "targets/blocks.hpp"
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

// Which side texture names each target writes. The default leaves out "-" and every other
// one-character name; to both of the engine's loaders only exactly "-" means no texture, and
// any other name, the empty one too, is looked up.
enum class SideNames : uint8_t { LongerThanOne, AllButDash };
constexpr std::array<SideNames, kTargetCount> kSideNames = {
    SideNames::LongerThanOne, SideNames::AllButDash, SideNames::AllButDash};

// The engine's default texture, which an empty name gives the binary map; where the text loader
// reads the part as something else, an empty name would give nothing.
constexpr unsigned char kNoFlat[kNameSize] = {'-', 'N', 'O', 'F', 'L', 'A', 'T', '-'};

void set_texture(std::optional<TextureName>& key, const TextureName& name, SideNames names,
                 bool read_otherwise) {
    const bool written = names == SideNames::LongerThanOne
                             ? name.size > 1
                             : !(name.size == 1 && name.text[0] == '-');
    if (!written)
        key.reset();
    else if (name.size == 0 && read_otherwise)
        key = texture_name(kNoFlat);
    else
        key = name;
}

void set_offset(std::optional<int64_t>& key, int16_t offset) {
    if (offset != 0)
        key = offset;
    else
        key.reset();
}

} // namespace

void make_vertex_block(const MapContext&, int64_t index, const unsigned char* record,
                       VertexBlock& block) {
    const Vertex v = decode_vertex(record);
    block = {index, v.x, v.y, {}};
}

void make_sector_block(const MapContext& map, int64_t index, const unsigned char* record,
                       SectorBlock& block) {
    const Sector s = decode_sector(record);
    const SectorRule& rule = kSectorRules[column(map.target)];
    const bool hexen = map.format == MapFormat::Hexen;
    const SectorKeys keys = sector_keys(rule, map.game, s.special);
    block.index = index;
    block.floor_height = s.floor_height;
    block.ceiling_height = s.ceiling_height;
    block.floor_texture = s.floor_texture;
    block.ceiling_texture = s.ceiling_texture;
    block.special_key = rule.special_key[hexen];
    block.special = keys.special;
    block.damage = keys.damage;
    block.id = s.tag;
    block.drop_actors = rule.drop_actors == DropActors::WhenTagged ? s.tag != 0 : !hexen;
    block.light_level = s.light_level;
    block.kept = {};
}

bool make_side_block(const MapContext& map, int64_t index, const unsigned char* record,
                     SideBlock& block) {
    const auto stored = static_cast<std::size_t>(index);
    // The engine targets write only the sidedefs that lines use, numbered without gaps.
    if (!map.side_numbers.empty()) {
        if (stored >= map.side_numbers.size() || map.side_numbers[stored] == kSidedefLeftOut)
            return false;
        index = map.side_numbers[stored];
    }
    const uint8_t otherwise =
        stored < map.parts_read_otherwise.size() ? map.parts_read_otherwise[stored] : 0;
    const SideNames names = kSideNames[column(map.target)];
    const Sidedef s = decode_sidedef(record);
    block.index = index;
    set_texture(block.top, s.upper_texture, names, otherwise & kTopPart);
    set_texture(block.middle, s.middle_texture, names, otherwise & kMiddlePart);
    set_texture(block.bottom, s.lower_texture, names, otherwise & kBottomPart);
    set_offset(block.offset_x, s.x_offset);
    // The binary loader lowers a LASERB01 sidedef by 102 rows at each use, the first included.
    const bool laser = stored < map.laser_uses.size() && map.laser_uses[stored] > 0;
    set_offset(block.offset_y, laser ? laser_row_offset(s.y_offset, 0) : s.y_offset);
    block.sector = s.sector;
    block.kept = {};
    return true;
}
