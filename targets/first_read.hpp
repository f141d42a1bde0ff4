// What a first read of a map finds before any of its blocks is written: what one record
// does to others elsewhere in the map, and what the output cannot say of it.
#pragma once

#include "map/map_lumps.hpp"
#include "targets/map_context.hpp"
#include "wad/console.hpp"
#include "wad/directory.hpp"
#include "wad/input_file.hpp"

#include <optional>
#include <string>
#include <unordered_set>

// What the engine looks up in the whole WAD while it loads a map.
struct WadLookups {
    std::optional<LumpEntry> fsglobal; // the last FSGLOBAL lump: FraggleScript for every map
    // Names whose last lump holds 64 KiB: translucency maps, to a translucency line.
    std::unordered_set<std::string> translucency_maps;
    // Why the input looks like the Strife game's, for a hint; empty when it does not.
    std::string strife_hint;
};
// Reads the whole directory; the cursor stays where it was.
WadLookups find_wad_lookups(DirectoryCursor& cursor);

// For the engine targets: the ids that translucency specials name, the sidedefs that lines use,
// the lines that lose their two-sided bit, the teleport destinations in untagged sectors, and
// the notes on what the namespace cannot say. Warns about side numbers no sidedef has.
void read_map_first(InputFile& in, const MapLumps& lumps, const LumpEntry& marker,
                    const WadLookups& wad, Console& console, MapContext& map);
