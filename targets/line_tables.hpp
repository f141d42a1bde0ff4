// The engine's tables for Doom-format lines, per game, as data: the plain rows of each game and
// Boom's generalized ranges, and the records a translated line is made of. The code that applies
// them (doom_translation) comes above this.
#pragma once

#include "targets/block_records.hpp"
#include "targets/target.hpp"
#include "targets/zdoom_actions.hpp"

#include <array>
#include <cstdint>

enum Activation : uint8_t {
    kNoActivation,
    kCross,         // playercross
    kUse,           // playeruse
    kMonsterCross,  // monstercross
    kImpactMissile, // impact and missilecross
    kAnyCross,      // anycross
    kImpact,        // impact alone
};

// The keys of a translated line's activation, by Activation.
inline constexpr std::array<std::array<BoolKey, 2>, 7> kActivationKeys = {{
    {},
    {"playercross"},
    {"playeruse"},
    {"monstercross"},
    {"impact", "missilecross"},
    {"anycross"},
    {"impact"},
}};

struct TranslatedLine {
    int64_t special = 0;
    int64_t args[5] = {};
    Activation activation = kNoActivation;
    bool repeat = false;
    bool monster = false;
};

// Whether the type translates to TranslucentLine in the game: a quick test for the lines that
// name others by id.
bool is_translucency_type(Game game, uint16_t type);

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
// Doom one where it has no row of its own; Strife's has only its own.
const LineRow* find_line_row(Game game, uint16_t type);
// The Strife game's own rows.
const LineRow* find_strife_row(uint16_t type);

// Boom's generalized types, 0x2F80-0x7FFF: false for any other type.
bool translate_generalized(uint16_t type, TranslatedLine& line);
