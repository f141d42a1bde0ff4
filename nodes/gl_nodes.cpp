#include "nodes/gl_nodes.hpp"

#include "nodes/exact_geometry.hpp"
#include "nodes/gl_check.hpp"
#include "nodes/work_crew.hpp"
#include "wad/records.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace {

constexpr uint32_t kMiniseg = 0xFFFFFFFF;
constexpr uint32_t kNoPartner = 0xFFFFFFFF;
constexpr int64_t kMargin = 64;
// How far a node builder's rounded split point may lie from where its line meets the partition.
constexpr double kSplitSlack = 2.0;
// How far a split a builder stored to 1/65536 may lie from the corner it stands for.
constexpr double kFixedSlack = 2.0 / 65536;
// How near, in steps of 1/65536, the read-back takes a corner to lie on an edge.
constexpr double kOnEdge = 1.5;
// A seg lies along a partition when both its ends are this close to it and it runs this nearly
// parallel (the sine of the angle between them).
constexpr double kAlongSlack = 1.0;
constexpr double kAlongSine = 0.1;

// One edge of a subsector's loop, from its corner to the next one's.
struct Piece {
    ExactPoint from, to;
    uint32_t line; // kMiniseg for none
    uint8_t side;
    uint32_t place;    // the undirected line it lies on, among the map's places
    bool forward;      // it runs the way of its place's line
    bool lone = false; // it faces no partner: it lies in a subsector of no area, or over a seg
};

// Numbers each distinct item of three 64-bit numbers (a corner, a line's place) in the order
// first seen, in one table of open addressing: a large map numbers hundreds of thousands.
template <typename Item> struct FirstSeen {
    std::vector<Item> items;
    std::vector<uint32_t> slots; // into items, kFree where none
    static constexpr uint32_t kFree = UINT32_MAX;

    explicit FirstSeen(std::size_t expected) {
        std::size_t size = 16;
        while (size < 2 * expected)
            size *= 2;
        slots.assign(size, kFree);
        items.reserve(expected);
    }
    static uint64_t hash(int64_t p, int64_t q, int64_t r) {
        uint64_t h = uint64_t(p) * 0x9E3779B97F4A7C15u ^ uint64_t(q) * 0xC2B2AE3D27D4EB4Fu ^
                     uint64_t(r) * 0x165667B19E3779F9u;
        return h ^ h >> 29;
    }
    static uint64_t hash(const ExactPoint& p) { return hash(p.xn, p.yn, p.d); }
    static uint64_t hash(const ExactLine& l) { return hash(l.a, l.b, l.c); }
    uint32_t number(const Item& item) {
        for (std::size_t i = hash(item) & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
            if (slots[i] == kFree) {
                if (2 * (items.size() + 1) > slots.size()) {
                    grow();
                    return number(item);
                }
                slots[i] = uint32_t(items.size());
                items.push_back(item);
                return slots[i];
            }
            if (items[slots[i]] == item)
                return slots[i];
        }
    }
    void grow() {
        std::vector<Item> old;
        old.swap(items);
        slots.assign(slots.size() * 2, kFree);
        items.reserve(old.size());
        for (const Item& item : old)
            number(item);
    }
};

struct Span {
    ExactPoint from, to;
    uint32_t seg;
};

struct Builder {
    Builder(const BinaryTree& t, const MapGeometry& m, const GlLimits& l)
        : tree(t), map(m), limits(l) {}
    const BinaryTree& tree;
    const MapGeometry& map;
    const GlLimits& limits;
    std::vector<ExactLine> lines;    // directed, for clipping
    std::vector<ExactLine> keys;     // each line's place: undirected, in lowest terms
    std::vector<uint32_t> seg_lines; // each seg's line, its inside on the right
    std::vector<ExactLine> places;
    std::vector<uint32_t> line_place;      // by line, its place among places
    std::vector<std::vector<Piece>> loops; // by leaf
    std::string why_not;
    bool past_bound = false;    // why_not is then empty: the bound's note says it all
    WorkCrew* crew = nullptr;   // threads sharing the work, when the tree is large
    std::vector<uint8_t> flat;  // by leaf: held as a loop of no area
    std::vector<uint8_t> along; // by leaf: cut from the box along its segs' lines
    uint32_t flat_leaves = 0, first_flat = 0;
    uint32_t stacked_leaves = 0, first_stacked = 0; // leaves with segs over one another
};

// What one thread making leaves' loops keeps of its own: room reused from leaf to leaf, and
// what it found. Threads share the builder, each writing only its own leaves' loops.
struct LeafWork {
    std::vector<Corner> scratch;
    std::vector<uint8_t> placed;
    std::vector<Span> spans;
    std::vector<uint8_t> inner; // by seg of the leaf: 1 its start, 2 its end splits its line inside
    std::vector<uint32_t> seg_places; // by seg of the leaf: the place of its line
    uint32_t first_seg = 0;           // of the leaf, the one its loop starts with
    std::vector<std::pair<std::pair<int64_t, int64_t>, uint32_t>> ends; // stored, by seg
    std::string why_not;
    bool no_room = false;    // the last leaf's region holds no stretch of its segs
    bool past_bound = false; // the cutting took more steps than the bound
    uint32_t flat_leaves = 0, first_flat = 0;
    uint64_t steps = 0; // corners cut so far
};

uint32_t add_line(Builder& b, const ExactLine& l) {
    b.lines.push_back(l);
    b.keys.push_back(undirected(l));
    return uint32_t(b.lines.size() - 1);
}

// Every line's place, numbered once all lines are made.
void number_places(Builder& b) {
    FirstSeen<ExactLine> places(b.keys.size());
    b.line_place.resize(b.keys.size());
    for (std::size_t line = 0; line < b.keys.size(); ++line)
        b.line_place[line] = places.number(b.keys[line]);
    b.places = std::move(places.items);
}

ExactLine line_of_seg(const MapGeometry& map, const TreeSeg& seg) {
    const MapLine& line = map.lines[seg.line];
    const int64_t x1 = map.x[line.v1], y1 = map.y[line.v1];
    const ExactLine l = line_through(x1, y1, map.x[line.v2] - x1, map.y[line.v2] - y1);
    return seg.side == 0 ? l : reversed(l);
}

// Two lines in one place run the same way when their coefficients have the same signs.
bool same_direction(const ExactLine& p, const ExactLine& q) {
    return (p.a > 0) == (q.a > 0) && (p.a < 0) == (q.a < 0) && (p.b > 0) == (q.b > 0) &&
           (p.b < 0) == (q.b < 0);
}

// How far a seg runs from a partition it lies along: the larger distance of its two ends, or
// kAlongSlack and more when it does not lie along it. It runs along it when its rounded ends
// or its line do: a short seg's rounded ends may point another way than its line.
double off_partition(const TreeNode& node, const TreeSeg& seg, const ExactLine& line) {
    const double length = std::hypot(double(node.dx), double(node.dy));
    auto parallel = [&](double sx, double sy) {
        const double seg_length = std::hypot(sx, sy);
        return seg_length != 0 &&
               std::abs(sx * node.dy - sy * node.dx) <= kAlongSine * length * seg_length;
    };
    if (length == 0 ||
        !(parallel(double(seg.x2 - seg.x1) / 65536, double(seg.y2 - seg.y1) / 65536) ||
          parallel(-double(line.b), double(line.a))))
        return kAlongSlack;
    auto distance = [&](int64_t x, int64_t y) {
        return std::abs((double(y) / 65536 - node.y) * node.dx -
                        (double(x) / 65536 - node.x) * node.dy) /
               length;
    };
    return std::max(distance(seg.x1, seg.y1), distance(seg.x2, seg.y2));
}

double along_approx(const ExactLine& l, double x, double y) {
    return -double(l.b) * x + double(l.a) * y;
}

double along_point(const ExactLine& l, const ExactPoint& p) {
    return along_approx(l, double(p.xn) / double(p.d), double(p.yn) / double(p.d));
}

Wide wide_gcd(Wide a, Wide b) {
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0)
        a = std::exchange(b, a % b);
    return a;
}

// The point of a line nearest to a 16.16 point: exactly, or where that fraction would not fit,
// of the point taken to whole units first.
ExactPoint projected(const ExactLine& line, int64_t x16, int64_t y16) {
    if (x16 % 65536 != 0 || y16 % 65536 != 0) {
        const Wide norm = Wide(line.a) * line.a + Wide(line.b) * line.b;
        const Wide off = Wide(line.a) * x16 + Wide(line.b) * y16 - Wide(line.c) * 65536;
        Wide xn = Wide(x16) * norm - line.a * off, yn = Wide(y16) * norm - line.b * off;
        Wide d = norm * 65536;
        const Wide g = wide_gcd(wide_gcd(xn, yn), d);
        xn /= g;
        yn /= g;
        d /= g;
        constexpr Wide kHeld = Wide(1) << 62;
        if (xn < kHeld && -xn < kHeld && yn < kHeld && -yn < kHeld && d < kHeld)
            return {int64_t(xn), int64_t(yn), int64_t(d)};
    }
    const int64_t x = (x16 + (x16 >= 0 ? 32768 : -32768)) / 65536;
    const int64_t y = (y16 + (y16 >= 0 ? 32768 : -32768)) / 65536;
    const Wide norm = Wide(line.a) * line.a + Wide(line.b) * line.b;
    const Wide off = Wide(line.a) * x + Wide(line.b) * y - line.c;
    return lowest_terms(x * norm - line.a * off, y * norm - line.b * off, norm);
}

