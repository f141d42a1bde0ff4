// Which sector holds a point: the side facing it of the nearest line that a ray from it towards
// +x crosses, found for many points at once without visiting every line for every point.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

struct Point {
    int64_t x, y;
};

// A line from a to b with its sides, as the map's loader sees them.
struct PlacedLine {
    Point a, b;
    uint16_t front, back;
};

struct PointPlace {
    std::optional<uint16_t> side;   // the sidedef whose sector holds the point; none outside
    std::vector<uint32_t> on_lines; // the lines the point stands exactly on, if any
};

// A point exactly on a line takes that line's front side.
std::vector<PointPlace> place_points(const std::vector<Point>& points,
                                     const std::vector<PlacedLine>& lines);
