/*
 * Parses a lump of GL nodes into plain records, then tests them against the map and reports the
 * first fault as text, or an empty string. Control runs through the reader, a walk of the tree, a
 * test of each subsector by itself and a search for corners lying on other edges. The order
 * matters: the reader proves that the subsectors divide up the segs, and the corner search indexes
 * vertices by numbers that the subsector test has already bounded. The two subsector passes may
 * run on several threads, which share the records read-only and keep their findings apart.
 */
#include "nodes/gl_check.hpp"

#include "wad/records.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

namespace {

// Stands both for a seg without a line and for a seg without a partner.
constexpr uint32_t kNone = 0xFFFFFFFF;
// One step of 16.16 and a little: how far a rounded vertex may lie from where it belongs.
constexpr double kRounding = 1.5 / 65536;

// A cursor over the lump whose failure sticks: once ok is false, later reads give nothing, so a
// caller may make several reads and test ok once. It holds a reference, so the lump must outlive
// it.
struct Reader {
    const std::string& bytes;
    std::size_t pos = 0;
    bool ok = true;
    // Little-endian, for n up to 4: the bytes 01 02 00 00 give 513. A failed read also gives 0, so
    // only ok tells the two apart.
    uint32_t take(std::size_t n) {
        if (!ok || bytes.size() - pos < n) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v |= uint32_t(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
        pos += n;
        return v;
    }
    // The next count records of size bytes each, or none when the lump ends before them.
    const unsigned char* records(std::size_t count, std::size_t size) {
        // Dividing the bytes left, rather than multiplying count by size, keeps a huge count from
        // overflowing. With 20 bytes left and records of 8, 20 / 8 = 2, so a count of 3 is
        // refused.
        if (!ok || (bytes.size() - pos) / size < count) {
            ok = false;
            return nullptr;
        }
        const auto* at = reinterpret_cast<const unsigned char*>(bytes.data()) + pos;
        pos += count * size;
        return at;
    }
};

double to_units(int64_t fixed) {
    return double(fixed) / 65536;
}

// The fault of the first of count checks that finds one, in order, or "": on the crew's threads,
// by stretches, each stopping at its first fault, none started past an earlier one's.
std::string first_fault(WorkCrew* crew, std::size_t count,
                        const std::function<std::string(std::size_t)>& check) {
    // One slot for each stretch, written only by the thread working on it, so the strings need no
    // lock. first_found starts one past the last slot, which means that no fault is known.
    std::vector<std::string> found(stretches_for(crew));
    std::atomic<std::size_t> first_found{found.size()};
    share_out(crew, count, [&](std::size_t k, std::size_t begin, std::size_t end) {
        // The bound is read again before each check. A stretch after a known fault gives up, while
        // an earlier one goes on, since it may still hold a fault that comes first.
        for (std::size_t i = begin; i < end && k < first_found; ++i)
            if (found[k] = check(i); !found[k].empty()) {
                // An atomic minimum: a failed exchange reloads was, and the loop ends once k is
                // stored or a smaller number stands there. If stretches 5 and 2 both find a fault,
                // 2 remains whichever came first.
                for (std::size_t was = first_found; k < was;)
                    if (first_found.compare_exchange_weak(was, k))
                        break;
                break;
            }
    });
    return first_found < found.size() ? found[first_found] : "";
}

} // namespace

// Appends to out, so it must come in empty; after a false return it may hold part of the records.
bool read_gl_nodes(const std::string& lump, const MapGeometry& map, ReadGlNodes& out,
                   std::string& why) {
    const bool wide = lump.starts_with("XGL2");
    if (!wide && !lump.starts_with("XGLN")) {
        why = "not an XGLN or XGL2 lump";
        return false;
    }
    Reader r{lump, 4};
    out.org_verts = r.take(4);
    const uint32_t new_verts = r.take(4);
    // A new vertex takes 8 bytes, so a count above an eighth of the lump cannot be true. Testing
    // this first keeps a false count from driving the reservations below.
    if (!r.ok || out.org_verts != map.x.size() || new_verts > lump.size() / 8) {
        why = "its vertex counts do not fit the map";
        return false;
    }
    out.x.reserve(map.x.size() + new_verts);
    out.y.reserve(map.x.size() + new_verts);
    for (std::size_t i = 0; i < map.x.size(); ++i) {
        out.x.push_back(int64_t(map.x[i]) * 65536);
        out.y.push_back(int64_t(map.y[i]) * 65536);
    }
    // When the records run short this loop is skipped, and the failure kept in the reader is
    // reported by the next test of r.ok.
    if (const unsigned char* at = r.records(new_verts, 8))
        for (uint32_t i = 0; i < new_verts; ++i, at += 8) {
            out.x.push_back(read_s32(at));
            out.y.push_back(read_s32(at + 4));
        }
    const uint32_t subsectors = r.take(4);
    if (!r.ok || subsectors > lump.size() / 4) {
        why = "its subsector count runs past the lump";
        return false;
    }
    // Summed in 64 bits so that large counts cannot wrap round to a matching total. Counts 4 and 3
    // give starts 0 and 4 and a sum of 7. A start cut to 32 bits does no harm, as such a sum can't
    // equal the 32-bit seg count and the lump is refused.
    uint64_t sum = 0;
    out.subsectors.reserve(subsectors);
    if (const unsigned char* at = r.records(subsectors, 4))
        for (uint32_t i = 0; i < subsectors; ++i, at += 4) {
            const uint32_t count = read_u32(at);
            out.subsectors.push_back({uint32_t(sum), count});
            sum += count;
        }
    const uint32_t segs = r.take(4);
    if (!r.ok || segs != sum || segs > lump.size() / 7) {
        why = "its seg count is not the subsectors' sum";
        return false;
    }
    out.segs.reserve(segs);
    // Two vertex-sized numbers of 4 bytes, a line of 4 or 2, and one byte of side: 13 or 11.
    const std::size_t seg_size = wide ? 13 : 11;
    if (const unsigned char* at = r.records(segs, seg_size))
        for (uint32_t i = 0; i < segs; ++i, at += seg_size) {
            GlSegRecord s;
            s.v1 = read_u32(at);
            s.partner = read_u32(at + 4);
            s.line = wide ? read_u32(at + 8) : read_u16(at + 8);
            // The narrow layout marks a miniseg with 0xFFFF; widening it here lets later tests
            // compare with kNone alone. In the wide layout 0xFFFF stays an ordinary line number.
            if (!wide && s.line == 0xFFFF)
                s.line = kNone;
            s.side = at[seg_size - 1];
            out.segs.push_back(s);
        }
    const uint32_t nodes = r.take(4);
    if (!r.ok || nodes > lump.size() / 32) {
        why = "its node count runs past the lump";
        return false;
    }
    out.nodes.reserve(nodes);
    if (const unsigned char* at = r.records(nodes, 32))
        for (uint32_t i = 0; i < nodes; ++i, at += 32)
            out.nodes.push_back(decode_node(at, 4));
    // Catches both node records that ran short and bytes left over after the last one.
    if (!r.ok || r.pos != lump.size()) {
        why = "its records do not end where the lump does";
        return false;
    }
    return true;
}

std::string check_gl_nodes(const std::string& lump, const MapGeometry& map, WorkCrew* crew) {
    ReadGlNodes gl;
    std::string why;
    if (!read_gl_nodes(lump, map, gl, why))
        return why;
    const std::size_t vertices = gl.x.size();
    // A tree from the last node: every subsector reached once, no node twice.
    std::vector<uint8_t> used(gl.subsectors.size(), 0), seen(gl.nodes.size(), 0);
    std::vector<uint32_t> stack;
    if (!gl.nodes.empty())
        stack.push_back(uint32_t(gl.nodes.size() - 1));
    while (!stack.empty()) {
        const uint32_t n = stack.back();
        stack.pop_back();
        // The mark also ends the walk on a tree with a loop in it, since no node's children are
        // pushed twice.
        if (seen[n]++)
            return "node " + std::to_string(n) + " is reached twice";
        for (const uint32_t child : gl.nodes[n].child) {
            if (child & kLeafChild) {
                const uint32_t s = child & ~kLeafChild;
                // The range test must come first, as it guards the index into used. The increment
                // then marks the subsector and fails on a second visit.
                if (s >= used.size() || used[s]++)
                    return "node " + std::to_string(n) + " names a subsector out of place";
            } else if (child >= gl.nodes.size()) {
                return "node " + std::to_string(n) + " names a node out of place";
            } else {
                stack.push_back(child);
            }
        }
    }
    // A seg stores only its start; its end is the start of the next seg, and the last wraps to the
    // first. With first 4 and count 3, seg 4 ends where 5 starts and seg 6 ends where 4 starts.
    auto end_of = [&](std::size_t i, const GlSubsector& s) {
        return gl.segs[i + 1 < s.first + s.count ? i + 1 : s.first].v1;
    };
    // Which subsector holds each seg: finding a partner's end needs the range of the partner's own
    // subsector to wrap in.
    std::vector<uint32_t> owner(gl.segs.size());
    for (std::size_t k = 0; k < gl.subsectors.size(); ++k)
        for (std::size_t i = gl.subsectors[k].first;
             i < gl.subsectors[k].first + gl.subsectors[k].count; ++i)
            owner[i] = uint32_t(k);
    auto check_subsector = [&](std::size_t k) -> std::string {
        const GlSubsector& s = gl.subsectors[k];
        // This also protects the next test: an empty subsector at the end of the list has a first
        // that is one past the last seg.
        if (s.count < 2)
            return "subsector " + std::to_string(k) + " has fewer than two segs";
        // The test for subsectors without area, further down, measures against this seg's line, so
        // there has to be one.
        if (gl.segs[s.first].line == kNone)
            return "subsector " + std::to_string(k) + " starts with a miniseg";
        // Becomes twice the signed area, negative for a clockwise loop with y upwards. The corners
        // (0,0), (0,1), (1,1) add 0, -1 and 0, giving -1.
        double area = 0;
        for (std::size_t i = s.first; i < s.first + s.count; ++i) {
            const GlSegRecord& seg = gl.segs[i];
            const uint32_t v2 = end_of(i, s);
            if (seg.v1 >= vertices || v2 >= vertices || seg.v1 == v2)
                return "subsector " + std::to_string(k) + " has a seg without two vertices";
            const double x1 = to_units(gl.x[seg.v1]), y1 = to_units(gl.y[seg.v1]);
            const double x2 = to_units(gl.x[v2]), y2 = to_units(gl.y[v2]);
            area += x1 * y2 - x2 * y1;
            const uint32_t v3 = end_of(i + 1 < s.first + s.count ? i + 1 : s.first, s);
            const double x3 = to_units(gl.x[v3]), y3 = to_units(gl.y[v3]);
            // The cross product of this edge and the next: negative for a right turn, which a
            // clockwise loop makes, zero for straight on. Going up by (0,1) and then right by
            // (1,0) gives -1.
            const double turn = (x2 - x1) * (y3 - y2) - (y2 - y1) * (x3 - x2);
            // Rounding may bend a straight run by a step of 16.16 either way.
            const double bend = 2 * kRounding * kRounding *
                                ((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) +
                                 (x3 - x2) * (x3 - x2) + (y3 - y2) * (y3 - y2));
            if (turn > 0 && turn * turn > bend)
                return "subsector " + std::to_string(k) + " is not convex";
            if (seg.line != kNone) {
                // The tests run in this order because each guards the next one's index: the line's
                // number, then the side's, then whether the line has that side.
                if (seg.line >= map.lines.size() || seg.side > 1 ||
                    map.lines[seg.line].side[seg.side] == kNoSide)
                    return "subsector " + std::to_string(k) +
                           " has a seg naming a line or side the map has not";
                const MapLine& line = map.lines[seg.line];
                const double ax = map.x[line.v1], ay = map.y[line.v1];
                const double dx = map.x[line.v2] - ax, dy = map.y[line.v2] - ay;
                const double length = std::sqrt(dx * dx + dy * dy);
                for (const auto& [px, py] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
                    // off is the distance from the line and t the way along it from v1, both in
                    // map units. For a line from (0,0) to (128,0), the point (64,0.5) gives off
                    // 0.5 and t 64, and is refused for its off.
                    const double off = std::abs((px - ax) * dy - (py - ay) * dx) / length;
                    const double t = ((px - ax) * dx + (py - ay) * dy) / length;
                    if (off > kRounding || t < -kRounding || t > length + kRounding)
                        return "subsector " + std::to_string(k) + " has a seg off its line " +
                               std::to_string(seg.line);
                }
            }
            if (seg.partner != kNone) {
                if (seg.partner >= gl.segs.size() || gl.segs[seg.partner].partner != i)
                    return "subsector " + std::to_string(k) + " has a partner that is not mutual";
                const GlSegRecord& p = gl.segs[seg.partner];
                // Partners run opposite ways, so each must start where the other ends.
                if (p.v1 != v2 || end_of(seg.partner, gl.subsectors[owner[seg.partner]]) != seg.v1)
                    return "subsector " + std::to_string(k) + " has a partner with other ends";
            }
        }
        // A loop of two segs goes out and back with an area of zero, so it is left to the test
        // below whatever its shape.
        if (area < 0 && s.count >= 3)
            return "";
        // Else it lies along its first seg's line, a leaf with no room in front of its segs,
        // and faces no other subsector.
        const MapLine& line = map.lines[gl.segs[s.first].line];
        const double ax = map.x[line.v1], ay = map.y[line.v1];
        const double dx = map.x[line.v2] - ax, dy = map.y[line.v2] - ay;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Testing the starts is enough, as each seg's end is the start of another in the loop.
        for (std::size_t i = s.first; i < s.first + s.count; ++i) {
            const double px = to_units(gl.x[gl.segs[i].v1]) - ax;
            const double py = to_units(gl.y[gl.segs[i].v1]) - ay;
            if (std::abs(px * dy - py * dx) / length > kRounding || gl.segs[i].partner != kNone)
                return "subsector " + std::to_string(k) + " has no area or runs anticlockwise";
        }
        return "";
    };
    if (std::string fault = first_fault(crew, gl.subsectors.size(), check_subsector);
        !fault.empty())
        return fault;
    for (std::size_t k = 0; k < used.size(); ++k)
        if (!used[k] && !(gl.nodes.empty() && used.size() == 1))
            return "subsector " + std::to_string(k) + " is not reached from the root";

    // No corner of one subsector inside another's edge: the two sides of a shared edge have the
    // same vertices. Corners are found by 64-unit cells, numbered by floor division.
    constexpr int kCellShift = 6 + 16;
    auto cell = [](int64_t fixed) { return fixed >> kCellShift; };
    std::vector<uint8_t> corner(vertices, 0);
    // Only vertices that segs use count as corners, so a map vertex no seg touches can't raise a
    // fault. Marking starts covers the ends as well.
    for (const GlSegRecord& seg : gl.segs)
        corner[seg.v1] = 1;
    // The corners by cell, counted first: cell c holds in_cell[cell_start[c] ..
    // cell_start[c + 1]).
    int64_t lo_cx = 0, hi_cx = -1, lo_cy = 0, hi_cy = -1;
    for (uint32_t v = 0; v < vertices; ++v)
        if (corner[v]) {
            const int64_t cx = cell(gl.x[v]), cy = cell(gl.y[v]);
            const bool first = hi_cx < lo_cx;
            lo_cx = first ? cx : std::min(lo_cx, cx);
            hi_cx = first ? cx : std::max(hi_cx, cx);
            lo_cy = first ? cy : std::min(lo_cy, cy);
            hi_cy = first ? cy : std::max(hi_cy, cy);
        }
    const auto columns = std::size_t(hi_cx - lo_cx + 1), rows = std::size_t(hi_cy - lo_cy + 1);
    auto cell_of = [&](uint32_t v) {
        return std::size_t(cell(gl.x[v]) - lo_cx) * rows + std::size_t(cell(gl.y[v]) - lo_cy);
    };
    std::vector<uint32_t> cell_start(columns * rows + 1, 0), in_cell;
    // Counts go one slot up, so that the running sums below turn them into starts: cells holding
    // 2, 0 and 3 corners give 0, 2, 2, 5.
    for (uint32_t v = 0; v < vertices; ++v)
        if (corner[v])
            ++cell_start[cell_of(v) + 1];
    for (std::size_t c = 1; c < cell_start.size(); ++c)
        cell_start[c] += cell_start[c - 1];
    in_cell.resize(cell_start.back());
    {
        // A copy that moves on as corners are put in, leaving cell_start pointing at the
        // beginnings.
        std::vector<uint32_t> fill(cell_start.begin(), cell_start.end() - 1);
        for (uint32_t v = 0; v < vertices; ++v)
            if (corner[v])
                in_cell[fill[cell_of(v)]++] = v;
    }
    // A corner the test below finds lies within 1.5 steps of the edge: the cells within a few
    // steps of it hold every one.
    constexpr int64_t kPad = 8;
    auto check_corners = [&](std::size_t k) -> std::string {
        const GlSubsector& s = gl.subsectors[k];
        for (std::size_t i = s.first; i < s.first + s.count; ++i) {
            // Partners have the same two corners, and two subsectors that overlap nowhere
            // can meet a third one's corner only on an edge that has none.
            if (gl.segs[i].partner != kNone)
                continue;
            const uint32_t a = gl.segs[i].v1, z = end_of(i, s);
            const double ax = to_units(gl.x[a]), ay = to_units(gl.y[a]);
            const double dx = to_units(gl.x[z]) - ax, dy = to_units(gl.y[z]) - ay;
            const double length = std::sqrt(dx * dx + dy * dy);
            // cross below is the distance times the length, so this stands for twice the allowed
            // distance. The margin means the quick test drops only corners that the exact one
            // would drop too.
            const double off_line = 2 * kRounding * length;
            const int64_t min_x = std::min(gl.x[a], gl.x[z]), max_x = std::max(gl.x[a], gl.x[z]);
            const int64_t min_y = std::min(gl.y[a], gl.y[z]), max_y = std::max(gl.y[a], gl.y[z]);
            // Padding may reach past the grid; clamping keeps the cell index within the table.
            const int64_t first_cx = std::max(cell(min_x - kPad), lo_cx);
            const int64_t last_cx = std::min(cell(max_x + kPad), hi_cx);
            for (int64_t cx = first_cx; cx <= last_cx; ++cx) {
                // Of each column, only the rows beside the stretch of the edge that runs
                // through it: a long slanting edge crosses far fewer cells than its box holds.
                int64_t y_lo = min_y, y_hi = max_y;
                // A vertical edge has no slope to divide by and lies in one stretch of x, so it
                // keeps its whole height.
                if (min_x != max_x) {
                    // For an edge from (0,0) to (640,640), column 2 spans 128 to 192, so y runs
                    // over about the same and the padding adds a row on either side: rows 1 to 3
                    // instead of the edge's full height.
                    const int64_t from = std::clamp((cx << kCellShift) - kPad, min_x, max_x);
                    const int64_t to = std::clamp(((cx + 1) << kCellShift) + kPad, min_x, max_x);
                    const double slope = double(gl.y[z] - gl.y[a]) / double(gl.x[z] - gl.x[a]);
                    const double y1 = double(gl.y[a]) + double(from - gl.x[a]) * slope;
                    const double y2 = double(gl.y[a]) + double(to - gl.x[a]) * slope;
                    // Rounded outwards, so that cutting to whole steps loses no row, then held to
                    // the edge's own height.
                    y_lo = std::max(min_y, int64_t(std::floor(std::min(y1, y2))));
                    y_hi = std::min(max_y, int64_t(std::ceil(std::max(y1, y2))));
                }
                const int64_t r1 = std::max(cell(y_lo - kPad), lo_cy);
                const int64_t r2 = std::min(cell(y_hi + kPad), hi_cy);
                for (int64_t cy = r1; cy <= r2; ++cy) {
                    const std::size_t c = std::size_t(cx - lo_cx) * rows + std::size_t(cy - lo_cy);
                    for (uint32_t at = cell_start[c]; at < cell_start[c + 1]; ++at) {
                        const uint32_t v = in_cell[at];
                        if (v == a || v == z)
                            continue;
                        const double px = to_units(gl.x[v]) - ax, py = to_units(gl.y[v]) - ay;
                        const double cross = std::abs(px * dy - py * dx);
                        // Most corners lie clearly off the line: told without dividing.
                        if (cross > off_line)
                            continue;
                        const double t = (px * dx + py * dy) / length;
                        // A corner must lie on the line and more than the tolerance inside both
                        // ends. On an edge of length 64, one at t = 32 is a fault, while one a
                        // single 16.16 step from an end is taken as rounding of that end.
                        if (cross / length <= kRounding && t > kRounding && t < length - kRounding)
                            return "subsector " + std::to_string(k) +
                                   " has an edge with another subsector's corner inside it";
                    }
                }
            }
        }
        return "";
    };
    return first_fault(crew, gl.subsectors.size(), check_corners);
}
