// What the engine makes of a Doom-format line, sector or thing when it loads the binary map
// for a game: the ZDoom-namespace special, arguments, activation and flags.
#pragma once

#include "targets/block_records.hpp"
#include "targets/line_tables.hpp"
#include "targets/target.hpp"
#include "targets/zdoom_actions.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The special that both translucency rules turn on.
inline constexpr uint8_t kTranslucentLine = TranslucentLine;

// flags: the line's flags word as stored.
TranslatedLine translate_doom_line(Game game, uint16_t type, int16_t tag, uint16_t flags);
// Whether the game's tables have an entry for a type other than 0: a plain row or Boom's
// generalized ranges.
bool has_line_entry(Game game, uint16_t type);
// The flags word with the bits the game's table ignores taken out: the Doom game ignores
// every bit above 0x01FF of a line with 0x0800 set, the Heretic game knows no bit above
// 0x0400; Strife's bits all count, each for itself.
inline uint16_t translated_line_flags(Game game, uint16_t flags) {
    if (game == Game::Heretic)
        return flags & 0x07FF;
    if (game == Game::Strife)
        return flags;
    return flags & 0x0800 ? flags & 0x01FF : flags;
}
inline constexpr uint16_t kSecretBit = 0x0020;

// The engine's 32-bit sector special, and the value of the signed 16-bit "special" key that
// comes closest to it: exact for every value that the key can hold.
int64_t translate_doom_sector(Game game, int16_t raw);
// The same by the base tables that the Doom and Heretic text-map namespaces load whatever the
// game: Doom's without the types 15 and 17-24, Heretic's without Boom's bits and type 17.
int64_t translate_base_sector(Game game, int16_t raw);
int16_t sector_special_key(int64_t translated);

// MBF21's alternative damage without its kill-monsters bit cannot ride on bit 15 of the
// signed key, which brings that bit back; for its two death kinds the damage keys say it.
struct SectorKeys {
    int16_t special;
    const SectorDamage* damage = nullptr; // none: the special alone sets everything up
};
SectorKeys translated_sector_keys(int64_t translated);

// What no key can say: monsters killed in the binary map only (0x10000 without 0x8000), or an
// MBF21 exit, which keeps bit 15 and so kills monsters in the conversion too.
inline constexpr int64_t kSectorAltDamage = 0x8000, kSectorKillMonsters = 0x10000;
inline bool kills_monsters_only_in_binary(int64_t translated) {
    return (translated & kSectorKillMonsters) && !(translated & kSectorAltDamage);
}
inline bool exit_kills_monsters_when_converted(int64_t translated) {
    return (translated & kSectorAltDamage) && !(translated & kSectorKillMonsters) &&
           (translated & 0x0300) >= 0x0200;
}

// A FraggleScript map's lines 270 and 272 trade translations.
inline uint16_t fragglescript_type(uint16_t type) {
    return type == 270 ? 272 : type == 272 ? 270 : type;
}

// A teleport special whose destination argument is 0: in a map with a destination in an
// untagged sector, the engine aims it at id 1 through arg0.
struct TeleportAim {
    int64_t special;
    std::size_t tag_arg;
};
inline constexpr TeleportAim kTeleportAims[] = {
    {Teleport, 1}, {Teleport_NoFog, 2}, {Teleport_ZombieChanger, 1}};
inline bool is_tag0_teleport(const TranslatedLine& t) {
    for (const TeleportAim& aim : kTeleportAims)
        if (t.special == aim.special && t.args[aim.tag_arg] == 0)
            return true;
    return false;
}

// Editor numbers of the teleport destinations: TeleportDest, TeleportDest2, TeleportDest3.
bool is_teleport_destination(int16_t type);
