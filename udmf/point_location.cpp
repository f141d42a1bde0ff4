#include "udmf/point_location.hpp"

#include <algorithm>

namespace {

// Every comparison is exact: coordinates are 16-bit, so products of two differences and a
// coordinate stay far inside 64 bits.
struct Fraction {
    int64_t num, den; // den > 0
};

int compare(Fraction l, Fraction r) {
    const int64_t a = l.num * r.den, b = r.num * l.den;
    return a < b ? -1 : a > b;
}

// A line as it rises: from its lower end, dy > 0.
struct Rising {
    int64_t x, y, dx, dy;
    uint32_t line;
};

Rising rising(const PlacedLine& l, uint32_t index) {
    const bool up = l.a.y < l.b.y;
    const Point low = up ? l.a : l.b, high = up ? l.b : l.a;
    return {low.x, low.y, high.x - low.x, high.y - low.y, index};
}

Fraction x_at(const Rising& r, int64_t y) {
    return {r.x * r.dy + (y - r.y) * r.dx, r.dy};
}

// Which of two lines a ray towards +x just above height y meets first: the nearer crossing,
// and where both cross at one point, the one leaning further west above it.
bool met_first(const Rising& l, const Rising& r, int64_t y) {
    if (int c = compare(x_at(l, y), x_at(r, y)))
        return c < 0;
    if (int c = compare({l.dx, l.dy}, {r.dx, r.dy}))
        return c < 0;
    return l.line < r.line;
}

// The rising lines over the points' heights, as a segment tree whose leaves are the distinct
// heights: a line is filed under the O(log n) nodes that cover the heights it spans, and each
// node's lines are sorted as a ray meets them, so a point needs one binary search per level.
struct HeightTree {
    std::vector<int64_t> heights;
    std::size_t leaves = 1;
    std::vector<uint32_t> first; // node n's lines are entries[first[n], first[n + 1])
    std::vector<Rising> entries;
};

template <typename Visit>
void visit_nodes(const HeightTree& tree, std::size_t begin, std::size_t end, Visit visit) {
    for (std::size_t l = begin + tree.leaves, r = end + tree.leaves; l < r; l >>= 1, r >>= 1) {
        if (l & 1)
            visit(l++);
        if (r & 1)
            visit(--r);
    }
}

HeightTree build_tree(const std::vector<Point>& points, const std::vector<Rising>& lines) {
    HeightTree tree;
    for (const Point& p : points)
        tree.heights.push_back(p.y);
    std::sort(tree.heights.begin(), tree.heights.end());
    tree.heights.erase(std::unique(tree.heights.begin(), tree.heights.end()), tree.heights.end());
    while (tree.leaves < tree.heights.size())
        tree.leaves <<= 1;
    // A line spans [low, high): a vertex on a ray then counts once, as for a ray just above it.
    auto span = [&](const Rising& r) {
        auto at = [&](int64_t y) {
            return static_cast<std::size_t>(
                std::lower_bound(tree.heights.begin(), tree.heights.end(), y) -
                tree.heights.begin());
        };
        return std::pair{at(r.y), at(r.y + r.dy)};
    };
    std::vector<uint32_t> count(2 * tree.leaves + 1, 0);
    for (const Rising& r : lines) {
        const auto [begin, end] = span(r);
        visit_nodes(tree, begin, end, [&](std::size_t node) { ++count[node]; });
    }
    tree.first.assign(2 * tree.leaves + 1, 0);
    for (std::size_t n = 1; n < count.size(); ++n)
        tree.first[n] = tree.first[n - 1] + count[n - 1];
    tree.entries.resize(tree.first.back());
    std::vector<uint32_t> filled(tree.first.begin(), tree.first.end() - 1);
    for (const Rising& r : lines) {
        const auto [begin, end] = span(r);
        visit_nodes(tree, begin, end, [&](std::size_t node) { tree.entries[filled[node]++] = r; });
    }
    // Each node sorted as a ray just above its lowest height meets its lines.
    std::vector<std::size_t> lowest_leaf(2 * tree.leaves);
    for (std::size_t n = 2 * tree.leaves - 1; n >= 1; --n)
        lowest_leaf[n] = n >= tree.leaves ? n - tree.leaves : lowest_leaf[2 * n];
    for (std::size_t n = 1; n < 2 * tree.leaves; ++n) {
        if (tree.first[n] == tree.first[n + 1])
            continue;
        const int64_t y = tree.heights[lowest_leaf[n]];
        std::sort(tree.entries.begin() + tree.first[n], tree.entries.begin() + tree.first[n + 1],
                  [y](const Rising& l, const Rising& r) { return met_first(l, r, y); });
    }
    return tree;
}

// The first line a ray from p towards +x meets, counting a line through p itself.
std::optional<Rising> first_met(const HeightTree& tree, Point p) {
    const auto leaf = static_cast<std::size_t>(
        std::lower_bound(tree.heights.begin(), tree.heights.end(), p.y) - tree.heights.begin());
    std::optional<Rising> best;
    for (std::size_t node = leaf + tree.leaves; node >= 1; node >>= 1) {
        // The first of the node's lines that crosses the height at or east of p.
        uint32_t low = tree.first[node], high = tree.first[node + 1];
        while (low < high) {
            const uint32_t mid = low + (high - low) / 2;
            if (compare(x_at(tree.entries[mid], p.y), {p.x, 1}) < 0)
                low = mid + 1;
            else
                high = mid;
        }
        if (low < tree.first[node + 1] && (!best || met_first(tree.entries[low], *best, p.y)))
            best = tree.entries[low];
    }
    return best;
}

struct Flat {
    int64_t y, west, east;
    uint32_t line;
};

struct End {
    int64_t x, y;
    uint32_t line;
};

bool before(const End& l, const End& r) {
    return l.x != r.x ? l.x < r.x : l.y != r.y ? l.y < r.y : l.line < r.line;
}

} // namespace