// Where a seg's end lies exactly: its line's own vertex at that end when it stands there (a
// seg's start stored on its line's far vertex is a split rounded onto it); else, unless
// another seg of its line in the leaf meets it there, the corner of the edge nearest to it when
// a node builder's rounding explains the distance; else the point of its line nearest to it.
// None when that lies off the line's two ends.
struct SegEnd {
    ExactPoint at;
    bool vertex = false;  // the line's own vertex
    ExactPoint nearest{}; // when not: the point of the line nearest to the stored end
    bool near_from = false, near_to = false;     // a rounding of that corner, on the line
    double to_from = INFINITY, to_to = INFINITY; // how far along the edge from each corner
};
// An edge from one corner to the next, with what every seg end off its line's vertices is
// measured by, worked out once for the edge when the first such end needs it.
struct EdgeStretch {
    const ExactLine& edge;
    const ExactPoint& from;
    const ExactPoint& to;
    bool measured = false;
    double scale = 0, from_t = 0, to_t = 0;
};
void measure(EdgeStretch& s) {
    if (s.measured)
        return;
    s.scale = std::hypot(double(s.edge.a), double(s.edge.b));
    s.from_t = along_point(s.edge, s.from);
    s.to_t = along_point(s.edge, s.to);
    s.measured = true;
}
std::optional<SegEnd> exact_end(const Builder& b, const TreeSeg& seg, bool at_start, bool inner,
                                EdgeStretch& stretch) {
    const MapLine& line = b.map.lines[seg.line];
    const int64_t x = at_start ? seg.x1 : seg.x2, y = at_start ? seg.y1 : seg.y2;
    const uint16_t v = at_start == (seg.side == 0) ? line.v1 : line.v2;
    if (int64_t(b.map.x[v]) * 65536 == x && int64_t(b.map.y[v]) * 65536 == y)
        return SegEnd{whole_point(b.map.x[v], b.map.y[v]), true};
    const ExactLine& edge = stretch.edge;
    const ExactPoint &from = stretch.from, &to = stretch.to;
    measure(stretch);
    const ExactPoint a = whole_point(b.map.x[line.v1], b.map.y[line.v1]);
    const ExactPoint z = whole_point(b.map.x[line.v2], b.map.y[line.v2]);
    const ExactPoint& first = before(a, z, edge) ? a : z;
    const ExactPoint& last = before(a, z, edge) ? z : a;
    auto on_line = [&](const ExactPoint& p) {
        return !before(p, first, edge) && !before(last, p, edge);
    };
    SegEnd end;
    end.nearest = projected(edge, x, y);
    const double t = along_approx(edge, double(x) / 65536, double(y) / 65536);
    const double to_from = end.to_from = std::abs(t - stretch.from_t) / stretch.scale;
    const double to_to = end.to_to = std::abs(t - stretch.to_t) / stretch.scale;
    // A split inside the leaf stands for a corner only as that corner stored to 1/65536.
    const double slack = inner ? kFixedSlack : kSplitSlack;
    end.near_from = to_from <= slack && on_line(from);
    end.near_to = to_to <= slack && on_line(to);
    const bool from_nearer = to_from <= to_to;
    end.at = from_nearer && end.near_from ? from : !from_nearer && end.near_to ? to : end.nearest;
    if (!on_line(end.at))
        return std::nullopt;
    return end;
}

// A seg stored with its two ends on one point: a piece a node builder's rounding left nothing
// of. Unless it is the leaf's first seg, which gives the sector, it has no place in the loop.
bool stored_without_length(const TreeSeg& seg) {
    return seg.x1 == seg.x2 && seg.y1 == seg.y2;
}

// The seg a leaf's loop starts with: its first, or when that has no length, the first other seg
// of its line and side, which gives the same sector.
uint32_t loop_first_seg(const Builder& b, const TreeLeaf& leaf) {
    const TreeSeg& first = b.tree.segs[leaf.first];
    if (stored_without_length(first))
        for (uint32_t i = 1; i < leaf.count; ++i) {
            const TreeSeg& seg = b.tree.segs[leaf.first + i];
            if (seg.line == first.line && seg.side == first.side && !stored_without_length(seg))
                return i;
        }
    return 0;
}

// Marks the ends where one seg of the leaf ends and another of the same line and side starts: a
// split that no partition above the leaf made (some builders split lines at vertices that touch
// them), which lies where it is stored, not at a corner near it.
void mark_inner_ends(const Builder& b, LeafWork& w, const TreeLeaf& leaf) {
    w.inner.assign(leaf.count, 0);
    if (leaf.count < 2)
        return;
    // Seg j, of some length, ends where seg i, of some length, starts on the same line and side.
    auto mark = [&](uint32_t i, uint32_t j) {
        const TreeSeg& seg = b.tree.segs[leaf.first + i];
        const TreeSeg& other = b.tree.segs[leaf.first + j];
        if (j != i && other.x2 == seg.x1 && other.y2 == seg.y1 && other.line == seg.line &&
            other.side == seg.side && !stored_without_length(seg) &&
            !stored_without_length(other)) {
            w.inner[i] |= 1;
            w.inner[j] |= 2;
        }
    };
    // A leaf of a few segs compares them pair by pair sooner than it sorts their ends.
    constexpr uint32_t kFewSegs = 16;
    if (leaf.count <= kFewSegs) {
        for (uint32_t i = 0; i < leaf.count; ++i)
            for (uint32_t j = 0; j < leaf.count; ++j)
                mark(i, j);
        return;
    }
    w.ends.clear();
    for (uint32_t i = 0; i < leaf.count; ++i) {
        const TreeSeg& seg = b.tree.segs[leaf.first + i];
        if (!stored_without_length(seg))
            w.ends.push_back({{seg.x2, seg.y2}, i});
    }
    std::sort(w.ends.begin(), w.ends.end());
    for (uint32_t i = 0; i < leaf.count; ++i) {
        const TreeSeg& seg = b.tree.segs[leaf.first + i];
        const std::pair<int64_t, int64_t> start = {seg.x1, seg.y1};
        for (auto at = std::lower_bound(w.ends.begin(), w.ends.end(), std::pair{start, 0u});
             at != w.ends.end() && at->first == start; ++at)
            mark(i, at->second);
    }
}

// The stretch a seg takes along its edge from its two exact ends; none when it runs backwards,
// but one of no length at a corner when both its ends are roundings near that corner: a piece
// the builder split off next to the corner, which the partition there leaves nothing of.
std::optional<std::pair<ExactPoint, ExactPoint>>
span_of(const std::optional<SegEnd>& start_end, const std::optional<SegEnd>& end_end,
        const ExactLine& edge, const ExactPoint& from, const ExactPoint& to) {
    if (!start_end || !end_end)
        return std::nullopt;
    ExactPoint start = start_end->at, end = end_end->at;
    // Two ends that took one corner of an edge shorter than their rounding: when the other
    // corner is a rounding of one of them too, the seg runs from corner to corner.
    if (start == end && !end_end->vertex && end_end->near_to && before(start, to, edge))
        end = to;
    else if (start == end && !start_end->vertex && start_end->near_from && before(from, end, edge))
        start = from;
    // Else a seg shorter than the slack whose two ends took one corner: the end that is no
    // vertex of its line stays where it was stored, on the line.
    else if (start == end && !end_end->vertex)
        end = end_end->nearest;
    else if (start == end && !start_end->vertex)
        start = start_end->nearest;
    if (before(start, end, edge))
        return std::pair{start, end};
    if (start_end->to_from <= kSplitSlack && end_end->to_from <= kSplitSlack)
        return std::pair{from, from};
    if (start_end->to_to <= kSplitSlack && end_end->to_to <= kSplitSlack)
        return std::pair{to, to};
    return std::nullopt;
}

// The spans along an edge from `at` on, in order, minisegs between them. Segs that lie over one
// another (of lines laid over one another, or one seg twice) take their stretch in turn, a
// miniseg back along it before each and on to the farthest end after it, and none of the
// pieces over that stretch has a partner.
void lay_spans(const Builder& b, LeafWork& w, const ExactLine& edge, ExactPoint& at, uint32_t where,
               bool forward, std::vector<Piece>& loop) {
    // An edge holds a seg or two: sorted in place, stably, without the room a merge takes.
    for (std::size_t i = 1; i < w.spans.size(); ++i)
        for (std::size_t j = i; j > 0 && before(w.spans[j].from, w.spans[j - 1].from, edge); --j)
            std::swap(w.spans[j], w.spans[j - 1]);
    const std::size_t first = loop.size();
    for (const Span& span : w.spans) {
        const TreeSeg& seg = b.tree.segs[span.seg];
        if (loop.size() > first && before(span.from, at, edge)) {
            for (std::size_t i = first; i < loop.size(); ++i)
                loop[i].lone |=
                    before(span.from, loop[i].forward == forward ? loop[i].to : loop[i].from, edge);
            loop.push_back({at, span.from, kMiniseg, 0, where, !forward, true});
            loop.push_back({span.from, span.to, seg.line, seg.side, where, forward, true});
            if (before(span.to, at, edge))
                loop.push_back({span.to, at, kMiniseg, 0, where, forward, true});
            else
                at = span.to;
            continue;
        }
        if (before(at, span.from, edge))
            loop.push_back({at, span.from, kMiniseg, 0, where, forward});
        loop.push_back({span.from, span.to, seg.line, seg.side, where, forward});
        at = span.to;
    }
}

