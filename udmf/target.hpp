// What a conversion writes: the text mapquill has always written, or keys that say what the
// engine makes of the binary map (-engine). Tables hold one column per target.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class Target { Default, Engine };
inline constexpr std::size_t kTargetCount = 2;

inline constexpr std::size_t column(Target target) {
    return static_cast<std::size_t>(target);
}

// A flag bit and the key each target writes for it (empty: none).
struct TargetFlag {
    uint16_t bit;
    std::array<std::string_view, kTargetCount> key;
};
