// The engine's tables for Doom-format lines, shared by the translation's files: the plain rows
// of each game, and Boom's generalized ranges.
#pragma once

#include "targets/doom_translation.hpp"

#include <cstdint>

// An argument that takes the line's tag.
inline constexpr int16_t kTag = -1;

struct LineRow {
    uint16_t type;
    ZDoomSpecial special;
    Activation activation;
    bool repeat;
    bool monster;
    int16_t args[5];
};

// The game's row for a plain type (below 1027), or null: the Heretic table falls back on the
// Doom one where it has no row of its own.
const LineRow* find_line_row(Game game, uint16_t type);

// Boom's generalized types, 0x2F80-0x7FFF: false for any other type.
bool translate_generalized(uint16_t type, TranslatedLine& line);
