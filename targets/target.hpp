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

// The game whose translation tables -translate follows; Chex Quest and Freedoom are Doom.
enum class Game { Doom, Heretic };

// What a run writes, as the command line chose it.
struct TargetChoice {
    Target target = Target::Default;
    Game game = Game::Doom; // for the translated target
};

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
