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

// The ids that translucency specials name, with what they make of the lines carrying them.
void find_translucent_ids(const OutputFile& out, InputFile& in, const LumpEntry& linedefs,
                          MapContext& map);
// The teleport destinations that stand in untagged sectors, for a Doom-format map.
void find_untagged_destinations(const OutputFile& out, InputFile& in, const MapLumps& lumps,
                                MapContext& map);
