#include "udmf/map_walk.hpp"

#include "udmf/blocks.hpp"
#include "udmf/first_read.hpp"
#include "udmf/record_reader.hpp"
#include "wad/copy_lump.hpp"
#include "wad/names.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace {

// The standard lump order of a map. SCRIPT has no final S so that SCRIPTS matches too; the
// empty name after it matches every name.
constexpr std::array<std::string_view, 13> kMapLumpOrder = {
    "THINGS",  "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",   "SSECTORS", "NODES",
    "SECTORS", "REJECT",   "BLOCKMAP", "BEHAVIOR", "SCRIPT", ""};

void write_records(const OutputFile& out, TextWriter& w, InputFile& in, const LumpEntry& entry,
                   std::size_t record_size, BlockWriter write_block, const MapContext& map,
                   Console& console) {
    read_records(
        out, in, entry, sound_lump_bytes(in, entry, console), record_size,
        [&](int64_t index, const unsigned char* record) { write_block(w, map, index, record); });
}

// Hexen format exactly when THINGS to BLOCKMAP are followed directly by BEHAVIOR. Leaves the
// cursor where it was.
MapFormat detect_map_format(DirectoryCursor& cursor, Console& console) {
    const int64_t start = cursor.index;
    MapFormat format = MapFormat::Doom;
    LumpEntry entry;
    if (read_entry(cursor, entry) && name_contains(name_text(entry.name), kMapLumpOrder[0])) {
        for (std::size_t i = 0; i < 12; ++i) {
            if (name_contains(name_text(entry.name), "BEHAVIOR")) {
                say(console, "hexen format map\n");
                format = MapFormat::Hexen;
            }
            if (!read_entry(cursor, entry) ||
                !name_contains(name_text(entry.name), kMapLumpOrder[i + 1]))
                break;
        }
    }
    cursor.index = start;
    return format;
}

// The map's lumps as the walk will take them, in the standard order; the cursor stays.
std::vector<LumpEntry> scan_map(DirectoryCursor& cursor) {
    const int64_t start = cursor.index;
    std::vector<LumpEntry> lumps;
    LumpEntry entry;
    while (lumps.size() < 12 && read_entry(cursor, entry) &&
           name_contains(name_text(entry.name), kMapLumpOrder[lumps.size()]))
        lumps.push_back(entry);
    cursor.index = start;
    return lumps;
}

// What one record does to others elsewhere in the map, found before any block is written.
void read_first(const OutputFile& out, DirectoryCursor& cursor, MapContext& map) {
    const std::vector<LumpEntry> lumps = scan_map(cursor);
    // As the walk dispatches them: an SSECTORS in the place of SECTORS is a node lump.
    auto lump = [&](std::size_t k) {
        return k < lumps.size() && !is_node_lump(name_text(lumps[k].name)) ? &lumps[k] : nullptr;
    };
    read_map_first(out, *cursor.in, {lump(0), lump(1), lump(2), lump(3), lump(7)}, map);
}

} // namespace

bool is_node_lump(std::string_view name) {
    return name_contains(name, "SSECTORS") || name_contains(name, "SEGS") ||
           name_contains(name, "REJECT") || name_contains(name, "BLOCKMAP") ||
           name_contains(name, "NODES");
}

CarriedLumps convert_map(OutputFile& out, DirectoryCursor& cursor, int32_t& entries_done,
                         TargetChoice choice, Console& console) {
    MapContext map;
    map.format = detect_map_format(cursor, console);
    // Hexen-format maps need no translation: they come out as -engine writes them.
    map.target = choice.target == Target::Translated && map.format == MapFormat::Hexen
                     ? Target::Engine
                     : choice.target;
    map.game = choice.game;
    if (map.target != Target::Default)
        read_first(out, cursor, map);
    TextWriter w;
    attach_text(w, out);
    raw_text(w, map.format == MapFormat::Hexen || map.target == Target::Translated
                    ? "namespace = \"ZDoom\";\n\n"
                    : "namespace = \"ZDoomTranslated\";\n\n");
    raw_text(w, "//Converted to UDMF with mapquill by Tavrenko\n\n");

    const bool hexen = map.format == MapFormat::Hexen;
    InputFile& in = *cursor.in;
    CarriedLumps carried;
    int64_t next = cursor.index;
    LumpEntry entry;
    for (std::size_t k = 0; k < 12 && read_entry(cursor, entry); ++k) {
        std::string_view name = name_text(entry.name);
        if (!name_contains(name, kMapLumpOrder[k])) {
            carried.stopped_at = entry;
            carried.expected = kMapLumpOrder[k];
            break;
        }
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
        next = cursor.index;
    }
    finish_text(w);
    cursor.index = next;
    return carried;
}
