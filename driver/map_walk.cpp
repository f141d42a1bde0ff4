/*
 * Turns one binary map into TEXTMAP text, then makes and writes the node lumps that follow it.
 * convert_map scans the lumps, settles the format and target in one MapContext, and sends each
 * lump's records through a pair of functions, one making a block and one writing it.
 * make_node_work reads the map again for its geometry and tree, without needing the text.
 * write_node_lumps joins the two results, so it runs last and needs the CarriedLumps and the
 * NodeWork of the same map.
 */
#include "driver/map_walk.hpp"

#include "map/binary_nodes.hpp"
#include "map/map_scan.hpp"
#include "map/record_reader.hpp"
#include "nodes/carried_lumps.hpp"
#include "nodes/gl_nodes.hpp"
#include "targets/blocks.hpp"
#include "udmf/block_writers.hpp"
#include "wad/copy_lump.hpp"
#include "wad/names.hpp"

#include <array>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The return type of make decides at compile time whether a record can be refused: when it returns
// bool, false means that nothing is written for the record; with any other return type the block
// is always written. The caller owns the block, so a loop can reuse one.
template <typename Block, auto make, auto write>
void make_and_write(TextWriter& w, const MapContext& map, int64_t index,
                    const unsigned char* record, Block& block) {
    if constexpr (std::is_same_v<decltype(make(map, index, record, block)), bool>) {
        if (make(map, index, record, block))
            write(w, block);
    } else {
        make(map, index, record, block);
        write(w, block);
    }
}

// One block at a time, made in the same record for every record of the lump.
template <typename Block, auto make, auto write>
void write_blocks(const int* write_error, TextWriter& w, InputFile& in, const LumpEntry& entry,
                  std::size_t record_size, const MapContext& map, Console& console) {
    Block block;
    read_records(
        in, entry, usable_lump_bytes(in, entry, console), record_size,
        [&](int64_t index, const unsigned char* record) {
            make_and_write<Block, make, write>(w, map, index, record, block);
        },
        read_at, write_error);
}

// Sidedefs: a LASERB01 one in the Strife game once per use, each copy 102 rows lower.
void write_side_blocks(const int* write_error, TextWriter& w, InputFile& in, const LumpEntry& entry,
                       const MapContext& map, Console& console) {
    SideBlock block;
    read_records(
        in, entry, usable_lump_bytes(in, entry, console), kSidedefSize,
        [&](int64_t index, const unsigned char* record) {
            // A refused sidedef gets no copies either.
            if (!make_side_block(map, index, record, block))
                return;
            write_side_block(w, block);
            const int16_t stored = decode_sidedef(record).y_offset;
            // The block from make_side_block counts as use 0, so the loop adds the rest: with
            // side_copies of 3, a block with index 10 is followed by copies 11 and 12. A count of
            // 0 or 1 adds none.
            for (uint32_t use = 1; use < side_copies(map, index); ++use) {
                ++block.index;
                // Worked out from the stored offset each time, not from the copy before, whose
                // offset_y may have been reset to no value because it came to 0.
                block.offset_y = laser_row_offset(stored, use);
                if (*block.offset_y == 0)
                    block.offset_y.reset();
                write_side_block(w, block);
            }
        },
        read_at, write_error);
}

// For a single record outside a lump walk: the block is new on each call, so nothing carries over
// between calls. For a sidedef this writes one block at most, without the extra laser copies that
// write_side_blocks adds.
template <typename Block, auto make, auto write>
void write_record(TextWriter& w, const MapContext& map, int64_t index,
                  const unsigned char* record) {
    Block block;
    make_and_write<Block, make, write>(w, map, index, record, block);
}

} // namespace

// A const at namespace scope is private to its source file by default; these can be used elsewhere
// because the header declares them extern. They are also the way in to write_record, which the
// unnamed namespace hides.
const RecordWriter write_vertex_record =
    write_record<VertexBlock, make_vertex_block, write_vertex_block>;
const RecordWriter write_sector_record =
    write_record<SectorBlock, make_sector_block, write_sector_block>;
const RecordWriter write_sidedef_record =
    write_record<SideBlock, make_side_block, write_side_block>;
const RecordWriter write_linedef_record =
    write_record<LineBlock, make_line_block, write_line_block>;
const RecordWriter write_thing_record =
    write_record<ThingBlock, make_thing_block, write_thing_block>;

