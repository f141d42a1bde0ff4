#include "driver/map_walk.hpp"

#include "udmf/blocks.hpp"
#include "map/record_reader.hpp"
#include "wad/copy_lump.hpp"
#include "wad/names.hpp"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The lumps the engine's map opener can do without: the node lumps and those after SECTORS.
constexpr std::array<bool, kMapLumpCount> kOptionalToEngine = {
    false, false, false, false, true, true, true, false, true, true, true, true};

// The lumps a map's walk takes, in directory order.
struct MapScan {
    std::vector<LumpEntry> taken;
    MapLumps lumps;
    int64_t end = 0; // the cursor after the last lump taken
    std::optional<LumpEntry> stopped_at;
    std::string_view expected;
};

// Leaves the cursor where it was.
MapScan scan_map(DirectoryCursor& cursor, bool engine_walk) {
    const int64_t start = cursor.index;
    MapScan scan;
    scan.end = start;
    LumpEntry entry;
    bool have = read_entry(cursor, entry);
    for (std::size_t k = 0; k < kMapLumpCount && have; ++k) {
        if (name_contains(name_text(entry.name), kMapLumpOrder[k])) {
            scan.taken.push_back(entry);
            scan.lumps[k] = entry;
            scan.end = cursor.index;
            scan.stopped_at.reset();
            have = read_entry(cursor, entry);
            continue;
        }
        const bool optional = engine_walk && kOptionalToEngine[k];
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

void write_records(const OutputFile& out, TextWriter& w, InputFile& in, const LumpEntry& entry,
                   std::size_t record_size, BlockWriter write_block, const MapContext& map,
                   Console& console) {
    read_records(
        in, entry, usable_lump_bytes(in, entry, console), record_size,
        [&](int64_t index, const unsigned char* record) { write_block(w, map, index, record); },
        read_at, &out.error);
}

} // namespace

bool is_node_lump(std::string_view name) {
    return name_contains(name, "SSECTORS") || name_contains(name, "SEGS") ||
           name_contains(name, "REJECT") || name_contains(name, "BLOCKMAP") ||
           name_contains(name, "NODES");
}

CarriedLumps convert_map(OutputFile& out, DirectoryCursor& cursor, const LumpEntry& marker,
                         int32_t& entries_done, TargetChoice choice, const WadLookups& wad,
                         Console& console) {
    const TargetRules& rules = rules_of(choice.target);
    const MapScan scan = scan_map(cursor, rules.as_engine_loads);
    MapContext map;
    map.format = scan.lumps[kBehavior] ? MapFormat::Hexen : MapFormat::Doom;
    if (map.format == MapFormat::Hexen)
        say(console, "hexen format map\n");
    map.target = map.format == MapFormat::Hexen ? rules.hexen_maps_as : choice.target;
    map.game = choice.game;
    InputFile& in = *cursor.in;
    if (rules.as_engine_loads && scan.lumps[kLinedefs])
        read_map_first(in, scan.lumps, marker, wad, console, map);
    TextWriter w;
    attach_text(w, out);
    const std::string_view space =
        map.format == MapFormat::Hexen ? std::string_view("ZDoom") : rules.doom_namespace;
    raw_text(w, "namespace = \"");
    raw_text(w, space);
    raw_text(w, "\";\n\n");
    raw_text(w, "//Converted to UDMF with mapquill by Tavrenko\n\n");

    const bool hexen = map.format == MapFormat::Hexen;
    CarriedLumps carried;
    for (const LumpEntry& entry : scan.taken) {
        std::string_view name = name_text(entry.name);
        say(console, std::string(name) + "\n");
        ++entries_done;
        if (is_node_lump(name)) {
            // Node data is rebuilt by the tools that read UDMF.
        } else if (name_contains(name, "SECTORS")) {
            write_records(out, w, in, entry, kSectorSize, write_sector_block, map, console);
        } else if (name_contains(name, "SIDEDEFS")) {
            write_records(out, w, in, entry, kSidedefSize, write_sidedef_block, map, console);
        } else if (name_contains(name, "LINEDEFS")) {
            write_records(out, w, in, entry, hexen ? kHexenLinedefSize : kDoomLinedefSize,
                          write_linedef_block, map, console);
        } else if (name_contains(name, "VERTEXES")) {
            write_records(out, w, in, entry, kVertexSize, write_vertex_block, map, console);
        } else if (name_contains(name, "THINGS")) {
            write_records(out, w, in, entry, hexen ? kHexenThingSize : kDoomThingSize,
                          write_thing_block, map, console);
        } else if (name_contains(name, "BEHAVIOR")) {
            carried.behavior_entry = entry;
        } else if (name_contains(name, "SCRIPT")) {
            carried.script_entry = entry;
        }
    }
    finish_text(w);
    cursor.index = scan.end;
    carried.stopped_at = scan.stopped_at;
    carried.expected = scan.expected;
    carried.notes = std::move(map.notes);
    return carried;
}