std::vector<PointPlace> place_points(const std::vector<Point>& points,
                                     const std::vector<PlacedLine>& lines) {
    std::vector<Rising> rising_lines;
    std::vector<Flat> flats;
    std::vector<End> ends;
    for (uint32_t i = 0; i < lines.size(); ++i) {
        const PlacedLine& l = lines[i];
        if (l.a.y != l.b.y)
            rising_lines.push_back(rising(l, i));
        else
            flats.push_back({l.a.y, std::min(l.a.x, l.b.x), std::max(l.a.x, l.b.x), i});
        ends.push_back({l.a.x, l.a.y, i});
        ends.push_back({l.b.x, l.b.y, i});
    }
    const HeightTree tree = build_tree(points, rising_lines);
    // Horizontal lines by height and west end, each with the furthest east end reached so far
    // at its height: a point at that height is on one exactly when that reach gets to it.
    std::sort(flats.begin(), flats.end(), [](const Flat& l, const Flat& r) {
        return l.y != r.y ? l.y < r.y : l.west != r.west ? l.west < r.west : l.line < r.line;
    });
    std::vector<Flat> reach = flats;
    for (std::size_t i = 1; i < reach.size(); ++i)
        if (reach[i].y == reach[i - 1].y && reach[i - 1].east >= reach[i].east)
            reach[i] = {reach[i].y, reach[i].west, reach[i - 1].east, reach[i - 1].line};
    std::sort(ends.begin(), ends.end(), before);

    std::vector<PointPlace> places(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point p = points[i];
        PointPlace& place = places[i];
        const std::optional<Rising> met = first_met(tree, p);
        const bool on_met = met && compare(x_at(*met, p.y), {p.x, 1}) == 0;
        if (on_met)
            place.on_lines.push_back(met->line);
        auto flat = std::upper_bound(flats.begin(), flats.end(), Flat{p.y, p.x, 0, UINT32_MAX},
                                     [](const Flat& l, const Flat& r) {
                                         return l.y != r.y         ? l.y < r.y
                                                : l.west != r.west ? l.west < r.west
                                                                   : l.line < r.line;
                                     });
        if (flat != flats.begin()) {
            const Flat& reached = reach[static_cast<std::size_t>(flat - flats.begin()) - 1];
            if (reached.y == p.y && reached.east >= p.x)
                place.on_lines.push_back(reached.line);
        }
        for (auto end = std::lower_bound(ends.begin(), ends.end(), End{p.x, p.y, 0}, before);
             end != ends.end() && end->x == p.x && end->y == p.y; ++end)
            if (std::find(place.on_lines.begin(), place.on_lines.end(), end->line) ==
                place.on_lines.end())
                place.on_lines.push_back(end->line);
        if (!place.on_lines.empty()) {
            place.side = lines[place.on_lines.front()].front;
        } else if (met) {
            // Left of v1 -> v2 (positive) is the back side.
            const PlacedLine& l = lines[met->line];
            const int64_t cross = (p.y - l.a.y) * (l.b.x - l.a.x) - (p.x - l.a.x) * (l.b.y - l.a.y);
            place.side = cross > 0 ? l.back : l.front;
        }
    }
    return places;
}
