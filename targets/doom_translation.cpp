/*
 * Turns the numbers of Doom-format lines and sectors into ZDoom specials by looking them up in the
 * tables of the game. A line tries the plain rows first and Boom's generalized ranges second, if
 * the game has them. Sector values are worked out in 32 bits, and translated_sector_keys then fits
 * them to a signed 16-bit key, with damage keys where that key falls short.
 */
#include "targets/doom_translation.hpp"

#include "targets/sector_tables.hpp"

#include <array>
#include <span>

namespace {

int64_t translate_sector(const SectorTable& rule, int16_t raw) {
    const auto r = static_cast<uint16_t>(raw);
    const int64_t type = r & rule.type_mask;
    // Boom's bits move up three places: 0x0020, where the mask lets it through, becomes 0x0100.
    const int64_t high = int64_t(r & rule.boom_mask) << 3;
    if (r & 0x8000) // negative: the engine skips the lookup
        return int64_t(int32_t(0xFFFF0000u | uint32_t(type | high)));
    if (type >= int64_t(rule.values.size()))
        return type | high;
    if (rule.boom_bits_kept[type])
        return rule.values[type] | high;
    // For a type whose Boom bits are not kept together with its value, any such bit replaces the
    // table value altogether.
    return high == 0 ? rule.values[type] : high;
}

} // namespace

TranslatedLine translate_doom_line(Game game, uint16_t type, int16_t tag, uint16_t flags) {
    TranslatedLine line;
    if (type == 0) {
        line.args[0] = tag; // the engine keeps the tag there
        return line;
    }
    if (const LineRow* row = find_line_row(game, type)) {
        line.special = row->special;
        for (std::size_t i = 0; i < 5; ++i)
            line.args[i] = row->args[i] == kTag ? tag : row->args[i];
        line.activation = row->activation;
        line.repeat = row->repeat;
        line.monster = row->monster;
        // Monsters may not open secret doors.
        if ((translated_line_flags(game, flags) & kSecretBit) && line.activation == kUse)
            line.monster = false;
        return line;
    }
    line.args[0] = tag; // before the range's stores, which may clear it again
    if (game_rules(game).generalized_lines && translate_generalized(type, line))
        return line;
    // A fresh result, because line already holds the tag in args[0].
    return TranslatedLine{}; // a number no table knows: no special, no arguments
}

int64_t translate_doom_sector(Game game, int16_t raw) {
    return translate_sector(sector_table(game), raw);
}

int64_t translate_base_sector(Game game, int16_t raw) {
    return translate_sector(base_sector_table(game), raw);
}

bool has_line_entry(Game game, uint16_t type) {
    TranslatedLine ignored;
    return find_line_row(game, type) != nullptr ||
           (game_rules(game).generalized_lines && translate_generalized(type, ignored));
}

int16_t sector_special_key(int64_t translated) {
    return static_cast<int16_t>(static_cast<uint16_t>(translated & 0xFFFF));
}

namespace {

// MBF21's instant death, by the two kind bits 0x0000 and 0x0100 under 0x8000.
constexpr SectorDamage kInstantDeath[] = {{999999, 1, 0, "InstantDeath"},
                                          {1000000, 1, 256, "InstantDeath"}};

} // namespace

SectorKeys translated_sector_keys(int64_t translated) {
    // With 0x0200 clear, bit 0x0100 alone picks the row: 0x8100 gives the key 0x0100 and the
    // second row. Bit 15 is taken out of the key, as the damage keys now stand for it.
    if ((translated & kSectorAltDamage) && !(translated & kSectorKillMonsters) &&
        (translated & 0x0300) < 0x0200)
        return {static_cast<int16_t>(translated & 0x7FFF), &kInstantDeath[(translated >> 8) & 1]};
    return {sector_special_key(translated)};
}

bool is_teleport_destination(int16_t type) {
    return type == 14 || type == 9044 || type == 9043;
}