CarriedLumps convert_map(TextWriter& w, const int* write_error, DirectoryCursor& cursor,
                         const LumpEntry& marker, int32_t& entries_done, TargetChoice choice,
                         const WadLookups& wad, Console& console) {
    const TargetRules& rules = rules_of(choice.target);
    const MapScan scan = scan_map(cursor, rules.walk);
    MapContext map;
    map.format = scan.lumps[kBehavior] ? MapFormat::Hexen : MapFormat::Doom;
    if (map.format == MapFormat::Hexen)
        say(console, "hexen format map\n");
    // Only the context's target changes for a Hexen map. The rules stay those of the chosen
    // target, so the way lumps are walked and the form of strings do not depend on the map's
    // format.
    map.target = map.format == MapFormat::Hexen ? rules.hexen_maps_as : choice.target;
    map.game = choice.game;
    InputFile& in = *cursor.in;
    // Must come before the loop below, since it is given the context that the blocks are made
    // from. A map without LINEDEFS goes on without it.
    if (rules.as_engine_loads && scan.lumps[kLinedefs])
        read_map_first(in, scan.lumps, marker, wad, console, map);
    w.strings = rules.strings_read_back_whole ? StringForm::ReadBackWhole : StringForm::Escaped;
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
        // Node lumps count too, though no text comes of them: the count is of lumps consumed.
        ++entries_done;
        // Tested before the names below, which match anywhere in a lump's name: SSECTORS contains
        // SECTORS, and would otherwise be read as sector records.
        if (is_node_lump(name)) {
            // Node data is rebuilt by the tools that read UDMF.
        } else if (name_contains(name, "SECTORS")) {
            write_blocks<SectorBlock, make_sector_block, write_sector_block>(
                write_error, w, in, entry, kSectorSize, map, console);
        } else if (name_contains(name, "SIDEDEFS")) {
            write_side_blocks(write_error, w, in, entry, map, console);
        } else if (name_contains(name, "LINEDEFS")) {
            // Hexen linedefs and things have record sizes of their own; with the wrong size, each
            // record after the first would be read from the wrong place.
            write_blocks<LineBlock, make_line_block, write_line_block>(
                write_error, w, in, entry, hexen ? kHexenLinedefSize : kDoomLinedefSize, map,
                console);
        } else if (name_contains(name, "VERTEXES")) {
            write_blocks<VertexBlock, make_vertex_block, write_vertex_block>(
                write_error, w, in, entry, kVertexSize, map, console);
        } else if (name_contains(name, "THINGS")) {
            write_blocks<ThingBlock, make_thing_block, write_thing_block>(
                write_error, w, in, entry, hexen ? kHexenThingSize : kDoomThingSize, map, console);
        } else if (name_contains(name, "BEHAVIOR")) {
            carried.behavior_entry = entry;
        } else if (name_contains(name, "SCRIPT")) {
            carried.script_entry = entry;
        }
    }
    cursor.index = scan.end;
    carried.stopped_at = scan.stopped_at;
    carried.expected = scan.expected;
    carried.notes = std::move(map.notes);
    carried.lumps = scan.lumps;
    carried.format = map.format;
    return carried;
}

// The order matters: the tree is read against the geometry, and the blockmap is kept only once it
// is known whether a tree will be carried. REJECT does not depend on the tree.
NodeWork make_node_work(InputFile& in, const MapLumps& lumps, MapFormat format) {
    NodeWork work;
    work.map = read_map_geometry(in, lumps, format == MapFormat::Hexen);
    // A line of no length makes the engine build its own tree for either map.
    if (!has_zero_length_line(work.map))
        work.nodes = read_map_nodes(in, lumps, work.map);
    if (work.nodes.source == TreeSource::Tree)
        work.gl = build_gl_nodes(work.nodes.tree, work.map);
    // Only the tree is dropped. The source, the GL lump's entry and the unsayable text stay, as
    // write_node_lumps still reads them.
    work.nodes.tree = {};
    // The engine reads a map's BLOCKMAP only when the text map's nodes load.
    const bool carried_tree = work.nodes.source == TreeSource::GlLump ||
                              (work.nodes.source == TreeSource::Tree && !work.gl.lump.empty());
    if (carried_tree && lumps[kBlockmap]) {
        work.blockmap = read_lump_bytes(in, *lumps[kBlockmap]);
        // Left empty, the blockmap is not written by write_node_lumps.
        if (!blockmap_is_read(work.blockmap, work.map.lines.size()))
            work.blockmap.clear();
    }
    // Only a byte count is kept here; the bytes themselves are copied from the input when the
    // lumps are written.
    if (lumps[kReject])
        work.reject = reject_bytes_kept(in, *lumps[kReject], work.map.sectors);
    return work;
}

void write_node_lumps(OutputFile& out, InputFile& in, OutputDirectory& directory,
                      CarriedLumps& carried, const NodeWork& work, Console& console) {
    const MapLumps& lumps = carried.lumps;
    const MapNodes& nodes = work.nodes;
    auto append = [&](std::string_view name, const std::string& bytes) {
        // The entry is listed before the bytes are written, while out.position is still where they
        // will start.
        append_entry(directory, make_name(name), out.position, int64_t(bytes.size()));
        write_bytes(out, bytes.data(), bytes.size());
    };
    if (nodes.source == TreeSource::GlLump) {
        copy_and_list(out, in, directory, *nodes.gl_lump, make_name("ZNODES"), console);
    } else if (nodes.source == TreeSource::Tree) {
        const GlNodes& gl = work.gl;
        if (!gl.lump.empty())
            append("ZNODES", gl.lump);
        if (!gl.note.empty())
            carried.notes.push_back(gl.note);
        // Without a lump the reason goes into the notes instead. make_node_work kept no blockmap
        // in this case, so none is written below.
        if (gl.lump.empty())
            carried.notes.push_back(gl.why_not);
    } else if (!nodes.unsayable.empty()) {
        carried.notes.push_back("the engine builds its own node tree for the text map, as " +
                                nodes.unsayable);
    }
    if (!work.blockmap.empty())
        append("BLOCKMAP", work.blockmap);
    // A count above 0 means that the map had a REJECT lump, so the dereference below holds as long
    // as carried.lumps are the lumps the work was made from. The entry gets the count kept, which
    // may be less than the lump's own size.
    if (work.reject > 0) {
        append_entry(directory, make_name("REJECT"), out.position, work.reject);
        copy_bytes(out, in, lumps[kReject]->offset, work.reject);
    }
}