// The edge from one corner to the next, cut into the leaf's segs where they lie and minisegs
// along the rest; false when a seg on this edge's line does not fit on it.
bool cut_edge(const Builder& b, LeafWork& w, const TreeLeaf& leaf, const ExactPoint& from,
              const ExactPoint& to, uint32_t edge_line, std::vector<uint8_t>& placed,
              ExactPoint& first_start, std::vector<Piece>& loop) {
    const ExactLine edge = b.lines[edge_line];
    const ExactLine key = b.keys[edge_line];
    const uint32_t where = b.line_place[edge_line];
    std::vector<Span>& spans = w.spans;
    spans.clear();
    EdgeStretch stretch{edge, from, to};
    for (uint32_t i = 0; i < leaf.count; ++i) {
        if (w.seg_places[i] != where)
            continue;
        const TreeSeg& seg = b.tree.segs[leaf.first + i];
        if (!same_direction(b.lines[b.seg_lines[leaf.first + i]], edge))
            continue;
        if (i != w.first_seg && stored_without_length(seg)) {
            placed[i] = 1;
            continue;
        }
        const auto span =
            span_of(exact_end(b, seg, true, w.inner[i] & 1, stretch),
                    exact_end(b, seg, false, w.inner[i] & 2, stretch), edge, from, to);
        if (!span)
            return false;
        auto [start, end] = *span;
        // A partition that passes a vertex a little inside its line cuts the seg there.
        if (before(start, from, edge))
            start = from;
        if (before(to, end, edge))
            end = to;
        placed[i] = 1;
        if (!before(start, end, edge))
            continue;
        spans.push_back({start, end, leaf.first + i});
        if (i == w.first_seg)
            first_start = start;
    }
    const bool forward = same_direction(edge, key);
    ExactPoint at = from;
    lay_spans(b, w, edge, at, where, forward, loop);
    if (before(at, to, edge))
        loop.push_back({at, to, kMiniseg, 0, where, forward});
    return true;
}

// Turns the loop to start with the piece of its first seg's line and side from first_start: the
// engine takes the subsector's sector from that seg. False when no piece is that one.
bool start_at_first_seg(const Builder& b, const TreeLeaf& leaf, const ExactPoint& first_start,
                        std::vector<Piece>& loop) {
    const TreeSeg& first = b.tree.segs[leaf.first];
    const auto starts = std::find_if(loop.begin(), loop.end(), [&](const Piece& p) {
        return p.line == first.line && p.side == first.side && p.from == first_start;
    });
    if (starts == loop.end())
        return false;
    std::rotate(loop.begin(), starts, loop.end());
    return true;
}

// The leaf's loop from its region as the partitions cut it.
bool build_loop(Builder& b, LeafWork& w, uint32_t leaf_index, std::vector<Corner>& polygon) {
    const TreeLeaf& leaf = b.tree.leaves[leaf_index];
    b.loops[leaf_index].clear();
    const bool stated_area = !polygon.empty();
    for (uint32_t i = 0; i < leaf.count && !polygon.empty(); ++i)
        clip(polygon, b.lines, b.seg_lines[leaf.first + i], w.scratch);
    w.no_room = polygon.empty();
    if (polygon.empty()) {
        w.why_not = stated_area
                        ? "leaf " + std::to_string(leaf_index) + " lies wholly behind its own segs"
                        : "the partitions leave leaf " + std::to_string(leaf_index) + " no area";
        return false;
    }
    std::vector<uint8_t>& placed = w.placed;
    placed.assign(leaf.count, 0);
    mark_inner_ends(b, w, leaf);
    w.first_seg = loop_first_seg(b, leaf);
    w.seg_places.resize(leaf.count);
    for (uint32_t i = 0; i < leaf.count; ++i)
        w.seg_places[i] = b.line_place[b.seg_lines[leaf.first + i]];
    ExactPoint first_start{};
    std::vector<Piece>& loop = b.loops[leaf_index];
    loop.reserve(polygon.size() + 2 * leaf.count);
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const ExactPoint& to = polygon[(i + 1) % polygon.size()].at;
        if (!cut_edge(b, w, leaf, polygon[i].at, to, polygon[i].line, placed, first_start, loop)) {
            w.why_not = "a seg of leaf " + std::to_string(leaf_index) + " does not lie on its edge";
            return false;
        }
    }
    if (std::find(placed.begin(), placed.end(), 0) != placed.end()) {
        w.why_not = "a seg of leaf " + std::to_string(leaf_index) + " lies inside it";
        return false;
    }
    if (!start_at_first_seg(b, leaf, first_start, loop)) {
        w.no_room = true;
        w.why_not = "the first seg of leaf " + std::to_string(leaf_index) + " lies outside it";
        return false;
    }
    return true;
}

// What cutting the tree looks up beside the builder: each node's and leaf's parent (node * 2 +
// child), where the lines of the half-planes each node's children lie in start (child 0 on the
// right or on it), and the box every region is cut from.
struct TreeLinks {
    std::vector<uint32_t> node_parent, leaf_parent;
    uint32_t first_half = 0;
    const std::vector<Corner>* box = nullptr;
};

// The line of the half-plane that child (node * 2 + child) lies in.
uint32_t half_line(const TreeLinks& t, uint32_t child) {
    return t.first_half + child;
}

// A partition that a node builder took from a seg whose split end it had rounded runs a little
// off that seg's line, and may leave the seg just outside its leaf. Such a leaf is cut again
// from the box, along the seg's line itself instead of the partitions its segs lie along.
bool build_loop_along(Builder& b, LeafWork& w, uint32_t leaf, const TreeLinks& t) {
    const TreeLeaf& l = b.tree.leaves[leaf];
    std::vector<Corner> polygon = *t.box;
    bool changed = false;
    std::size_t depth = 0;
    for (uint32_t up = t.leaf_parent[leaf]; up != UINT32_MAX && depth <= t.node_parent.size();
         up = t.node_parent[up / 2], ++depth) {
        const TreeNode& node = b.tree.nodes[up / 2];
        if (node.dx == 0 && node.dy == 0)
            continue;
        const uint32_t cut = half_line(t, up);
        bool along = false;
        for (uint32_t i = 0; i < l.count && !along; ++i) {
            const ExactLine& line = b.lines[b.seg_lines[l.first + i]];
            const TreeSeg& seg = b.tree.segs[l.first + i];
            // A seg whose stored ends stray from its own line is no rounded piece of it: cut
            // along that line instead of the partition, the leaf would take a neighbour's room.
            const double norm = std::hypot(double(line.a), double(line.b));
            auto off_line = [&](int64_t x, int64_t y) {
                return std::abs(double(line.a) * double(x) / 65536 +
                                double(line.b) * double(y) / 65536 - double(line.c)) /
                       norm;
            };
            along = b.line_place[b.seg_lines[l.first + i]] != b.line_place[cut] &&
                    double(line.a) * b.lines[cut].a + double(line.b) * b.lines[cut].b > 0 &&
                    off_line(seg.x1, seg.y1) <= kSplitSlack &&
                    off_line(seg.x2, seg.y2) <= kSplitSlack &&
                    off_partition(node, seg, line) < kAlongSlack;
        }
        changed |= along;
        if (!along && !polygon.empty())
            clip(polygon, b.lines, cut, w.scratch);
    }
    return changed && build_loop(b, w, leaf, polygon);
}

// A leaf the partitions leave no room along its first seg (none at all, only behind its segs, or
// only beyond a rounded seg's end) is still in the tree, and the engine takes its sector from
// that seg. When its segs run one way along one line, its loop runs along them and back: a
// subsector of no area that still draws its walls.
bool build_flat_loop(Builder& b, LeafWork& w, uint32_t leaf_index, const TreeLinks& t) {
    const TreeLeaf& leaf = b.tree.leaves[leaf_index];
    const uint32_t line = b.seg_lines[leaf.first];
    const ExactLine edge = b.lines[line];
    if (edge.a == 0 && edge.b == 0)
        return false; // a line of no length, which no loop runs along
    for (uint32_t i = 1; i < leaf.count; ++i) {
        const uint32_t other = b.seg_lines[leaf.first + i];
        if (b.line_place[other] != b.line_place[line] || !same_direction(b.lines[other], edge))
            return false;
    }
    // Where the seg's line meets the partitions above the leaf: the split points its rounded
    // ends stand for.
    std::vector<ExactPoint> splits;
    std::size_t depth = 0;
    for (uint32_t up = t.leaf_parent[leaf_index]; up != UINT32_MAX && depth <= t.node_parent.size();
         up = t.node_parent[up / 2], ++depth) {
        ExactPoint at;
        if (meet(edge, b.lines[half_line(t, up)], at))
            splits.push_back(at);
    }
    const double scale = std::hypot(double(edge.a), double(edge.b));
    auto nearest_split = [&](int64_t x, int64_t y) {
        ExactPoint best = projected(edge, x, y);
        double best_off = kSplitSlack;
        const double t = along_approx(edge, double(x) / 65536, double(y) / 65536);
        for (const ExactPoint& at : splits)
            if (const double off = std::abs(t - along_point(edge, at)) / scale; off < best_off) {
                best = at;
                best_off = off;
            }
        return best;
    };
    mark_inner_ends(b, w, leaf);
    w.first_seg = loop_first_seg(b, leaf);
    std::vector<Span>& spans = w.spans;
    spans.clear();
    for (uint32_t i = 0; i < leaf.count; ++i) {
        const TreeSeg& seg = b.tree.segs[leaf.first + i];
        if (i != w.first_seg && stored_without_length(seg))
            continue;
        const ExactPoint near1 = nearest_split(seg.x1, seg.y1);
        const ExactPoint near2 = nearest_split(seg.x2, seg.y2);
        EdgeStretch at1{edge, near1, near1}, at2{edge, near2, near2};
        const auto span =
            span_of(exact_end(b, seg, true, w.inner[i] & 1, at1),
                    exact_end(b, seg, false, w.inner[i] & 2, at2), edge, near1, near2);
        if (!span)
            return false;
        if (span->first != span->second)
            spans.push_back({span->first, span->second, leaf.first + i});
    }
    if (spans.empty())
        return false;
    ExactPoint at{}, first_start{};
    for (const Span& span : spans) {
        if (span.seg == leaf.first + w.first_seg)
            first_start = span.from;
        if (&span == &spans.front() || before(span.from, at, edge))
            at = span.from;
    }
    const ExactPoint start = at;
    const uint32_t where = b.line_place[line];
    const bool forward = same_direction(edge, b.keys[line]);
    std::vector<Piece>& loop = b.loops[leaf_index];
    loop.clear();
    lay_spans(b, w, edge, at, where, forward, loop);
    loop.push_back({at, start, kMiniseg, 0, where, !forward});
    for (Piece& p : loop)
        p.lone = true;
    // A loop that cannot start with it is refused once rounded, as its first seg is checked.
    start_at_first_seg(b, leaf, first_start, loop);
    b.flat[leaf_index] = 1;
    if (w.flat_leaves++ == 0)
        w.first_flat = leaf_index;
    return true;
}

