// What every block writer of one map needs to know: the map's format, the target, and what a
// first read of the map found.
#pragma once

#include "udmf/map_records.hpp"
#include "udmf/target.hpp"

#include <cstdint>
#include <unordered_map>

// What translucency specials make of the lines that carry one id.
struct Translucency {
    int64_t alpha_hundredths = 0; // from the last special in line order that names the id
    bool additive = false;        // once any special naming the id is additive
};
using TranslucentIds = std::unordered_map<int64_t, Translucency>;

struct MapContext {
    MapFormat format = MapFormat::Doom;
    Target target = Target::Default;
    TranslucentIds translucent_ids; // filled for the engine target only
};
