// What a conversion writes: the text mapquill has always written; keys that say what the
// engine makes of the binary map (-engine); or Doom-format maps in the ZDoom namespace with
// every special translated as the engine translates it for a game (-translate GAME). Tables
// hold one column per target.
#pragma once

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

// A flag bit and the key each target writes for it (empty: none).
struct TargetFlag {
    uint16_t bit;
    std::array<std::string_view, kTargetCount> key;
};