// A leaf's loop from its region; else cut again along its segs' lines, else one of no area.
bool make_leaf_loop(Builder& b, LeafWork& w, const TreeLinks& t, uint32_t leaf,
                    std::vector<Corner>& region) {
    if (build_loop(b, w, leaf, region))
        return true;
    // When the other tries fail too, the first one's reason is the leaf's own.
    const std::string why = w.why_not;
    const bool no_room = w.no_room;
    if (build_loop_along(b, w, leaf, t)) {
        b.along[leaf] = 1;
        return true;
    }
    if (no_room && build_flat_loop(b, w, leaf, t))
        return true;
    w.why_not = why;
    return false;
}

// A part of the tree still to cut: a node, or a leaf (kLeafChild set), with its region.
struct Cut {
    uint32_t child;
    std::vector<Corner> region;
};

// Cuts a part of the tree depth first, as the tree is walked from the root, making the loops of
// its leaves. With `parts` given, it makes none: each leaf, and each node with no more than
// part_leaves leaves beneath it, goes to parts with its region instead, in the walk's order.
// False with w.why_not set, or w.past_bound, when a leaf's loop cannot be made.
bool cut_tree(Builder& b, LeafWork& w, const TreeLinks& t, Cut start, std::vector<uint8_t>& reached,
              std::vector<Cut>* parts = nullptr,
              const std::vector<uint32_t>* leaves_under = nullptr, uint32_t part_leaves = 0) {
    if (start.child & kLeafChild) {
        const uint32_t leaf = start.child & ~kLeafChild;
        reached[leaf] = 1;
        return make_leaf_loop(b, w, t, leaf, start.region);
    }
    // The regions of the nodes still to cut, each in its own stretch of one pool of corners:
    // the last pushed ends the pool, so popping it frees its stretch.
    struct Region {
        uint32_t node;
        std::size_t begin, size;
    };
    std::vector<Corner> pool = std::move(start.region), region, part;
    std::vector<Region> stack = {{start.child, 0, pool.size()}};
    while (!stack.empty()) {
        const Region top = stack.back();
        stack.pop_back();
        region.assign(pool.begin() + std::ptrdiff_t(top.begin),
                      pool.begin() + std::ptrdiff_t(top.begin + top.size));
        pool.resize(top.begin);
        const uint32_t n = top.node;
        if (parts && n != start.child && (*leaves_under)[n] <= part_leaves) {
            parts->push_back({n, region});
            continue;
        }
        const TreeNode& node = b.tree.nodes[n];
        for (uint32_t c = 0; c < 2; ++c) {
            w.steps += region.size();
            if (w.steps > b.limits.path_steps) {
                w.past_bound = true;
                return false;
            }
            // A partition of no length sends every point to child 0. The second child takes
            // the region itself.
            const bool cuts = node.dx != 0 || node.dy != 0;
            if (c == 0)
                part = region;
            else if (cuts)
                part.swap(region);
            else
                part.clear();
            if (cuts)
                clip(part, b.lines, half_line(t, n * 2 + c), w.scratch);
            const uint32_t child = node.child[c];
            if (!(child & kLeafChild)) {
                stack.push_back({child, pool.size(), part.size()});
                pool.insert(pool.end(), part.begin(), part.end());
            } else if (parts) {
                parts->push_back({child, part});
            } else {
                const uint32_t leaf = child & ~kLeafChild;
                reached[leaf] = 1;
                if (!make_leaf_loop(b, w, t, leaf, part))
                    return false;
            }
        }
    }
    return true;
}

// Visits every node reached from the root after the nodes beneath it.
template <typename Visit> void visit_children_first(const BinaryTree& tree, Visit visit) {
    std::vector<uint8_t> done(tree.nodes.size(), 0);
    std::vector<uint32_t> stack = {uint32_t(tree.nodes.size() - 1)};
    while (!stack.empty()) {
        const uint32_t n = stack.back();
        bool ready = true;
        for (const uint32_t child : tree.nodes[n].child)
            if (!(child & kLeafChild) && !done[child]) {
                stack.push_back(child);
                ready = false;
            }
        if (!ready)
            continue;
        stack.pop_back();
        done[n] = 1;
        visit(n);
    }
}

// How many leaves lie beneath each node reached from the root.
std::vector<uint32_t> count_leaves_under(const BinaryTree& tree) {
    std::vector<uint32_t> under(tree.nodes.size(), 0);
    visit_children_first(tree, [&](uint32_t n) {
        for (const uint32_t child : tree.nodes[n].child)
            under[n] += child & kLeafChild ? 1 : under[child];
    });
    return under;
}

// The parts' loops on the builder's crew, this thread among them; true when every part's
// loops were made within the bound, the flat leaves then counted in the walk's order.
bool cut_parts(Builder& b, const TreeLinks& t, std::vector<Cut>& parts,
               std::vector<uint8_t>& reached, uint64_t steps_before) {
    struct Made {
        bool ok = false;
        uint64_t steps = 0;
        uint32_t flat_leaves = 0, first_flat = 0;
    };
    std::vector<Made> made(parts.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    run_on_crew(b.crew, [&] {
        LeafWork w;
        for (std::size_t k; !failed && (k = next++) < parts.size();) {
            w.steps = 0;
            w.flat_leaves = 0;
            made[k].ok = cut_tree(b, w, t, std::move(parts[k]), reached);
            if (!made[k].ok)
                failed = true;
            made[k].steps = w.steps;
            made[k].flat_leaves = w.flat_leaves;
            made[k].first_flat = w.first_flat;
        }
    });
    uint64_t steps = steps_before;
    for (const Made& m : made) {
        steps += m.steps;
        if (!m.ok || steps > b.limits.path_steps)
            return false;
        if (m.flat_leaves > 0 && b.flat_leaves == 0)
            b.first_flat = m.first_flat;
        b.flat_leaves += m.flat_leaves;
    }
    return true;
}

// Every leaf's loop, its region cut by the partitions on the way from the root: each node's
// region is cut once, for both its children. A large tree is cut in parts on several threads;
// where anything fails there, the tree is cut again in one walk, which stops where it fails, so
// that the reason given is always that walk's.
bool build_loops(Builder& b, const std::vector<Corner>& box) {
    const std::size_t nodes = b.tree.nodes.size();
    constexpr uint32_t kNone = UINT32_MAX;
    TreeLinks t;
    t.box = &box;
    t.node_parent.assign(nodes, kNone);
    t.leaf_parent.assign(b.tree.leaves.size(), kNone);
    for (uint32_t n = 0; n < nodes; ++n)
        for (uint32_t c = 0; c < 2; ++c) {
            const uint32_t child = b.tree.nodes[n].child[c];
            uint32_t& parent =
                child & kLeafChild ? t.leaf_parent[child & ~kLeafChild] : t.node_parent[child];
            if (parent != kNone) {
                b.why_not = "a leaf has two parents";
                return false;
            }
            parent = n * 2 + c;
        }
    const uint32_t root = uint32_t(nodes - 1);
    if (t.node_parent[root] != kNone) {
        b.why_not = "the root is a child of its own tree";
        return false;
    }
    // The half-plane each node's children lie in, and one line for all the segs on one side of a
    // linedef: numbered here, worked out on the crew.
    const std::size_t first_half = b.lines.size();
    t.first_half = uint32_t(first_half);
    const std::size_t first_side = first_half + nodes * 2;
    std::vector<uint32_t> line_of_side(b.map.lines.size() * 2, kNone), side_seg;
    for (uint32_t i = 0; i < b.tree.segs.size(); ++i) {
        const TreeSeg& seg = b.tree.segs[i];
        uint32_t& line = line_of_side[std::size_t(seg.line) * 2 + (seg.side != 0)];
        if (line == kNone) {
            line = uint32_t(first_side + side_seg.size());
            side_seg.push_back(i);
        }
        b.seg_lines.push_back(line);
    }
    b.lines.resize(first_side + side_seg.size());
    b.keys.resize(b.lines.size());
    share_out(b.crew, nodes, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t n = begin; n < end; ++n) {
            const TreeNode& node = b.tree.nodes[n];
            const ExactLine l = line_through(node.x, node.y, node.dx, node.dy);
            b.lines[first_half + n * 2] = l;
            b.lines[first_half + n * 2 + 1] = reversed(l);
            b.keys[first_half + n * 2] = b.keys[first_half + n * 2 + 1] = undirected(l);
        }
    });
    share_out(b.crew, side_seg.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            b.lines[first_side + k] = line_of_seg(b.map, b.tree.segs[side_seg[k]]);
            b.keys[first_side + k] = undirected(b.lines[first_side + k]);
        }
    });
    number_places(b);
    b.loops.resize(b.tree.leaves.size());
    b.flat.assign(b.tree.leaves.size(), 0);
    b.along.assign(b.tree.leaves.size(), 0);
    std::vector<uint8_t> reached(b.tree.leaves.size(), 0);
    bool cut = false;
    if (crew_size(b.crew) > 1) {
        const std::vector<uint32_t> under = count_leaves_under(b.tree);
        LeafWork top;
        std::vector<Cut> parts;
        const auto part_leaves = uint32_t(b.tree.leaves.size() / stretches_for(b.crew));
        cut = cut_tree(b, top, t, {root, box}, reached, &parts, &under, part_leaves) &&
              cut_parts(b, t, parts, reached, top.steps);
        if (!cut) {
            std::fill(b.flat.begin(), b.flat.end(), 0);
            std::fill(b.along.begin(), b.along.end(), 0);
            std::fill(reached.begin(), reached.end(), 0);
            b.flat_leaves = 0;
        }
    }
    if (!cut) {
        LeafWork w;
        if (!cut_tree(b, w, t, {root, box}, reached)) {
            b.why_not = w.why_not;
            b.past_bound = w.past_bound;
            return false;
        }
        b.flat_leaves = w.flat_leaves;
        b.first_flat = w.first_flat;
    }
    for (std::size_t leaf = 0; leaf < reached.size(); ++leaf)
        if (!reached[leaf]) {
            b.why_not = "leaf " + std::to_string(leaf) + " is not reached from the root";
            return false;
        }
    return true;
}

