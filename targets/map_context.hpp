// What a target needs to know of a map for each of its blocks: the map's format, the target,
// and what a first read of the map found.
#pragma once

#include "map/map_records.hpp"
#include "targets/target.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// What translucency specials make of the lines that carry one id.
struct Translucency {
    uint8_t amount = 0;    // from the last special in line order that names the id
    bool additive = false; // once any special naming the id is additive
};
using TranslucentIds = std::unordered_map<int64_t, Translucency>;

inline constexpr uint32_t kSidedefLeftOut = UINT32_MAX;

inline constexpr uint8_t kTopPart = 1, kMiddlePart = 2, kBottomPart = 4;

struct MapContext {
    MapFormat format = MapFormat::Doom;
    Target target = Target::Default; // Hexen-format maps are never Translated
    Game game = Game::Doom;
    TranslucentIds translucent_ids; // filled for the engine and translated targets
    // Translated target: the things that are teleport destinations in untagged sectors, by
    // index, in order; when there are any, tag-0 teleport lines aim at them.
    std::vector<int64_t> untagged_destinations;
    // Engine targets, in a map with sidedefs: each sidedef's number in the output, or
    // kSidedefLeftOut for one no line uses. Empty: sides are written as stored.
    std::vector<uint32_t> side_numbers;
    // Engine targets, by sidedef: the parts (kTopPart, kMiddlePart, kBottomPart) whose names the
    // text loader reads as something else for a special of a line using the side, where the
    // binary loader looks them up as textures. Empty: none.
    std::vector<uint8_t> parts_read_otherwise;
    // Lines that a seg of the map uses and that have no back side: the binary loader clears
    // their two-sided bit. Empty: none.
    std::vector<bool> one_sided_in_segs;
    // Strife game: how many line sides use each sidedef whose middle texture is LASERB01, which
    // the binary loader reads once per use, 102 rows lower each time; each use is written as a
    // sidedef of its own, numbered after the first. Empty: none.
    std::vector<uint32_t> laser_uses;
    // The output number of each line side on such a sidedef, by line * 2 + (1 for the back).
    std::unordered_map<int64_t, uint32_t> laser_side_numbers;
    // Translated target: a FraggleScript map, whose lines 270 and 272 trade translations.
    bool fragglescript = false;
    // What the output cannot say of the map, one line each.
    std::vector<std::string> notes;
};
