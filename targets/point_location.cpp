#include "targets/point_location.hpp"

#include <algorithm>
#include <bit>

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

// A line as it rises: from its lower end, dy > 0; and the leaves of the points' heights it
// spans, [begin, end).
struct Rising {
    int64_t x, y, dx, dy;
    uint32_t line;
    uint32_t begin, end;
};

Rising rising(const PlacedLine& l, uint32_t index, uint32_t begin, uint32_t end) {
    const bool up = l.a.y < l.b.y;
    const Point low = up ? l.a : l.b, high = up ? l.b : l.a;
    return {low.x, low.y, high.x - low.x, high.y - low.y, index, begin, end};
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

bool at_or_east(const Rising& r, Point p) {
    return compare(x_at(r, p.y), {p.x, 1}) >= 0;
}

// The rising lines over the points' heights, as a segment tree whose leaves are the distinct
// heights: a line is filed under the O(log n) nodes that cover the heights it spans. A node
// that many points pass sorts its lines as a ray meets them, so that each of those points
// needs one binary search there; a node that few points pass is scanned by each of them.
struct HeightTree {
    std::vector<int64_t> heights;
    std::size_t leaves = 1;
    std::vector<uint32_t> first; // node n's lines are entries[first[n], first[n + 1])
    std::vector<Rising> entries;
    std::vector<bool> sorted;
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

std::size_t leaf_of(const HeightTree& tree, int64_t y) {
    return static_cast<std::size_t>(std::lower_bound(tree.heights.begin(), tree.heights.end(), y) -
                                    tree.heights.begin());
}

HeightTree build_tree(const std::vector<Point>& points, std::vector<int64_t> heights,
                      const std::vector<Rising>& lines) {
    HeightTree tree;
    tree.heights = std::move(heights);
    while (tree.leaves < tree.heights.size())
        tree.leaves <<= 1;
    const std::size_t nodes = 2 * tree.leaves;
    std::vector<uint32_t> count(nodes + 1, 0);
    for (const Rising& r : lines)
        visit_nodes(tree, r.begin, r.end, [&](std::size_t node) { ++count[node]; });
    tree.first.assign(nodes + 1, 0);
    for (std::size_t n = 1; n <= nodes; ++n)
        tree.first[n] = tree.first[n - 1] + count[n - 1];
    tree.entries.resize(tree.first.back());
    std::vector<uint32_t> filled(tree.first.begin(), tree.first.end() - 1);
    for (const Rising& r : lines)
        visit_nodes(tree, r.begin, r.end,
                    [&](std::size_t node) { tree.entries[filled[node]++] = r; });
    // How many points pass each node, and the lowest height under it.
    std::vector<uint32_t> passing(nodes, 0);
    for (const Point& p : points)
        for (std::size_t node = leaf_of(tree, p.y) + tree.leaves; node >= 1; node >>= 1)
            ++passing[node];
    std::vector<std::size_t> lowest_leaf(nodes);
    for (std::size_t n = nodes - 1; n >= 1; --n)
        lowest_leaf[n] = n >= tree.leaves ? n - tree.leaves : lowest_leaf[2 * n];
    tree.sorted.assign(nodes, false);
    for (std::size_t n = 1; n < nodes; ++n) {
        const uint32_t size = tree.first[n + 1] - tree.first[n];
        if (size < 2 || passing[n] <= uint32_t(std::bit_width(size)))
            continue;
        tree.sorted[n] = true;
        const int64_t y = tree.heights[lowest_leaf[n]];
        std::sort(tree.entries.begin() + tree.first[n], tree.entries.begin() + tree.first[n + 1],
                  [y](const Rising& l, const Rising& r) { return met_first(l, r, y); });
    }
    return tree;
}

// The first line a ray from p towards +x meets, counting a line through p itself.
std::optional<Rising> first_met(const HeightTree& tree, Point p) {
    std::optional<Rising> best;
    auto consider = [&](const Rising& r) {
        if (!best || met_first(r, *best, p.y))
            best = r;
    };
    for (std::size_t node = leaf_of(tree, p.y) + tree.leaves; node >= 1; node >>= 1) {
        uint32_t low = tree.first[node];
        const uint32_t end = tree.first[node + 1];
        if (!tree.sorted[node]) {
            for (uint32_t i = low; i < end; ++i)
                if (at_or_east(tree.entries[i], p))
                    consider(tree.entries[i]);
            continue;
        }
        for (uint32_t high = end; low < high;) {
            const uint32_t mid = low + (high - low) / 2;
            if (at_or_east(tree.entries[mid], p))
                high = mid;
            else
                low = mid + 1;
        }
        if (low < end)
            consider(tree.entries[low]);
    }
    return best;
}

struct Flat {
    int64_t y, west, east;
    uint32_t line;
};

bool by_place(Point l, Point r) {
    return l.y != r.y ? l.y < r.y : l.x < r.x;
}

} // namespace

std::vector<PointPlace> place_points(const std::vector<Point>& points,
                                     const std::vector<PlacedLine>& lines) {
    // Points that coincide are placed once.
    std::vector<Point> unique = points;
    std::sort(unique.begin(), unique.end(), by_place);
    unique.erase(std::unique(unique.begin(), unique.end(),
                             [](Point l, Point r) { return l.x == r.x && l.y == r.y; }),
                 unique.end());
    auto unique_index = [&](Point p) -> std::optional<std::size_t> {
        auto at = std::lower_bound(unique.begin(), unique.end(), p, by_place);
        if (at == unique.end() || at->x != p.x || at->y != p.y)
            return std::nullopt;
        return static_cast<std::size_t>(at - unique.begin());
    };
    std::vector<PointPlace> places(unique.size());
    if (unique.empty())
        return {};

    // Lines wholly west of every point, or beside every point's height, meet no ray; a line
    // through a point is on its list.
    int64_t west = unique.front().x;
    std::vector<int64_t> heights;
    for (const Point& p : unique) {
        west = std::min(west, p.x);
        if (heights.empty() || heights.back() != p.y)
            heights.push_back(p.y);
    }
    // For each height from the lowest point's to the highest's, how many points' heights lie
    // below it: whether a line spans one, or ends at one, is then a look-up.
    const int64_t bottom = heights.front(), top = heights.back();
    std::vector<uint32_t> below(static_cast<std::size_t>(top - bottom + 1));
    for (std::size_t y = 0, k = 0; y < below.size(); ++y) {
        while (k < heights.size() && heights[k] < bottom + int64_t(y))
            ++k;
        below[y] = static_cast<uint32_t>(k);
    }
    auto heights_below = [&](int64_t y) -> std::size_t {
        return y <= bottom ? 0 : y > top ? heights.size() : below[std::size_t(y - bottom)];
    };
    auto is_height = [&](int64_t y) { return heights_below(y + 1) > heights_below(y); };
    std::vector<Rising> rising_lines;
    std::vector<Flat> flats;
    std::vector<std::vector<uint32_t>> ends(unique.size());
    for (uint32_t i = 0; i < lines.size(); ++i) {
        const PlacedLine& l = lines[i];
        const int64_t low = std::min(l.a.y, l.b.y), high = std::max(l.a.y, l.b.y);
        // A line that spans none of the points' heights, its ends included, meets no ray and
        // ends at no point.
        if (std::max(l.a.x, l.b.x) < west || heights_below(low) == heights_below(high + 1))
            continue;
        if (low == high) {
            if (is_height(low))
                flats.push_back({low, std::min(l.a.x, l.b.x), std::max(l.a.x, l.b.x), i});
        } else if (const std::size_t from = heights_below(low), to = heights_below(high);
                   from < to) {
            // It spans [low, high): a vertex on a ray then counts once, as for a ray just above it.
            rising_lines.push_back(rising(l, i, uint32_t(from), uint32_t(to)));
        }
        for (Point end : {l.a, l.b})
            if (std::optional<std::size_t> at = is_height(end.y) ? unique_index(end) : std::nullopt)
                if (ends[*at].empty() || ends[*at].back() != i)
                    ends[*at].push_back(i);
    }
    const HeightTree tree = build_tree(unique, heights, rising_lines);

    // Horizontal lines by height and west end, walked beside the points (sorted the same way)
    // with the line reaching furthest east so far: a point lies on one exactly when that
    // reach gets to it.
    std::sort(flats.begin(), flats.end(), [](const Flat& l, const Flat& r) {
        return l.y != r.y ? l.y < r.y : l.west != r.west ? l.west < r.west : l.line < r.line;
    });
    std::vector<std::optional<uint32_t>> on_flat(unique.size());
    std::size_t f = 0;
    Flat reach{0, 0, 0, 0};
    bool reaching = false;
    for (std::size_t i = 0; i < unique.size(); ++i) {
        const Point p = unique[i];
        reaching &= reach.y == p.y;
        while (f < flats.size() &&
               (flats[f].y < p.y || (flats[f].y == p.y && flats[f].west <= p.x))) {
            if (flats[f].y == p.y && (!reaching || flats[f].east > reach.east)) {
                reach = flats[f];
                reaching = true;
            }
            ++f;
        }
        if (reaching && reach.east >= p.x)
            on_flat[i] = reach.line;
    }

    for (std::size_t i = 0; i < unique.size(); ++i) {
        const Point p = unique[i];
        PointPlace& place = places[i];
        const std::optional<Rising> met = first_met(tree, p);
        if (met && compare(x_at(*met, p.y), {p.x, 1}) == 0)
            place.on_lines.push_back(met->line);
        if (on_flat[i])
            place.on_lines.push_back(*on_flat[i]);
        for (uint32_t line : ends[i])
            if (std::find(place.on_lines.begin(), place.on_lines.end(), line) ==
                place.on_lines.end())
                place.on_lines.push_back(line);
        if (!place.on_lines.empty()) {
            place.side = lines[place.on_lines.front()].front;
        } else if (met) {
            // Left of v1 -> v2 (positive) is the back side.
            const PlacedLine& l = lines[met->line];
            const int64_t cross = (p.y - l.a.y) * (l.b.x - l.a.x) - (p.x - l.a.x) * (l.b.y - l.a.y);
            place.side = cross > 0 ? l.back : l.front;
        }
    }
    std::vector<PointPlace> result;
    result.reserve(points.size());
    for (const Point& p : points)
        result.push_back(places[*unique_index(p)]);
    return result;
}