// Numbers by 64-bit keys, in one table of open addressing: a map's vertices and edges are
// looked up hundreds of thousands of times, and a node-based map spends more on allocating.
struct NumberByKey {
    static constexpr uint32_t kNone = UINT32_MAX;
    std::vector<uint64_t> keys;
    std::vector<uint32_t> numbers; // kNone where the slot is free
    std::size_t used = 0;

    explicit NumberByKey(std::size_t expected) {
        std::size_t size = 16;
        while (size < 2 * expected)
            size *= 2;
        keys.assign(size, 0);
        numbers.assign(size, kNone);
    }
    std::size_t slot(uint64_t key) const {
        // Every bit of the key stirred into the low ones: points on whole units share their
        // low sixteen bits, and a weaker mix piles them into long runs of the table.
        uint64_t h = (key ^ key >> 33) * 0xFF51AFD7ED558CCDu;
        h = (h ^ h >> 33) * 0xC4CEB9FE1A85EC53u;
        h ^= h >> 33;
        std::size_t i = h & (keys.size() - 1);
        while (numbers[i] != kNone && keys[i] != key)
            i = (i + 1) & (keys.size() - 1);
        return i;
    }
    // The key's number, given it when it had none; and whether it was given now.
    std::pair<uint32_t, bool> add(uint64_t key, uint32_t number) {
        if (2 * (used + 1) > keys.size())
            grow();
        const std::size_t i = slot(key);
        if (numbers[i] != kNone)
            return {numbers[i], false};
        keys[i] = key;
        numbers[i] = number;
        ++used;
        return {number, true};
    }
    uint32_t find(uint64_t key) const { return numbers[slot(key)]; }
    void grow() {
        std::vector<uint64_t> old_keys(keys.size() * 2, 0);
        std::vector<uint32_t> old_numbers(numbers.size() * 2, kNone);
        old_keys.swap(keys);
        old_numbers.swap(numbers);
        used = 0;
        for (std::size_t i = 0; i < old_keys.size(); ++i)
            if (old_numbers[i] != kNone)
                add(old_keys[i], old_numbers[i]);
    }
};

