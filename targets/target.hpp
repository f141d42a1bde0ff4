// What a conversion writes: the text mapquill has always written; keys that say what the
// engine makes of the binary map (-engine); or Doom-format maps in the ZDoom namespace with
// every special translated as the engine translates it for a game (-translate GAME). Tables
// hold one column per target.
#pragma once

#include "map/map_scan.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class Target { Default, Engine, Translated };
inline constexpr std::size_t kTargetCount = 3;

// The game the engine loads the map for, whose tables the engine targets follow; Chex Quest
// and Freedoom are Doom.
enum class Game { Doom, Heretic, Strife };
inline constexpr std::size_t kGameCount = 3;

// What a run writes, as the command line chose it.
struct TargetChoice {
    Target target = Target::Default;
    Game game = Game::Doom;  // for the engine targets
    bool game_given = false; // named by -game
};

// What each game's loading does beyond its tables, so that adding a game is adding its tables
// and a row here.
struct GameRules {
    std::string_view name; // as the command line names it
    // Boom's generalized line types, and the Doom table under the game's own rows.
    bool generalized_lines;
    bool doom_rows;
    // Doom-format maps: Strife's thing-option bits and line flags, and the LASERB01 row offsets.
    bool strife_options;
    bool laserb01;
    // Doom's line flags above 0x0400: the 0x0800 mask rule, MBF21's 0x1000 and 0x2000.
    bool boom_line_bits;
    // A FraggleScript map's lines 270 and 272 trade places (types the game's table has).
    bool fragglescript_swap;
};
inline constexpr std::array<GameRules, kGameCount> kGameRules = {{
    {"doom", true, true, false, false, true, true},
    {"heretic", true, true, false, false, false, true},
    {"strife", false, false, true, true, false, false},
}};
inline const GameRules& game_rules(Game game) {
    return kGameRules[static_cast<std::size_t>(game)];
}

inline constexpr std::size_t column(Target target) {
    return static_cast<std::size_t>(target);
}

// What each target does beyond its table columns, so that a target is a row here and its
// columns in the writers' tables.
struct TargetRules {
    // The maps read as the engine loads them: a first read of each map, side numbers fixed,
    // text maps copied, marker data kept, notes.
    bool as_engine_loads;
    MapWalk walk;
    // Doom-format lines, sectors and things translated for the game, in this namespace.
    bool translates_doom_maps;
    std::string_view doom_namespace;
    // Strings written so that a reader taking the longest quoted string reads each back whole.
    bool strings_read_back_whole;
    // Hexen-format maps need no translation: they are written as this target writes them.
    Target hexen_maps_as;
};
inline constexpr std::array<TargetRules, kTargetCount> kTargetRules = {{
    {false, MapWalk::Standard, false, "ZDoomTranslated", false, Target::Default},
    {true, MapWalk::AsEngineLoads, false, "ZDoomTranslated", true, Target::Engine},
    {true, MapWalk::AsEngineLoads, true, "ZDoom", true, Target::Engine},
}};
inline const TargetRules& rules_of(Target target) {
    return kTargetRules[column(target)];
}
