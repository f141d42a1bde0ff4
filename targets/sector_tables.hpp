// The engine's sector tables for Doom-format maps, per game, as data: the code that applies
// them (doom_translation) comes above this.
#pragma once

#include "targets/target.hpp"

#include <cstdint>
#include <span>

// Sector specials: the game's type bits, looked up; Boom's flag bits moved up by 3.
struct SectorTable {
    uint16_t type_mask;
    uint16_t boom_mask;
    std::span<const uint16_t> values;     // by type; a type past the end keeps its number
    std::span<const bool> boom_bits_kept; // false: the Boom bits replace the value
};

// The game's table, and the base table that the Doom and Heretic text-map namespaces load
// whatever the game.
const SectorTable& sector_table(Game game);
const SectorTable& base_sector_table(Game game);