// Splits every edge where a corner of another subsector lies on it, so that both sides of each
// shared edge have the same corners.
void split_at_corners(Builder& b) {
    std::size_t pieces = 0;
    for (const std::vector<Piece>& loop : b.loops)
        pieces += loop.size();
    // Each distinct corner once, by number, so that corners compare and sort as numbers.
    FirstSeen<ExactPoint> table(pieces);
    // Every place's corners, each once, and which ways its edges run: 1 along the place's
    // line, 2 against it.
    std::vector<std::pair<uint32_t, uint32_t>> on_place; // (place, corner)
    on_place.reserve(2 * pieces);
    std::vector<uint8_t> ways(b.places.size(), 0);
    std::vector<std::pair<uint32_t, uint32_t>> ends; // each piece's two corners, loop by loop
    ends.reserve(pieces);
    for (const std::vector<Piece>& loop : b.loops) {
        // A loop's pieces run end to start: each end is the next piece's start, numbered once.
        uint32_t loop_start = 0;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Piece& p = loop[i];
            const uint32_t from =
                i > 0 && loop[i - 1].to == p.from ? ends.back().second : table.number(p.from);
            if (i == 0)
                loop_start = from;
            const uint32_t to =
                i + 1 == loop.size() && p.to == loop[0].from ? loop_start : table.number(p.to);
            ends.push_back({from, to});
            on_place.push_back({p.place, from});
            on_place.push_back({p.place, to});
            ways[p.place] |= p.forward ? 1 : 2;
        }
    }
    // By place, counted first, each place's few corners sorted and made unique in place:
    // place k's corners are along[place_start[k] .. place_start[k] + corners_on[k]), and the
    // corner noted i-th in on_place is the slot_of[i]-th of its place's.
    std::vector<uint32_t> place_start(b.places.size() + 1), corners_on(b.places.size()), along;
    std::vector<uint32_t> slot_of;
    std::vector<uint64_t> by_place; // each corner, in the high half, beside where it was noted
    auto settle = [&] {
        std::fill(place_start.begin(), place_start.end(), 0);
        for (const auto& [where, corner] : on_place)
            ++place_start[where + 1];
        for (std::size_t k = 1; k < place_start.size(); ++k)
            place_start[k] += place_start[k - 1];
        along.resize(on_place.size());
        slot_of.resize(on_place.size());
        by_place.resize(on_place.size());
        std::vector<uint32_t> fill(place_start.begin(), place_start.end() - 1);
        for (std::size_t i = 0; i < on_place.size(); ++i)
            by_place[fill[on_place[i].first]++] = uint64_t(on_place[i].second) << 32 | i;
        share_out(b.crew, b.places.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                const auto first = by_place.begin() + place_start[k];
                const auto last = by_place.begin() + place_start[k + 1];
                std::sort(first, last);
                uint32_t count = 0;
                for (auto at = first; at != last; ++at) {
                    const auto corner = uint32_t(*at >> 32);
                    if (count == 0 || along[place_start[k] + count - 1] != corner)
                        along[place_start[k] + count++] = corner;
                    slot_of[uint32_t(*at)] = count - 1;
                }
                corners_on[k] = count;
            }
        });
    };
    settle();

    // A corner of a subsector that only touches another's edge, its own edges going elsewhere,
    // lies on that edge all the same: found by 64-unit cells, tested exactly.
    constexpr double kCell = 64;
    const std::vector<ExactPoint>& points = table.items;
    std::vector<double> px(points.size()), py(points.size());
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        px[i] = double(points[i].xn) / double(points[i].d);
        py[i] = double(points[i].yn) / double(points[i].d);
        min_x = i == 0 ? px[i] : std::min(min_x, px[i]);
        min_y = i == 0 ? py[i] : std::min(min_y, py[i]);
        max_x = i == 0 ? px[i] : std::max(max_x, px[i]);
        max_y = i == 0 ? py[i] : std::max(max_y, py[i]);
    }
    const auto columns = std::size_t((max_x - min_x) / kCell) + 1;
    const auto rows = std::size_t((max_y - min_y) / kCell) + 1;
    auto column = [&](double x) {
        return std::size_t(std::clamp((x - min_x) / kCell, 0.0, double(columns - 1)));
    };
    auto row = [&](double y) {
        return std::size_t(std::clamp((y - min_y) / kCell, 0.0, double(rows - 1)));
    };
    // The corners by cell, counted first: cell c holds in_cell[cell_start[c] .. cell_start[c+1]),
    // each with its position, so that a walk through a cell reads one stretch of memory.
    struct InCell {
        double x, y;
        uint32_t corner;
    };
    std::vector<uint32_t> cell_start(columns * rows + 1, 0);
    std::vector<InCell> in_cell(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        ++cell_start[column(px[i]) * rows + row(py[i]) + 1];
    for (std::size_t c = 1; c < cell_start.size(); ++c)
        cell_start[c] += cell_start[c - 1];
    {
        std::vector<uint32_t> fill(cell_start.begin(), cell_start.end() - 1);
        for (std::size_t i = 0; i < points.size(); ++i)
            in_cell[fill[column(px[i]) * rows + row(py[i])]++] = {px[i], py[i], uint32_t(i)};
    }
    // The corners of subsectors that may lie over others' edges (those of no area, and those
    // cut along their segs' lines past their partitions), and the cells they are in.
    std::vector<uint8_t> lone_corner(points.size(), 0), lone_cell(columns * rows, 0);
    std::vector<uint32_t> lone;
    // So few that a shared edge tests them all sooner than it walks its cells.
    constexpr std::size_t kFewLone = 32;
    // Each piece's first in the loops' order, by leaf; and the edges with the same two corners
    // the other way round.
    std::vector<std::size_t> first_piece(b.loops.size() + 1, 0);
    NumberByKey edge_at(ends.size());
    {
        std::size_t piece = 0;
        for (std::size_t leaf = 0; leaf < b.loops.size(); ++leaf) {
            first_piece[leaf] = piece;
            for (std::size_t i = 0; i < b.loops[leaf].size(); ++i, ++piece) {
                const uint32_t q = ends[piece].first;
                if ((b.flat[leaf] || b.along[leaf]) && !lone_corner[q]) {
                    lone_corner[q] = 1;
                    lone_cell[column(px[q]) * rows + row(py[q])] = 1;
                    lone.push_back(q);
                }
                if (!b.loops[leaf][i].lone)
                    edge_at.add(uint64_t(q) << 32 | ends[piece].second, uint32_t(piece));
            }
        }
        first_piece[b.loops.size()] = piece;
    }
    // Each piece's corners found apart, by stretches of leaves, and noted in the leaves' order.
    auto scan_piece = [&](const Piece& p, std::size_t piece,
                          std::vector<std::pair<uint32_t, uint32_t>>& found) {
        // One edge seen from both sides has a subsector on each, which hold all the ground on
        // either side of it: no corner of a third lies inside it, but one that may lie over
        // others' may.
        const uint32_t from_corner = ends[piece].first, to_corner = ends[piece].second;
        const bool shared = (corners_on[p.place] <= 2 && ways[p.place] == 3) ||
                            (!p.lone && edge_at.find(uint64_t(to_corner) << 32 | from_corner) !=
                                            NumberByKey::kNone);
        if (shared && lone.empty())
            return;
        const ExactLine& key = b.places[p.place];
        const ExactPoint& first = p.forward ? p.from : p.to;
        const ExactPoint& last = p.forward ? p.to : p.from;
        const auto known = along.begin() + place_start[p.place];
        const auto known_end = known + corners_on[p.place];
        const double x1 = px[from_corner], y1 = py[from_corner];
        const double x2 = px[to_corner], y2 = py[to_corner];
        // Only a corner the doubles put nearly on the line is tested exactly.
        const double a = double(key.a), bb = double(key.b), c = double(key.c);
        const double slack = 1e-9 * (std::abs(a) + std::abs(bb)) * 65536 + 1e-9 * std::abs(c);
        constexpr double kNear = 1e-3;
        const double lo_x = std::min(x1, x2) - kNear, hi_x = std::max(x1, x2) + kNear;
        const double lo_y = std::min(y1, y2) - kNear, hi_y = std::max(y1, y2) + kNear;
        auto test = [&](uint32_t q, double x, double y) {
            if (q == from_corner || q == to_corner || std::abs(a * x + bb * y - c) > slack)
                return;
            if (std::binary_search(known, known_end, q))
                return; // a corner the place has already
            const ExactPoint& at = points[q];
            if (side_of(at, key) == 0 && before(first, at, key) && before(at, last, key))
                found.push_back({p.place, q});
        };
        if (shared && lone.size() <= kFewLone) {
            for (const uint32_t q : lone)
                if (px[q] >= lo_x && px[q] <= hi_x && py[q] >= lo_y && py[q] <= hi_y)
                    test(q, px[q], py[q]);
            return;
        }
        // The cells along the piece, column by column, each a little wider: a long slanting
        // edge crosses far fewer than its box holds.
        const bool slants = std::abs(x2 - x1) > kNear;
        const double slope = slants ? (y2 - y1) / (x2 - x1) : 0;
        const double pad = kNear * (1 + std::abs(slope));
        for (std::size_t cx = column(lo_x); cx <= column(hi_x); ++cx) {
            std::size_t r1 = row(lo_y), r2 = row(hi_y);
            if (slants) {
                const double from = std::max(lo_x, min_x + double(cx) * kCell - kNear);
                const double to = std::min(hi_x, min_x + double(cx + 1) * kCell + kNear);
                const double ya = y1 + (from - x1) * slope, yb = y1 + (to - x1) * slope;
                r1 = std::max(r1, row(std::min(ya, yb) - pad));
                r2 = std::min(r2, row(std::max(ya, yb) + pad));
            }
            for (std::size_t cy = r1; cy <= r2; ++cy) {
                if (shared && !lone_cell[cx * rows + cy])
                    continue;
                for (uint32_t k = cell_start[cx * rows + cy]; k < cell_start[cx * rows + cy + 1];
                     ++k)
                    if (const InCell& at = in_cell[k]; !shared || lone_corner[at.corner])
                        test(at.corner, at.x, at.y);
            }
        }
    };
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> found(stretches_for(b.crew));
    share_out(b.crew, b.loops.size(), [&](std::size_t k, std::size_t begin, std::size_t end) {
        for (std::size_t leaf = begin; leaf < end; ++leaf)
            for (std::size_t i = 0; i < b.loops[leaf].size(); ++i)
                scan_piece(b.loops[leaf][i], first_piece[leaf] + i, found[k]);
    });
    const std::size_t noted = on_place.size();
    for (const auto& stretch : found)
        on_place.insert(on_place.end(), stretch.begin(), stretch.end());
    if (on_place.size() > noted)
        settle();
    // Each place's corners in order along it, where there are more than an edge's two: rank
    // gives a corner's place in that order, by its slot among the place's corners by number.
    if (std::none_of(corners_on.begin(), corners_on.end(), [](uint32_t n) { return n > 2; }))
        return;
    std::vector<uint32_t> rank(along.size(), 0), sorted(along.size(), 0);
    auto rank_place = [&](std::size_t k, std::vector<uint32_t>& order,
                          std::vector<double>& position) {
        const uint32_t count = corners_on[k];
        if (count <= 2)
            return;
        const ExactLine& key = b.places[k];
        const uint32_t first = place_start[k];
        position.resize(count);
        order.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            const ExactPoint& q = points[along[first + i]];
            position[i] =
                (-double(key.b) * double(q.xn) + double(key.a) * double(q.yn)) / double(q.d);
            order[i] = i;
        }
        // As before() orders them, each position worked out once.
        std::sort(order.begin(), order.end(), [&](uint32_t p, uint32_t q) {
            if (position[p] < position[q] - 1e-3)
                return true;
            if (position[p] > position[q] + 1e-3)
                return false;
            const ExactPoint& x = points[along[first + p]];
            const ExactPoint& y = points[along[first + q]];
            return ::along(x, key) * y.d < ::along(y, key) * x.d;
        });
        for (uint32_t i = 0; i < count; ++i)
            rank[first + order[i]] = i;
        // The slots by rank, for the walk from one end of a piece to the other.
        for (uint32_t i = 0; i < count; ++i)
            order[i] = along[first + order[i]];
        std::copy(order.begin(), order.end(), sorted.begin() + first);
    };
    share_out(b.crew, b.places.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<uint32_t> order;
        std::vector<double> position;
        for (std::size_t k = begin; k < end; ++k)
            rank_place(k, order, position);
    });
    // Each piece's two corners' ranks along its place, and whether any corner lies between them:
    // a loop with no piece to split is left as it is.
    auto split_loop = [&](std::size_t leaf, std::vector<Piece>& split,
                          std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>>& ranks) {
        std::vector<Piece>& loop = b.loops[leaf];
        ranks.resize(loop.size());
        bool splits = false;
        for (std::size_t i = 0, piece = first_piece[leaf]; i < loop.size(); ++i, ++piece) {
            const uint32_t place = loop[i].place;
            if (corners_on[place] <= 2)
                continue; // nothing lies between its ends
            ranks[i] = {std::ptrdiff_t(rank[place_start[place] + slot_of[2 * piece]]),
                        std::ptrdiff_t(rank[place_start[place] + slot_of[2 * piece + 1]])};
            splits |= std::abs(ranks[i].first - ranks[i].second) > 1;
        }
        if (!splits)
            return;
        split.clear();
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Piece& p = loop[i];
            if (corners_on[p.place] <= 2) {
                split.push_back(p);
                continue;
            }
            const auto [from, to] = ranks[i];
            const std::ptrdiff_t step = from < to ? 1 : -1;
            ExactPoint at = p.from;
            for (std::ptrdiff_t k = from + step; k != to; k += step) {
                const ExactPoint& next = points[sorted[place_start[p.place] + std::size_t(k)]];
                split.push_back({at, next, p.line, p.side, p.place, p.forward, p.lone});
                at = next;
            }
            split.push_back({at, p.to, p.line, p.side, p.place, p.forward, p.lone});
        }
        loop.swap(split);
    };
    share_out(b.crew, b.loops.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<Piece> split;
        std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> ranks;
        for (std::size_t leaf = begin; leaf < end; ++leaf)
            split_loop(leaf, split, ranks);
    });
}

// To the nearest 1/65536, halves away from zero.
int32_t to_fixed(int64_t n, int64_t d) {
    if (d == 1)
        return int32_t(n * 65536);
    // Most corners' numerators leave room for the scale in 64 bits, where dividing is quicker.
    constexpr int64_t kRoom = int64_t(1) << 47;
    if (n > -kRoom && n < kRoom) {
        const int64_t scaled = n * 65536;
        const int64_t q = scaled / d, r = scaled % d;
        const int64_t size = r < 0 ? -r : r;
        return int32_t(size >= d - size ? q + (scaled < 0 ? -1 : 1) : q);
    }
    const Wide scaled = Wide(n) * 65536;
    Wide q = scaled / d;
    const Wide r = scaled % d;
    if (2 * (r < 0 ? -r : r) >= d)
        q += scaled < 0 ? -1 : 1;
    return int32_t(q);
}

