#include "udmf/first_read.hpp"

#include "udmf/doom_translation.hpp"
#include "udmf/line_rules.hpp"
#include "udmf/record_reader.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

template <typename Record, typename Decode>
std::vector<Record> read_all(const OutputFile& out, InputFile& in, const LumpEntry* entry,
                             std::size_t record_size, Decode decode) {
    std::vector<Record> records;
    if (!entry)
        return records;
    const int64_t bytes = bytes_inside(in, entry->offset, entry->size);
    records.reserve(static_cast<std::size_t>(bytes) / record_size);
    read_records(
        out, in, *entry, bytes, record_size,
        [&](int64_t, const unsigned char* record) { records.push_back(decode(record)); },
        read_direct);
    return records;
}

// One whole record of a lump, when it lies inside the lump and the file.
bool read_record(InputFile& in, const LumpEntry* entry, int64_t index, std::size_t size,
                 unsigned char* record) {
    if (!entry || index < 0 ||
        (index + 1) * int64_t(size) > bytes_inside(in, entry->offset, entry->size))
        return false;
    return read_direct(in, entry->offset + index * int64_t(size), record, size) == size;
}

struct Point {
    int64_t x, y;
};

// For each point, the side facing it of the nearest line that a ray from it towards +x
// crosses: the side whose sector holds it. Lines are added one by one. Distances are kept as
// exact fractions, since a division per crossing would cost more than all else.
struct RaySweep {
    std::vector<Point> points;
    // The points by height, so that a line visits only those whose ray it crosses.
    std::vector<std::size_t> by_y;
    std::vector<int64_t> ys;
    // For each height from the lowest point's to just above the highest's, the number of points
    // below it: where in by_y a line's span begins and ends, without a search.
    std::vector<uint32_t> below;
    // The nearest crossing so far, none: 1 / 0.
    std::vector<int64_t> numerator, denominator;
    std::vector<std::optional<uint16_t>> side;
    int64_t west = 0; // the smallest x of the points
};

RaySweep start_sweep(std::vector<Point> points) {
    RaySweep sweep;
    sweep.points = std::move(points);
    const std::size_t n = sweep.points.size();
    for (std::size_t i = 0; i < n; ++i)
        sweep.by_y.push_back(i);
    std::sort(sweep.by_y.begin(), sweep.by_y.end(),
              [&](std::size_t l, std::size_t r) { return sweep.points[l].y < sweep.points[r].y; });
    for (std::size_t i : sweep.by_y)
        sweep.ys.push_back(sweep.points[i].y);
    if (n > 0)
        sweep.west = std::min_element(sweep.points.begin(), sweep.points.end(),
                                      [](const Point& l, const Point& r) { return l.x < r.x; })
                         ->x;
    if (n > 0) {
        const int64_t bottom = sweep.ys.front();
        sweep.below.resize(static_cast<std::size_t>(sweep.ys.back() - bottom + 2));
        std::size_t k = 0;
        for (std::size_t y = 0; y < sweep.below.size(); ++y) {
            while (k < n && sweep.ys[k] < bottom + int64_t(y))
                ++k;
            sweep.below[y] = static_cast<uint32_t>(k);
        }
    }
    sweep.numerator.assign(n, 1);
    sweep.denominator.assign(n, 0);
    sweep.side.assign(n, std::nullopt);
    return sweep;
}

void sweep_line(RaySweep& sweep, const unsigned char* record, const std::vector<Vertex>& vertices) {
    const uint16_t v1 = read_u16(record), v2 = read_u16(record + 2);
    if (v1 >= vertices.size() || v2 >= vertices.size())
        return;
    const Vertex a = vertices[v1];
    const Vertex b = vertices[v2];
    const int64_t low = std::min(a.y, b.y), high = std::max(a.y, b.y);
    // Lines beside every ray, above, below or west of all points, are passed over at once.
    const int64_t east = std::max(a.x, b.x);
    if (high <= sweep.ys.front() || low > sweep.ys.back() || east < sweep.west)
        return;
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    // Half-open, so that a vertex on the ray counts once: the lower end in, the upper out.
    auto rank = [&](int64_t y) {
        const int64_t at =
            std::clamp<int64_t>(y - sweep.ys.front(), 0, int64_t(sweep.below.size()) - 1);
        return sweep.below[static_cast<std::size_t>(at)];
    };
    for (uint32_t k = rank(low), end = rank(high); k < end; ++k) {
        const std::size_t i = sweep.by_y[k];
        const Point p = sweep.points[i];
        if (east < p.x)
            continue; // wholly behind the point
        // The crossing lies cross / dy east of the point; cross is also the engine's side test:
        // to the left of v1 -> v2 (positive) is the back side.
        const int64_t cross = (p.y - a.y) * dx - (p.x - a.x) * dy;
        const int64_t numerator = dy > 0 ? cross : -cross, denominator = dy > 0 ? dy : -dy;
        if (numerator < 0 || numerator * sweep.denominator[i] >= sweep.numerator[i] * denominator)
            continue; // behind the point, or no nearer than the nearest line found
        sweep.numerator[i] = numerator;
        sweep.denominator[i] = denominator;
        sweep.side[i] = read_u16(record + (cross > 0 ? 12 : 10)); // back or front side
    }
}

} // namespace

void read_map_first(const OutputFile& out, InputFile& in, const MapLumps& lumps, MapContext& map) {
    if (!lumps.linedefs)
        return;
    // The translated target: where the teleport destinations stand.
    std::vector<int64_t> destinations;
    std::vector<Point> points;
    std::vector<Vertex> vertices;
    if (map.target == Target::Translated) {
        const std::vector<DoomThing> things =
            read_all<DoomThing>(out, in, lumps.things, kDoomThingSize, decode_doom_thing);
        for (std::size_t i = 0; i < things.size(); ++i) {
            if (is_teleport_destination(things[i].type)) {
                destinations.push_back(static_cast<int64_t>(i));
                points.push_back({things[i].x, things[i].y});
            }
        }
        if (!points.empty())
            vertices = read_all<Vertex>(out, in, lumps.vertexes, kVertexSize, decode_vertex);
    }
    RaySweep sweep = start_sweep(std::move(points));
    const bool hexen = map.format == MapFormat::Hexen;
    read_records(
        out, in, *lumps.linedefs, bytes_inside(in, lumps.linedefs->offset, lumps.linedefs->size),
        hexen ? kHexenLinedefSize : kDoomLinedefSize,
        [&](int64_t, const unsigned char* record) {
            note_translucency(map.translucent_ids, map.format, map.game, record);
            if (!destinations.empty())
                sweep_line(sweep, record, vertices);
        },
        read_direct);
    unsigned char sidedef[kSidedefSize], sector[kSectorSize];
    for (std::size_t i = 0; i < destinations.size(); ++i)
        if (sweep.side[i] &&
            read_record(in, lumps.sidedefs, *sweep.side[i], kSidedefSize, sidedef) &&
            read_record(in, lumps.sectors, decode_sidedef(sidedef).sector, kSectorSize, sector) &&
            decode_sector(sector).tag == 0)
            map.untagged_destinations.push_back(destinations[i]);
}
