#include "udmf/map_walk.hpp"

#include "udmf/blocks.hpp"
#include "udmf/line_specials.hpp"
#include "wad/copy_lump.hpp"
#include "wad/names.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace {

// The standard lump order of a map. SCRIPT has no final S so that SCRIPTS matches too; the
// empty name after it matches every name.
constexpr std::array<std::string_view, 13> kMapLumpOrder = {
    "THINGS",  "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",   "SSECTORS", "NODES",
    "SECTORS", "REJECT",   "BLOCKMAP", "BEHAVIOR", "SCRIPT", ""};

// Hands each whole record of a lump that lies inside the file to each_record, in order; a
// tail shorter than one record is ignored.
template <typename EachRecord>
void read_records(const OutputFile& out, InputFile& in, const LumpEntry& entry, int64_t bytes,
                  std::size_t record_size, EachRecord each_record) {
    int64_t count = bytes / int64_t(record_size);
    if (count == 0)
        return;
    const int64_t per_chunk = std::max<int64_t>(1, (1 << 16) / int64_t(record_size));
    int64_t chunk_records = std::min(count, per_chunk);
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(
        static_cast<std::size_t>(chunk_records) * record_size);
    for (int64_t first = 0; first < count && in.error == 0 && out.error == 0;) {
        int64_t wanted = std::min(chunk_records, count - first);
        std::size_t got = read_at(in, entry.offset + first * int64_t(record_size), buffer.get(),
                                  static_cast<std::size_t>(wanted) * record_size);
        int64_t records = static_cast<int64_t>(got / record_size);
        for (int64_t i = 0; i < records; ++i)
            each_record(first + i, buffer.get() + i * int64_t(record_size));
        if (records < wanted)
            break;
        first += records;
    }
}

void write_records(const OutputFile& out, TextWriter& w, InputFile& in, const LumpEntry& entry,
                   std::size_t record_size, BlockWriter write_block, const MapContext& map,
                   Console& console) {
    read_records(
        out, in, entry, sound_lump_bytes(in, entry, console), record_size,
        [&](int64_t index, const unsigned char* record) { write_block(w, map, index, record); });
}

// The engine applies translucency specials to every line carrying the id they name, wherever
// it stands, so the lines are read once before they are written.
void find_translucent_ids(const OutputFile& out, InputFile& in, const LumpEntry& entry,
                          std::size_t record_size, MapContext& map) {
    read_records(out, in, entry, bytes_inside(in, entry.offset, entry.size), record_size,
                 [&](int64_t, const unsigned char* record) {
                     note_translucency(map.translucent_ids, map.format, record);
                 });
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

} // namespace

bool is_node_lump(std::string_view name) {
    return name_contains(name, "SSECTORS") || name_contains(name, "SEGS") ||
           name_contains(name, "REJECT") || name_contains(name, "BLOCKMAP") ||
           name_contains(name, "NODES");
}

CarriedLumps convert_map(OutputFile& out, DirectoryCursor& cursor, int32_t& entries_done,
                         Target target, Console& console) {
    MapContext map;
    map.format = detect_map_format(cursor, console);
    map.target = target;
    TextWriter w;
    attach_text(w, out);
    raw_text(w, map.format == MapFormat::Hexen ? "namespace = \"ZDoom\";\n\n"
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
            const std::size_t size = hexen ? kHexenLinedefSize : kDoomLinedefSize;
            if (target == Target::Engine)
                find_translucent_ids(out, in, entry, size, map);
            write_records(out, w, in, entry, size, write_linedef_block, map, console);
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
