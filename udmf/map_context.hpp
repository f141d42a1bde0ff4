// What every block writer of one map needs to know: the map's format, the target, and what a
// first read of the map found.
#pragma once

#include "udmf/map_records.hpp"
#include "udmf/target.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

// What translucency specials make of the lines that carry one id.
struct Translucency {
    int64_t alpha_hundredths = 0; // from the last special in line order that names the id
    bool additive = false;        // once any special naming the id is additive
};
using TranslucentIds = std::unordered_map<int64_t, Translucency>;

struct MapContext {
    MapFormat format = MapFormat::Doom;
    Target target = Target::Default; // Hexen-format maps are never Translated
    Game game = Game::Doom;
    TranslucentIds translucent_ids; // filled for the engine and translated targets
    // Translated target: the things that are teleport destinations in untagged sectors, by
    // index, in order; when there are any, tag-0 teleport lines aim at them.
    std::vector<int64_t> untagged_destinations;
};
