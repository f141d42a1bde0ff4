// Which lumps after a marker belong to its map, in either of the two walks a map can be read by.
#pragma once

#include "map/map_lumps.hpp"
#include "wad/directory.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The standard order to the letter, up to the first lump out of it; or as the engine's map
// opener takes them, passing over the node lumps and those after SECTORS where they are missing.
enum class MapWalk : uint8_t { Standard, AsEngineLoads };

// The lumps a map's walk takes, in directory order.
struct MapScan {
    std::vector<LumpEntry> taken;
    MapLumps lumps;
    int64_t end = 0; // the cursor after the last lump taken
    // Where the walk met a lump out of the order, and the name expected there.
    std::optional<LumpEntry> stopped_at;
    std::string_view expected;
};

// The cursor stands just after the marker, and is left where it was.
MapScan scan_map(DirectoryCursor& cursor, MapWalk walk);

// What the entry after a marker opens, for the engine: a binary map when its name contains
// THINGS, as the map's walk tests, a text map when it is TEXTMAP, else no map at all. The cursor
// stands just after the marker, and is left where it was.
enum class MarkerOpens { Nothing, BinaryMap, TextMap };
MarkerOpens what_marker_opens(DirectoryCursor& cursor);

// A name that opens a map: ExMy with x a digit, or MAP followed by anything but INFO.
bool passes_marker_test(std::string_view name);

// SEGS, SSECTORS, NODES, REJECT and BLOCKMAP: dropped, since UDMF tools build their own nodes.
bool is_node_lump(std::string_view name);
