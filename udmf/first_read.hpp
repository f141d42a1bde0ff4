// What a first read of a map finds before any of its blocks is written: what one record
// does to others elsewhere in the map.
#pragma once

#include "udmf/map_context.hpp"
#include "wad/input_file.hpp"
#include "wad/output_file.hpp"
#include "wad/records.hpp"

// The map's lumps that the walk will convert; null where the walk stops before one.
struct MapLumps {
    const LumpEntry* things = nullptr;
    const LumpEntry* linedefs = nullptr;
    const LumpEntry* sidedefs = nullptr;
    const LumpEntry* vertexes = nullptr;
    const LumpEntry* sectors = nullptr;
};

// The ids that translucency specials name, with what they make of the lines carrying them;
// and for the translated target, the teleport destinations that stand in untagged sectors.
void read_map_first(const OutputFile& out, InputFile& in, const MapLumps& lumps, MapContext& map);