struct GlSeg {
    uint32_t v1, partner, line;
    uint8_t side;
    bool lone;
};

struct Bounds {
    int32_t top = INT32_MIN, bottom = INT32_MAX, left = INT32_MAX, right = INT32_MIN;
    void add(int32_t x, int32_t y) {
        top = std::max(top, y);
        bottom = std::min(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
    }
    void add(const Bounds& o) {
        top = std::max(top, o.top);
        bottom = std::min(bottom, o.bottom);
        left = std::min(left, o.left);
        right = std::max(right, o.right);
    }
};

int16_t whole_floor(int32_t v) {
    return int16_t(
        std::clamp<int32_t>(v >= 0 ? v / 65536 : -((-int64_t(v) + 65535) / 65536), -32768, 32767));
}
int16_t whole_ceil(int32_t v) {
    return int16_t(std::clamp<int64_t>(
        v >= 0 ? (int64_t(v) + 65535) / 65536 : -(-int64_t(v) / 65536), -32768, 32767));
}

// The lump, or why it cannot be written; past_bound when a bound on the work stands in the way.
GlNodes build_tree(const BinaryTree& tree, const MapGeometry& map, const GlLimits& limits,
                   WorkCrew* crew, bool& past_bound) {
    GlNodes result;
    Builder b(tree, map, limits);
    b.crew = crew;
    if (tree.leaves.size() > limits.leaves) {
        past_bound = true;
        return result;
    }
    int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (std::size_t i = 0; i < map.x.size(); ++i) {
        min_x = i == 0 ? map.x[i] : std::min<int64_t>(min_x, map.x[i]);
        max_x = i == 0 ? map.x[i] : std::max<int64_t>(max_x, map.x[i]);
        min_y = i == 0 ? map.y[i] : std::min<int64_t>(min_y, map.y[i]);
        max_y = i == 0 ? map.y[i] : std::max<int64_t>(max_y, map.y[i]);
    }
    min_x = std::max<int64_t>(min_x - kMargin, -32768);
    min_y = std::max<int64_t>(min_y - kMargin, -32768);
    max_x = std::min<int64_t>(max_x + kMargin, 32767);
    max_y = std::min<int64_t>(max_y + kMargin, 32767);
    // The box's four lines, two for each node and at most one for each seg.
    const std::size_t lines = 4 + 2 * tree.nodes.size() + tree.segs.size();
    b.lines.reserve(lines);
    b.keys.reserve(lines);
    b.seg_lines.reserve(tree.segs.size());
    // Clockwise, so that the inside is on the right of every edge.
    const std::vector<Corner> box = {
        {whole_point(min_x, min_y), add_line(b, line_through(min_x, min_y, 0, 1))},
        {whole_point(min_x, max_y), add_line(b, line_through(min_x, max_y, 1, 0))},
        {whole_point(max_x, max_y), add_line(b, line_through(max_x, max_y, 0, -1))},
        {whole_point(max_x, min_y), add_line(b, line_through(max_x, min_y, -1, 0))},
    };
    if (!build_loops(b, box)) {
        result.why_not = b.why_not;
        past_bound = b.past_bound;
        return result;
    }
    split_at_corners(b);
    const std::vector<std::vector<Piece>>& loops = b.loops;

    // Vertices: the map's own where a corner stands on one, else new ones, one per place.
    NumberByKey vertex_at(map.x.size() + tree.segs.size());
    auto key_of = [](int32_t x, int32_t y) { return uint64_t(uint32_t(x)) << 32 | uint32_t(y); };
    for (std::size_t i = 0; i < map.x.size(); ++i)
        vertex_at.add(key_of(map.x[i] * 65536, map.y[i] * 65536), uint32_t(i));
    std::vector<std::pair<int32_t, int32_t>> added;
    std::vector<std::pair<int32_t, int32_t>> fixed_of(map.x.size());
    for (std::size_t i = 0; i < map.x.size(); ++i)
        fixed_of[i] = {map.x[i] * 65536, map.y[i] * 65536};
    // Each piece's start to 1/65536, worked out on the crew: leaf k's are fixed_at[piece_at[k]..].
    std::vector<std::size_t> piece_at(loops.size() + 1, 0);
    for (std::size_t leaf = 0; leaf < loops.size(); ++leaf)
        piece_at[leaf + 1] = piece_at[leaf] + loops[leaf].size();
    std::vector<std::pair<int32_t, int32_t>> fixed_at(piece_at.back());
    share_out(b.crew, loops.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t leaf = begin; leaf < end; ++leaf)
            for (std::size_t i = 0; i < loops[leaf].size(); ++i) {
                const ExactPoint& p = loops[leaf][i].from;
                fixed_at[piece_at[leaf] + i] = {to_fixed(p.xn, p.d), to_fixed(p.yn, p.d)};
            }
    });
    auto vertex = [&](std::size_t piece) {
        const auto [x, y] = fixed_at[piece];
        const auto [number, fresh] =
            vertex_at.add(key_of(x, y), uint32_t(map.x.size() + added.size()));
        if (fresh) {
            added.push_back({x, y});
            fixed_of.push_back({x, y});
        }
        return number;
    };
    // Each piece's corner, numbered in the loops' order; then, on the crew, each loop's segs:
    // each piece ends where the next starts, and one that rounds to no length goes.
    std::vector<uint32_t> corner_of(piece_at.back());
    for (std::size_t piece = 0; piece < corner_of.size(); ++piece)
        corner_of[piece] = vertex(piece);
    auto kept = [&](std::size_t leaf, std::size_t i) {
        const std::size_t n = loops[leaf].size(), at = piece_at[leaf];
        return corner_of[at + i] != corner_of[at + (i + 1) % n];
    };
    std::vector<uint32_t> counts(loops.size(), 0);
    share_out(b.crew, loops.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t leaf = begin; leaf < end; ++leaf)
            for (std::size_t i = 0; i < loops[leaf].size(); ++i)
                counts[leaf] += kept(leaf, i);
    });
    std::vector<std::size_t> seg_at(loops.size() + 1, 0);
    for (std::size_t leaf = 0; leaf < loops.size(); ++leaf)
        seg_at[leaf + 1] = seg_at[leaf] + counts[leaf];
    // Only the leaves up to the first whose segs go past the bound count: of those, each one's
    // segs, and whether it rounds to less than an area or starts with another seg than the
    // binary leaf's, or holds segs over one another.
    const auto upto =
        std::min(loops.size(),
                 std::size_t(std::upper_bound(seg_at.begin() + 1, seg_at.end(), limits.gl_segs) -
                             seg_at.begin()));
    std::vector<GlSeg> segs(seg_at[upto]);
    std::vector<Bounds> leaf_bounds(loops.size());
    std::vector<uint8_t> unheld(upto, 0), stacked(upto, 0);
    share_out(b.crew, upto, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t leaf = begin; leaf < end; ++leaf) {
            const std::size_t start = seg_at[leaf], count = counts[leaf];
            for (std::size_t i = 0, at = start; i < loops[leaf].size(); ++i)
                if (kept(leaf, i)) {
                    const Piece& p = loops[leaf][i];
                    segs[at++] = {corner_of[piece_at[leaf] + i], kNoPartner, p.line, p.side,
                                  p.lone};
                }
            Wide area = 0;
            for (std::size_t i = start; i < start + count; ++i) {
                const auto [x1, y1] = fixed_of[segs[i].v1];
                const auto [x2, y2] = fixed_of[segs[i + 1 < start + count ? i + 1 : start].v1];
                area += Wide(x1) * y2 - Wide(x2) * y1;
                leaf_bounds[leaf].add(x1, y1);
            }
            const TreeSeg& first = tree.segs[tree.leaves[leaf].first];
            const bool held = b.flat[leaf] ? count >= 2 : count >= 3 && area < 0;
            unheld[leaf] =
                !held || segs[start].line != first.line || segs[start].side != first.side;
            stacked[leaf] = !b.flat[leaf] && std::any_of(loops[leaf].begin(), loops[leaf].end(),
                                                         [](const Piece& p) { return p.lone; });
        }
    });
    for (std::size_t leaf = 0; leaf < upto; ++leaf) {
        if (unheld[leaf]) {
            result.why_not = "leaf " + std::to_string(leaf) + " rounds to less than an area";
            return result;
        }
        if (stacked[leaf] && b.stacked_leaves++ == 0)
            b.first_stacked = uint32_t(leaf);
    }
    if (seg_at[upto] > limits.gl_segs) {
        past_bound = true;
        return result;
    }
    // Partners: the neighbouring subsector's edge with the same ends the other way round. A lone
    // edge has none.
    NumberByKey edge_at(segs.size());
    for (std::size_t leaf = 0; leaf < counts.size(); ++leaf) {
        const std::size_t first = seg_at[leaf], last = first + counts[leaf];
        for (std::size_t i = first; i < last; ++i) {
            const uint32_t v2 = segs[i + 1 < last ? i + 1 : first].v1;
            const GlSeg& s = segs[i];
            if (s.lone || (s.line != kMiniseg && map.lines[s.line].side[1] == kNoSide))
                continue; // nothing lies behind a one-sided line
            if (!edge_at.add(uint64_t(s.v1) << 32 | v2, uint32_t(i)).second) {
                result.why_not = "two subsectors share an edge the same way round";
                return result;
            }
        }
    }
    share_out(b.crew, counts.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t leaf = begin; leaf < end; ++leaf) {
            const std::size_t first = seg_at[leaf], last = first + counts[leaf];
            for (std::size_t i = first; i < last; ++i) {
                const uint32_t v2 = segs[i + 1 < last ? i + 1 : first].v1;
                GlSeg& s = segs[i];
                if (s.lone || (s.line != kMiniseg && map.lines[s.line].side[1] == kNoSide))
                    continue;
                if (const uint32_t partner = edge_at.find(uint64_t(v2) << 32 | s.v1);
                    partner != NumberByKey::kNone)
                    s.partner = partner;
            }
        }
    });

    // A loop that rounding turned back so far that one end lies on the other edge, as the
    // read-back finds corners on edges without a partner: within 1.5/65536 of its line and more
    // than that inside its ends. Folds of pieces shorter than that are rounding's own.
    std::vector<uint8_t> folded(counts.size(), 0);
    share_out(b.crew, counts.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t leaf = begin; leaf < end; ++leaf) {
            const std::size_t first = seg_at[leaf], last = first + counts[leaf];
            for (std::size_t i = first; i < last && !folded[leaf]; ++i) {
                const std::size_t j = i + 1 < last ? i + 1 : first;
                const std::size_t k = j + 1 < last ? j + 1 : first;
                if (segs[i].lone && segs[j].lone)
                    continue;
                const auto [x1, y1] = fixed_of[segs[i].v1];
                const auto [x2, y2] = fixed_of[segs[j].v1];
                const auto [x3, y3] = fixed_of[segs[k].v1];
                const double dx1 = double(x2) - x1, dy1 = double(y2) - y1;
                const double dx2 = double(x3) - x2, dy2 = double(y3) - y2;
                const double cross = std::abs(dx1 * dy2 - dy1 * dx2);
                const double back = -(dx1 * dx2 + dy1 * dy2);
                auto lies_on = [&](const GlSeg& edge_seg, double edge) {
                    return edge_seg.partner == kNoPartner && cross <= kOnEdge * edge &&
                           back > kOnEdge * edge && edge - back / edge > kOnEdge;
                };
                folded[leaf] = back > 0 && (lies_on(segs[i], std::hypot(dx1, dy1)) ||
                                            lies_on(segs[j], std::hypot(dx2, dy2)));
            }
        }
    });
    if (const auto at = std::find(folded.begin(), folded.end(), 1); at != folded.end()) {
        result.why_not =
            "leaf " + std::to_string(at - folded.begin()) + " rounds to less than an area";
        return result;
    }

    // Node boxes: the binary node's, grown to hold the loops beneath it.
    std::vector<Bounds> node_bounds(tree.nodes.size());
    auto child_bounds = [&](uint32_t child) {
        return child & kLeafChild ? leaf_bounds[child & ~kLeafChild] : node_bounds[child];
    };
    visit_children_first(tree, [&](uint32_t n) {
        for (const uint32_t child : tree.nodes[n].child)
            node_bounds[n].add(child_bounds(child));
    });

    // Each kind of leaf the rules for subsectors bend for, named once.
    auto leaves = [](uint32_t first, uint32_t count, const std::string& one,
                     const std::string& more) {
        return "leaf " + std::to_string(first) +
               (count == 1 ? one : " and " + std::to_string(count - 1) + more);
    };
    if (b.flat_leaves > 0)
        result.note = leaves(b.first_flat, b.flat_leaves,
                             " has no room along its segs; it is carried as a GL subsector",
                             " more have no room along their segs; each is carried as a GL "
                             "subsector") +
                      " of no area along them";
    if (b.stacked_leaves > 0)
        result.note += (result.note.empty() ? "" : "; ") +
                       leaves(b.first_stacked, b.stacked_leaves, " holds", " more hold") +
                       " segs that lie over one another; they are carried in turn along their "
                       "stretch, with minisegs back and on between them, and without partners";
    const bool wide_lines =
        std::any_of(segs.begin(), segs.end(), [](const GlSeg& s) { return s.line == 0xFFFF; });
    const std::size_t seg_size = wide_lines ? 13 : 11;
    // Every record has its own size, so the segs and nodes are written on the crew, each at
    // its place in the lump.
    std::string& out = result.lump;
    const std::size_t segs_at = 4 + 8 + 8 * added.size() + 4 + 4 * counts.size() + 4;
    const std::size_t nodes_at = segs_at + seg_size * segs.size() + 4;
    out.resize(nodes_at + 32 * tree.nodes.size());
    auto* const lump = reinterpret_cast<unsigned char*>(out.data());
    auto* at = lump;
    auto u32 = [](unsigned char*& to, uint32_t v) {
        put_u32(to, v);
        to += 4;
    };
    auto u16 = [](unsigned char*& to, uint32_t v) {
        put_u16(to, uint16_t(v));
        to += 2;
    };
    std::memcpy(at, wide_lines ? "XGL2" : "XGLN", 4);
    at += 4;
    u32(at, uint32_t(map.x.size()));
    u32(at, uint32_t(added.size()));
    for (const auto& [x, y] : added) {
        u32(at, uint32_t(x));
        u32(at, uint32_t(y));
    }
    u32(at, uint32_t(counts.size()));
    for (const uint32_t count : counts)
        u32(at, count);
    u32(at, uint32_t(segs.size()));
    share_out(b.crew, segs.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        unsigned char* to = lump + segs_at + seg_size * begin;
        for (std::size_t i = begin; i < end; ++i) {
            const GlSeg& s = segs[i];
            u32(to, s.v1);
            u32(to, s.partner);
            if (wide_lines)
                u32(to, s.line);
            else
                u16(to, s.line == kMiniseg ? 0xFFFF : s.line);
            *to++ = s.side;
        }
    });
    at = lump + nodes_at - 4;
    u32(at, uint32_t(tree.nodes.size()));
    share_out(b.crew, tree.nodes.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        unsigned char* to = lump + nodes_at + 32 * begin;
        for (std::size_t n = begin; n < end; ++n) {
            const TreeNode& node = tree.nodes[n];
            for (const int32_t v : {node.x, node.y, node.dx, node.dy})
                u16(to, uint32_t(v));
            for (int c = 0; c < 2; ++c) {
                const Bounds inner = child_bounds(node.child[c]);
                u16(to, uint32_t(std::max<int32_t>(node.bbox[c][0], whole_ceil(inner.top))));
                u16(to, uint32_t(std::min<int32_t>(node.bbox[c][1], whole_floor(inner.bottom))));
                u16(to, uint32_t(std::min<int32_t>(node.bbox[c][2], whole_floor(inner.left))));
                u16(to, uint32_t(std::max<int32_t>(node.bbox[c][3], whole_ceil(inner.right))));
            }
            for (const uint32_t child : node.child)
                u32(to, child);
        }
    });
    // The loops were made and split on the crew's threads: freed there too, each beside the
    // others, rather than one by one on this thread.
    share_out(b.crew, b.loops.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t leaf = begin; leaf < end; ++leaf)
            std::vector<Piece>().swap(b.loops[leaf]);
    });
    return result;
}

