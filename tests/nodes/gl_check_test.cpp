// The read-back's search for a corner of one subsector inside another's edge that has no
// partner: the T-junction that shows as a crack, wherever the edge runs across the cells.
#include "map/binary_nodes.hpp"
#include "nodes/gl_check.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Point {
    int64_t x, y; // 16.16
};

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += char(v >> (8 * i));
}
void put16(std::string& out, uint32_t v) {
    out += char(v);
    out += char(v >> 8);
}

// Two triangles: subsector 0 runs from b along line 0 to a, then by minisegs through d back to
// b; subsector 1 runs from e along line 1 to f, then by minisegs through the new vertex c. Each
// is given clockwise; a, b, d, e and f are the map's vertices, in whole units.
struct TwoTriangles {
    Point a, b, d, e, f, c;
};

MapGeometry geometry_of(const TwoTriangles& t) {
    MapGeometry map;
    for (const Point& p : {t.a, t.b, t.d, t.e, t.f}) {
        map.x.push_back(int16_t(p.x >> 16));
        map.y.push_back(int16_t(p.y >> 16));
    }
    map.lines = {{1, 0, {0, kNoSide}}, {3, 4, {1, kNoSide}}};
    map.sidedefs = 2;
    map.sectors = 1;
    return map;
}

std::string lump_of(const TwoTriangles& t) {
    std::string out = "XGLN";
    put32(out, 5); // the map's vertices
    put32(out, 1); // c
    put32(out, uint32_t(t.c.x));
    put32(out, uint32_t(t.c.y));
    put32(out, 2);
    put32(out, 3);
    put32(out, 3);
    put32(out, 6);
    // v1, line, side; no partners
    const uint32_t segs[6][3] = {{1, 0, 0}, {0, 0xFFFF, 0}, {2, 0xFFFF, 0},
                                 {3, 1, 0}, {4, 0xFFFF, 0}, {5, 0xFFFF, 0}};
    for (const auto& s : segs) {
        put32(out, s[0]);
        put32(out, 0xFFFFFFFF);
        put16(out, s[1]);
        out += char(s[2]);
    }
    put32(out, 1);
    for (int i = 0; i < 12; ++i)
        put16(out, 0);
    put32(out, kLeafChild | 0);
    put32(out, kLeafChild | 1);
    return out;
}

Point whole(int64_t x, int64_t y) {
    return {x * 65536, y * 65536};
}

// A case's triangles moved by (dx, dy) whole units.
TwoTriangles moved(TwoTriangles t, int64_t dx, int64_t dy) {
    for (Point* p : {&t.a, &t.b, &t.d, &t.e, &t.f, &t.c}) {
        p->x += dx * 65536;
        p->y += dy * 65536;
    }
    return t;
}

TEST(GlReadBack, CornerInsideAnEdgeWithoutPartner) {
    const std::string inside = "subsector 0 has an edge with another subsector's corner inside it";
    // A long slanting edge from (0, 0) to (2048, 1024), across 33 columns of cells; subsector 1
    // below it, its corner c on the edge at x, or off_y steps of 16.16 above or below it.
    auto slanting = [](int64_t x, int64_t off_y) {
        const Point c = whole(x, x / 2);
        return TwoTriangles{whole(0, 0),
                            whole(2048, 1024),
                            whole(0, 1024),
                            whole(x + 248, x / 2 - 512),
                            whole(x - 252, x / 2 - 512),
                            {c.x, c.y + off_y}};
    };
    // A steep edge from (0, 0) to (256, 2048), subsector 1 to its right, its corner c on the
    // edge at y, or off_x steps of 16.16 beside it.
    auto steep = [](int64_t y, int64_t off_x) {
        const Point c = whole(y / 8, y);
        return TwoTriangles{whole(0, 0),
                            whole(256, 2048),
                            whole(0, 2048),
                            whole(y / 8 + 472, y + 376),
                            whole(y / 8 + 472, y - 960),
                            {c.x + off_x, c.y}};
    };
    // An edge down the border of two columns of cells at x = 64, from (64, 2048) to (64, 0),
    // subsector 1 to its right, its corner c at y, off_x steps of 16.16 beside it.
    auto on_border = [](int64_t y, int64_t off_x) {
        const Point c = whole(64, y);
        return TwoTriangles{whole(64, 0),        whole(64, 2048),     whole(0, 2048),
                            whole(536, y + 376), whole(536, y - 960), {c.x + off_x, c.y}};
    };
    struct Case {
        const char* what;
        TwoTriangles triangles;
        std::string fault;
    };
    const std::vector<Case> cases = {
        {"on a slanting edge, mid-way", slanting(1152, 0), inside},
        {"on a slanting edge, near its start", slanting(66, 0), inside},
        {"on a slanting edge, near its end", slanting(1986, 0), inside},
        {"beside a slanting edge, five steps of 16.16 below it", slanting(1152, -5), ""},
        {"on a steep edge", steep(1024, 0), inside},
        {"on a steep edge, near its start", steep(64, 0), inside},
        {"beside a steep edge, five steps of 16.16 right of it", steep(1024, 5), ""},
        {"one step of 16.16 left of an edge on a cells' border, in the column before it",
         on_border(1024, -1), inside},
        {"one step of 16.16 right of an edge on a cells' border", on_border(1024, 1), inside},
        {"on an edge across the cells around the origin", moved(slanting(1152, 0), -1150, -600),
         inside},
        {"on an edge wholly below and left of the origin", moved(slanting(1152, 0), -3000, -2000),
         inside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_gl_nodes(lump_of(c.triangles), geometry_of(c.triangles)), c.fault)
            << c.what;
}

} // namespace
