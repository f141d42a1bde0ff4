#include "udmf/first_read.hpp"

#include "udmf/doom_translation.hpp"
#include "udmf/line_specials.hpp"
#include "udmf/record_reader.hpp"

#include <limits>
#include <optional>
#include <vector>

namespace {

template <typename Record, typename Decode>
std::vector<Record> read_all(const OutputFile& out, InputFile& in, const LumpEntry* entry,
                             std::size_t record_size, Decode decode) {
    std::vector<Record> records;
    if (entry)
        read_records(
            out, in, *entry, bytes_inside(in, entry->offset, entry->size), record_size,
            [&](int64_t, const unsigned char* record) { records.push_back(decode(record)); });
    return records;
}

struct Geometry {
    std::vector<Vertex> vertices;
    std::vector<DoomLinedef> lines;
    std::vector<uint16_t> side_sectors;
    std::vector<int16_t> sector_tags;
};

// The tag of the sector whose area holds the point: that of the side facing it of the nearest
// line that a ray from it towards +x crosses. None outside every sector.
std::optional<int16_t> sector_tag_at(const Geometry& map, int64_t px, int64_t py) {
    const DoomLinedef* nearest = nullptr;
    double nearest_distance = std::numeric_limits<double>::infinity();
    for (const DoomLinedef& line : map.lines) {
        if (line.v1 >= map.vertices.size() || line.v2 >= map.vertices.size())
            continue;
        const Vertex& a = map.vertices[line.v1];
        const Vertex& b = map.vertices[line.v2];
        if ((a.y > py) == (b.y > py))
            continue; // half-open, so that a vertex on the ray counts once
        const double x = a.x + double(py - a.y) * (b.x - a.x) / double(b.y - a.y);
        if (x >= double(px) && x - double(px) < nearest_distance) {
            nearest_distance = x - double(px);
            nearest = &line;
        }
    }
    if (!nearest)
        return std::nullopt;
    const Vertex& a = map.vertices[nearest->v1];
    const Vertex& b = map.vertices[nearest->v2];
    // As the engine decides it: to the left of v1 -> v2 is the back side.
    const int64_t cross = int64_t(py - a.y) * (b.x - a.x) - int64_t(px - a.x) * (b.y - a.y);
    const uint16_t side = cross > 0 ? nearest->back_side : nearest->front_side;
    if (side >= map.side_sectors.size() || map.side_sectors[side] >= map.sector_tags.size())
        return std::nullopt;
    return map.sector_tags[map.side_sectors[side]];
}

} // namespace

void find_translucent_ids(const OutputFile& out, InputFile& in, const LumpEntry& linedefs,
                          MapContext& map) {
    const std::size_t size = map.format == MapFormat::Hexen ? kHexenLinedefSize : kDoomLinedefSize;
    read_records(out, in, linedefs, bytes_inside(in, linedefs.offset, linedefs.size), size,
                 [&](int64_t, const unsigned char* record) {
                     note_translucency(map.translucent_ids, map.format, map.game, record);
                 });
}

void find_untagged_destinations(const OutputFile& out, InputFile& in, const MapLumps& lumps,
                                MapContext& map) {
    const std::vector<DoomThing> things =
        read_all<DoomThing>(out, in, lumps.things, kDoomThingSize, decode_doom_thing);
    bool any = false;
    for (const DoomThing& thing : things)
        any |= is_teleport_destination(thing.type);
    if (!any)
        return;
    Geometry geometry;
    geometry.vertices = read_all<Vertex>(out, in, lumps.vertexes, kVertexSize, decode_vertex);
    geometry.lines =
        read_all<DoomLinedef>(out, in, lumps.linedefs, kDoomLinedefSize, decode_doom_linedef);
    // Only numbers are kept: the names of a decoded record point into the read buffer.
    geometry.side_sectors =
        read_all<uint16_t>(out, in, lumps.sidedefs, kSidedefSize, [](const unsigned char* record) {
            return decode_sidedef(record).sector;
        });
    geometry.sector_tags =
        read_all<int16_t>(out, in, lumps.sectors, kSectorSize,
                          [](const unsigned char* record) { return decode_sector(record).tag; });
    for (std::size_t i = 0; i < things.size(); ++i) {
        if (!is_teleport_destination(things[i].type))
            continue;
        const std::optional<int16_t> tag = sector_tag_at(geometry, things[i].x, things[i].y);
        if (tag && *tag == 0)
            map.untagged_destinations.push_back(static_cast<int64_t>(i));
    }
}