std::string uncarried(const std::string& why) {
    return "its node tree cannot be carried as closed GL subsectors (" + why +
           "); the engine builds its own tree for the text map, whose sectors of points may "
           "differ";
}

// Threads for a tree large enough to share its work, two at least and at most eight: none below
// that. Only the largest maps get them, and the other maps are built beside them.
constexpr unsigned kLoopThreads = 8;
std::unique_ptr<WorkCrew> crew_for(const BinaryTree& tree, const GlLimits& limits) {
    if (tree.leaves.size() < limits.threaded_leaves)
        return nullptr;
    auto crew = std::make_unique<WorkCrew>();
    start_crew(*crew, std::max(2u, std::min(kLoopThreads, std::thread::hardware_concurrency())));
    return crew;
}

GlNodes assemble_with(const BinaryTree& tree, const MapGeometry& map, const GlLimits& limits,
                      WorkCrew* crew) {
    bool past_bound = false;
    GlNodes gl = build_tree(tree, map, limits, crew, past_bound);
    if (past_bound)
        gl.why_not = "its node tree has more than " + std::to_string(limits.leaves) +
                     " leaves or " + std::to_string(limits.gl_segs) +
                     " GL segs, or takes more than " + std::to_string(limits.path_steps) +
                     " steps to cut, past what is carried; the engine builds its own tree for "
                     "the text map, whose sectors of points may differ";
    else if (gl.lump.empty())
        gl.why_not = uncarried(gl.why_not);
    else
        gl.why_not.clear();
    return gl;
}

} // namespace

GlNodes assemble_gl_nodes(const BinaryTree& tree, const MapGeometry& map, const GlLimits& limits) {
    return assemble_with(tree, map, limits, crew_for(tree, limits).get());
}

GlNodes build_gl_nodes(const BinaryTree& tree, const MapGeometry& map, const GlLimits& limits) {
    const std::unique_ptr<WorkCrew> crew = crew_for(tree, limits);
    GlNodes gl = assemble_with(tree, map, limits, crew.get());
    // Never a lump the engine would draw wrongly: one that fails its own read-back is dropped.
    if (!gl.lump.empty()) {
        const std::string fault = check_gl_nodes(gl.lump, map, crew.get());
        if (!fault.empty()) {
            gl.lump.clear();
            gl.note.clear();
            gl.why_not = uncarried(fault);
        }
    }
    return gl;
}
