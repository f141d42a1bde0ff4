// Walks one map's lumps and writes its TEXTMAP text.
#pragma once

#include "map/binary_nodes.hpp"
#include "map/map_records.hpp"
#include "nodes/gl_nodes.hpp"
#include "targets/first_read.hpp"
#include "targets/map_context.hpp"
#include "targets/target.hpp"
#include "udmf/text_writer.hpp"
#include "wad/console.hpp"
#include "wad/directory.hpp"
#include "wad/output_file.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The map lumps whose data the driver copies unchanged after the TEXTMAP.
struct CarriedLumps {
    std::optional<LumpEntry> behavior_entry;
    std::optional<LumpEntry> script_entry; // its name is kept as found, e.g. SCRIPTS
    // Where the walk met a lump out of the standard order, and the name expected there.
    std::optional<LumpEntry> stopped_at;
    std::string_view expected;
    // What the output cannot say of the map, for the engine targets.
    std::vector<std::string> notes;
    // The lumps the walk took, for the engine targets' node lumps.
    MapLumps lumps;
    MapFormat format = MapFormat::Doom;
};

// What a binary map's node lumps are made from: its lines and tree as read, and the GL nodes
// built of them. Made from the input alone, so that another thread can make it ahead.
struct NodeWork {
    MapGeometry map;
    MapNodes nodes; // its tree dropped once built
    GlNodes gl;
    std::string blockmap; // as stored, when the engine reads it with the tree; else empty
    int64_t reject = 0;   // how many bytes of REJECT are kept
};
NodeWork make_node_work(InputFile& in, const MapLumps& lumps, MapFormat format);

// The engine targets: after the TEXTMAP, the binary map's own tree as GL nodes (ZNODES), its
// BLOCKMAP and its REJECT, each where the engine reads it for the binary map.
void write_node_lumps(OutputFile& out, InputFile& in, OutputDirectory& directory,
                      CarriedLumps& carried, const NodeWork& work, Console& console);

// The cursor stands just after the map's marker. Writes the TEXTMAP text with w, reading no
// further records once *write_error (when given) is set; adds the lumps consumed to entries_done,
// and leaves the cursor on the first entry not consumed. The default target takes the lumps in the
// standard order up to the first one out of it; the engine targets pass over missing node lumps as
// the engine does.
CarriedLumps convert_map(TextWriter& w, const int* write_error, DirectoryCursor& cursor,
                         const LumpEntry& marker, int32_t& entries_done, TargetChoice choice,
                         const WadLookups& wad, Console& console);

// One record's block, as the map's target makes it and the writer formats it.
using RecordWriter = void (*)(TextWriter& w, const MapContext& map, int64_t index,
                              const unsigned char* record);
extern const RecordWriter write_vertex_record, write_sector_record, write_sidedef_record,
    write_linedef_record, write_thing_record;
