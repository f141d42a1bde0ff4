/*
 * Decides what follows a map marker by reading directory entries ahead through a cursor and then
 * putting the cursor back. Both readers save the index first and restore it on the way out, so
 * they can be called in either order on the same marker. The name tests beside them work on text
 * alone and touch no cursor.
 */
#include "map/map_scan.hpp"

#include "wad/names.hpp"

#include <array>

namespace {

// The lumps the engine's map opener can do without: the node lumps and those after SECTORS.
constexpr std::array<bool, kMapLumpCount> kOptionalToEngine = {
    false, false, false, false, true, true, true, false, true, true, true, true};

} // namespace

MarkerOpens what_marker_opens(DirectoryCursor& cursor) {
    LumpEntry next;
    const int64_t at = cursor.index;
    MarkerOpens opens = MarkerOpens::Nothing;
    if (read_entry(cursor, next)) {
        const std::string_view name = name_text(next.name);
        opens = name == "TEXTMAP"                             ? MarkerOpens::TextMap
                : name_contains(name, kMapLumpOrder[kThings]) ? MarkerOpens::BinaryMap
                                                              : MarkerOpens::Nothing;
    }
    cursor.index = at;
    return opens;
}

bool passes_marker_test(std::string_view name) {
    if (name.size() >= 3 && name[0] == 'E' && name[1] >= '1' && name[1] <= '9' && name[2] == 'M')
        return true;
    return name.starts_with("MAP") && !name_contains(name, "MAPINFO");
}

MapScan scan_map(DirectoryCursor& cursor, MapWalk walk) {
    const int64_t start = cursor.index;
    MapScan scan;
    scan.end = start;
    LumpEntry entry;
    bool have = read_entry(cursor, entry);
    // An entry stays in hand until some slot takes it: a missing optional slot moves k on but not
    // the cursor, so the same entry is tried against the next name.
    for (std::size_t k = 0; k < kMapLumpCount && have; ++k) {
        if (name_contains(name_text(entry.name), kMapLumpOrder[k])) {
            scan.taken.push_back(entry);
            scan.lumps[k] = entry;
            scan.end = cursor.index;
            scan.stopped_at.reset();
            have = read_entry(cursor, entry);
            continue;
        }
        const bool optional = walk == MapWalk::AsEngineLoads && kOptionalToEngine[k];
        // While one entry is passed over, the first optional name it missed is kept as expected; a
        // required name that it misses replaces that.
        if (!scan.stopped_at || !optional) {
            scan.stopped_at = entry;
            scan.expected = kMapLumpOrder[k];
        }
        // SCRIPTS belong to a map only right after its BEHAVIOR.
        if (!optional || k == kBehavior)
            break;
    }
    cursor.index = start;
    return scan;
}

bool is_node_lump(std::string_view name) {
    return name_contains(name, "SSECTORS") || name_contains(name, "SEGS") ||
           name_contains(name, "REJECT") || name_contains(name, "BLOCKMAP") ||
           name_contains(name, "NODES");
}
