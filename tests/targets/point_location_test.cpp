// Which side of which line faces a point: nearer lines, fans of lines at a vertex on the ray, rays
// along horizontal edges and points on lines, each with the lines in both orders.
#include "targets/point_location.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct PlaceCase {
    std::string what;
    Point point;
    std::vector<PlacedLine> lines;
    std::optional<uint16_t> side;
    std::vector<uint32_t> on_lines; // as indices into the lines given, in any order
};

// Sides are numbered so that a line's front is 10 + its index and its back 20 + its index.
PlacedLine line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint16_t index) {
    return {{x1, y1}, {x2, y2}, uint16_t(10 + index), uint16_t(20 + index)};
}

TEST(PointLocation, TableOfCases) {
    const std::vector<PlaceCase> cases = {
        {"the nearer of two lines, rising: its back faces west",
         {0, 0},
         {line(20, -10, 20, 10, 0), line(10, -10, 10, 10, 1)},
         20 + 1,
         {}},
        {"the nearer of two lines, falling: its front faces west",
         {0, 0},
         {line(10, 10, 10, -10, 0), line(20, 10, 20, -10, 1)},
         10 + 0,
         {}},
        {"a line behind the point is not crossed",
         {0, 0},
         {line(-10, -10, -10, 10, 0), line(30, -10, 30, 10, 1)},
         20 + 1,
         {}},
        {"a fan at a vertex on the ray: the line leaning furthest west above it",
         {0, 0},
         {line(10, 0, 20, 10, 0), line(10, 0, 11, 10, 1), line(10, 0, 30, 5, 2),
          line(10, -10, 10, 0, 3)},
         20 + 1,
         {}},
        {"a fan with a line leaning back west",
         {0, 0},
         {line(10, 0, 20, 10, 0), line(10, 0, 5, 10, 1), line(10, 0, 11, 10, 2),
          line(10, -10, 10, 0, 3)},
         20 + 1,
         {}},
        {"lines ending at the ray from below are not crossed there",
         {0, 0},
         {line(10, -10, 10, 0, 0), line(12, -10, 12, 0, 1), line(30, -10, 30, 10, 2)},
         20 + 2,
         {}},
        {"a ray along a horizontal edge enters the room above it by its west wall",
         {0, 0},
         {line(10, 0, 20, 0, 0), line(20, 0, 20, 10, 1), line(20, 10, 10, 10, 2),
          line(10, 10, 10, 0, 3)},
         10 + 3,
         {}},
        {"on a line: its front",
         {10, 5},
         {line(10, 10, 10, 0, 0), line(20, 0, 20, 10, 1)},
         10 + 0,
         {0}},
        {"on a horizontal line: its front",
         {15, 0},
         {line(10, 0, 20, 0, 0), line(30, -10, 30, 10, 1)},
         10 + 0,
         {0}},
        {"at a vertex where lines only end from below",
         {10, 10},
         {line(0, 0, 10, 10, 0), line(20, 0, 10, 10, 1), line(30, -10, 30, 20, 2)},
         10 + 0,
         {0, 1}},
        {"outside every line", {100, 0}, {line(10, -10, 10, 10, 0)}, std::nullopt, {}},
    };
    for (const PlaceCase& c : cases) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(c.what + (reversed ? ", lines reversed" : ""));
            std::vector<PlacedLine> lines = c.lines;
            if (reversed)
                std::reverse(lines.begin(), lines.end());
            const std::vector<PointPlace> places = place_points({c.point}, lines);
            ASSERT_EQ(places.size(), 1u);
            std::vector<uint32_t> on;
            for (uint32_t i : places[0].on_lines)
                on.push_back(reversed ? uint32_t(lines.size() - 1 - i) : i);
            std::sort(on.begin(), on.end());
            EXPECT_EQ(on, c.on_lines);
            if (c.on_lines.size() > 1)
                continue; // which of several lines at a vertex gives its front is not fixed
            EXPECT_EQ(places[0].side, c.side);
        }
    }
}

// Many points at one height beside many lines that span it: each finds its own nearest line.
TEST(PointLocation, ManyPointsBesideManyLines) {
    std::vector<PlacedLine> lines;
    std::vector<Point> points;
    for (uint16_t i = 0; i < 2000; ++i) {
        lines.push_back({{10 * i + 5, -100}, {10 * i + 5, 100}, i, uint16_t(i + 2000)});
        points.push_back({10 * (1999 - i), i % 2 ? 0 : 7});
    }
    const std::vector<PointPlace> places = place_points(points, lines);
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(places[i].side);
        EXPECT_EQ(*places[i].side, points[i].x / 10 + 2000); // the back of the next line east
    }
}

} // namespace
