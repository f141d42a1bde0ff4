// Walks one map's lumps in the standard order and writes its TEXTMAP text.
#pragma once

#include "udmf/map_records.hpp"
#include "udmf/target.hpp"
#include "wad/console.hpp"
#include "wad/directory.hpp"
#include "wad/output_file.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

// The map lumps whose data the driver copies unchanged after the TEXTMAP.
struct CarriedLumps {
    std::optional<LumpEntry> behavior_entry;
    std::optional<LumpEntry> script_entry; // its name is kept as found, e.g. SCRIPTS
    // Where the walk met a lump out of the standard order, and the name expected there.
    std::optional<LumpEntry> stopped_at;
    std::string_view expected;
};

// The cursor stands just after the map's marker. Writes the TEXTMAP text at the output's
// position, adds the lumps consumed to entries_done, and leaves the cursor on the first
// entry not consumed.
CarriedLumps convert_map(OutputFile& out, DirectoryCursor& cursor, int32_t& entries_done,
                         TargetChoice choice, Console& console);

// SEGS, SSECTORS, NODES, REJECT and BLOCKMAP: dropped, since UDMF tools build their own nodes.
bool is_node_lump(std::string_view name);
