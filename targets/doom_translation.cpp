#include "targets/doom_translation.hpp"

#include <array>
#include <span>

namespace {

// Sector specials: the game's type bits, looked up; Boom's flag bits moved up by 3.
struct SectorTable {
    uint16_t type_mask;
    uint16_t boom_mask;
    std::span<const uint16_t> values;     // by type; a type past the end keeps its number
    std::span<const bool> boom_bits_kept; // false: the Boom bits replace the value
};

constexpr uint16_t kDoomSectorValues[] = {0,  65, 66, 67, 68, 69, 0,  71, 72, 1024, 74, 75, 76,
                                          77, 78, 79, 80, 81, 82, 83, 84, 1,  2,    3,  4};
constexpr bool kDoomSectorKept[] = {false, true, true, true, true, true, false, true, true,
                                    false, true, true, true, true, true, true,  true, true,
                                    true,  true, true, true, true, true, true};
constexpr uint16_t kHereticSectorValues[] = {
    0,   65,  66,  67,  84,  82,  0,   85,  72,  1024, 74,  75,  76,  77,  78,  79,  83,  81,
    82,  83,  225, 226, 227, 228, 229, 230, 231, 232,  233, 234, 235, 236, 237, 238, 239, 240,
    241, 242, 243, 244, 40,  41,  42,  43,  44,  45,   46,  47,  48,  49,  50,  51};
constexpr bool kHereticSectorKept[] = {
    false, true, true, true, true, true, false, true, true, false, true, true, true,
    true,  true, true, true, true, true, true,  true, true, true,  true, true, true,
    true,  true, true, true, true, true, true,  true, true, true,  true, true, true,
    true,  true, true, true, true, true, true,  true, true, true,  true, true, true};

// Strife's differs from Doom's in five types, and its bits 0x1000 and 0x2000 mean nothing.
constexpr std::array<uint16_t, std::size(kDoomSectorValues)> kStrifeSectorValues = [] {
    std::array<uint16_t, std::size(kDoomSectorValues)> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = kDoomSectorValues[i];
    values[4] = 104;  // sLight_Strobe_Hurt
    values[5] = 105;  // sDamage_Hellslime
    values[15] = 115; // Damage_InstantDeath
    values[16] = 116; // sDamage_SuperHellslime
    values[18] = 118; // Scroll_StrifeCurrent
    return values;
}();

// By Game.
constexpr std::array<SectorTable, kGameCount> kSectorTables = {{
    {0x001F, 0x3FE0, kDoomSectorValues, kDoomSectorKept},
    {0x003F, 0x0FC0, kHereticSectorValues, kHereticSectorKept},
    {0x001F, 0x0FE0, kStrifeSectorValues, kDoomSectorKept},
}};

// The base tables: Doom's types 15 and 17-24 become 0 with Boom's bits kept; Heretic's take no
// Boom bits, and its type 17 becomes 0.
constexpr std::array<uint16_t, 25> kDoomBaseValues = [] {
    std::array<uint16_t, 25> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = i == 15 || (i >= 17 && i <= 24) ? 0 : kDoomSectorValues[i];
    return values;
}();
constexpr std::array<bool, 25> kDoomBaseKept = [] {
    std::array<bool, 25> kept{};
    for (std::size_t i = 0; i < kept.size(); ++i)
        kept[i] = i == 15 || (i >= 17 && i <= 24) || kDoomSectorKept[i];
    return kept;
}();
constexpr std::array<uint16_t, std::size(kHereticSectorValues)> kHereticBaseValues = [] {
    std::array<uint16_t, std::size(kHereticSectorValues)> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = i == 17 ? 0 : kHereticSectorValues[i];
    return values;
}();

constexpr std::array<SectorTable, 2> kBaseSectorTables = {{
    {0x001F, 0x3FE0, kDoomBaseValues, kDoomBaseKept},
    {0x003F, 0x0000, kHereticBaseValues, kHereticSectorKept},
}};

int64_t translate_sector(const SectorTable& rule, int16_t raw) {
    const auto r = static_cast<uint16_t>(raw);
    const int64_t type = r & rule.type_mask;
    const int64_t high = int64_t(r & rule.boom_mask) << 3;
    if (r & 0x8000) // negative: the engine skips the lookup
        return int64_t(int32_t(0xFFFF0000u | uint32_t(type | high)));
    if (type >= int64_t(rule.values.size()))
        return type | high;
    if (rule.boom_bits_kept[type])
        return rule.values[type] | high;
    return high == 0 ? rule.values[type] : high;
}

} // namespace

TranslatedLine translate_doom_line(Game game, uint16_t type, int16_t tag, uint16_t flags) {
    TranslatedLine line;
    if (type == 0) {
        line.args[0] = tag; // the engine keeps the tag there
        return line;
    }
    if (const LineRow* row = find_line_row(game, type)) {
        line.special = row->special;
        for (std::size_t i = 0; i < 5; ++i)
            line.args[i] = row->args[i] == kTag ? tag : row->args[i];
        line.activation = row->activation;
        line.repeat = row->repeat;
        line.monster = row->monster;
        // Monsters may not open secret doors.
        if ((translated_line_flags(game, flags) & kSecretBit) && line.activation == kUse)
            line.monster = false;
        return line;
    }
    line.args[0] = tag; // before the range's stores, which may clear it again
    if (game_rules(game).generalized_lines && translate_generalized(type, line))
        return line;
    return TranslatedLine{}; // a number no table knows: no special, no arguments
}

int64_t translate_doom_sector(Game game, int16_t raw) {
    return translate_sector(kSectorTables[static_cast<std::size_t>(game)], raw);
}

int64_t translate_base_sector(Game game, int16_t raw) {
    return translate_sector(kBaseSectorTables[game == Game::Heretic], raw);
}

bool has_line_entry(Game game, uint16_t type) {
    TranslatedLine ignored;
    return find_line_row(game, type) != nullptr ||
           (game_rules(game).generalized_lines && translate_generalized(type, ignored));
}

int16_t sector_special_key(int64_t translated) {
    return static_cast<int16_t>(static_cast<uint16_t>(translated & 0xFFFF));
}

namespace {

// MBF21's instant death, by the two kind bits 0x0000 and 0x0100 under 0x8000.
constexpr SectorDamage kInstantDeath[] = {{999999, 1, 0, "InstantDeath"},
                                          {1000000, 1, 256, "InstantDeath"}};

} // namespace

SectorKeys translated_sector_keys(int64_t translated) {
    if ((translated & kSectorAltDamage) && !(translated & kSectorKillMonsters) &&
        (translated & 0x0300) < 0x0200)
        return {static_cast<int16_t>(translated & 0x7FFF), &kInstantDeath[(translated >> 8) & 1]};
    return {sector_special_key(translated)};
}

bool is_teleport_destination(int16_t type) {
    return type == 14 || type == 9044 || type == 9043;
}
