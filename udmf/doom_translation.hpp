// What the engine makes of a Doom-format line, sector or thing when it loads the binary map
// for a game: the ZDoom-namespace special, arguments, activation and flags.
#pragma once

#include "udmf/target.hpp"

#include <cstdint>

// The ZDoom special that both translucency rules turn on: TranslucentLine.
inline constexpr uint8_t kTranslucentLine = 208;

enum Activation : uint8_t {
    kNoActivation,
    kCross,         // playercross
    kUse,           // playeruse
    kMonsterCross,  // monstercross
    kImpactMissile, // impact and missilecross
    kAnyCross,      // anycross
    kImpact,        // impact alone
};

struct TranslatedLine {
    int64_t special = 0;
    int64_t args[5] = {};
    Activation activation = kNoActivation;
    bool repeat = false;
    bool monster = false;
};

// Whether the type translates to TranslucentLine, in both games: a quick test for the lines
// that name others by id.
bool is_translucency_type(uint16_t type);

// flags: the line's flags word as stored.
TranslatedLine translate_doom_line(Game game, uint16_t type, int16_t tag, uint16_t flags);
// The flags word with the bits the game's table ignores taken out: the Doom game ignores
// every bit above 0x01FF of a line with 0x0800 set, the Heretic game knows no bit above
// 0x0400.
inline uint16_t translated_line_flags(Game game, uint16_t flags) {
    if (game == Game::Heretic)
        return flags & 0x07FF;
    return flags & 0x0800 ? flags & 0x01FF : flags;
}
inline constexpr uint16_t kPassThroughBit = 0x0200;
inline constexpr uint16_t kSecretBit = 0x0020;

// The engine's 32-bit sector special, and the value of the signed 16-bit "special" key that
// comes closest to it: exact for every value that the key can hold.
int64_t translate_doom_sector(Game game, int16_t raw);
int16_t sector_special_key(int64_t translated);

// Editor numbers of the teleport destinations: TeleportDest, TeleportDest2, TeleportDest3.
bool is_teleport_destination(int16_t type);
