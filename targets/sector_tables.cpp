/*
 * Holds, as compile-time data, what the sector types of Doom-format maps turn into for each game,
 * and hands out the table a caller asks for. Each SectorTable row pairs an array of values with an
 * array of keep flags of the same length, both indexed by the type bits of a sector's special. The
 * rows only view these arrays through spans, and everything has static storage, so the references
 * returned last for the whole program.
 */
#include "targets/sector_tables.hpp"

#include <array>

namespace {

constexpr uint16_t kDoomSectorValues[] = {0,  65, 66, 67, 68, 69, 0,  71, 72, 1024, 74, 75, 76,
                                          77, 78, 79, 80, 81, 82, 83, 84, 1,  2,    3,  4};
// Type 9 has the value 1024 but a false flag, so Boom bits replace it: in 0x29 the type is 9, and
// the bit 0x20 moves up to 0x100, which then stands alone.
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
    // All five types changed here have a true flag in kDoomSectorKept, so the Strife row can share
    // that array.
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

// Doom's row comes first and Heretic's second, as base_sector_table expects. Heretic's mask of
// 0x0000 lets no Boom bit through.
constexpr std::array<SectorTable, 2> kBaseSectorTables = {{
    {0x001F, 0x3FE0, kDoomBaseValues, kDoomBaseKept},
    {0x003F, 0x0000, kHereticBaseValues, kHereticSectorKept},
}};

} // namespace

const SectorTable& sector_table(Game game) {
    // The value of Game is the index, so the rows must stay in that enum's order.
    return kSectorTables[static_cast<std::size_t>(game)];
}

const SectorTable& base_sector_table(Game game) {
    // The comparison itself is the index: false picks row 0, for Strife as well as Doom, and true
    // picks row 1.
    return kBaseSectorTables[game == Game::Heretic];
}
