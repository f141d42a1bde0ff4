// Binary maps with node lumps written record by record, for the node tests and the fuzz seeds.
#pragma once

#include "tests/support/wad_builder.hpp"

#include <string>
#include <utility>
#include <vector>

struct Wall {
    int v1, v2, front, back; // back -1 for none
    int special = 0;
};

// A binary map with node lumps written as given.
struct NodeMap {
    std::vector<std::pair<int, int>> vertices;
    std::vector<Wall> lines;
    std::vector<int> side_sectors;
    int sectors = 1;
    std::string segs, ssectors, nodes, reject, blockmap;
    bool hexen = false;
};

std::string seg_record(int v1, int v2, int line, int side);
std::string leaf_record(int count, int first);
struct Box {
    int top, bottom, left, right;
};
std::string node_record(int x, int y, int dx, int dy, const Box& right, const Box& left, int c0,
                        int c1);
std::string wad_of(const NodeMap& m);
// Its lumps after the marker given, for WADs of several maps.
std::vector<TestLump> lumps_of(const NodeMap& m, const std::string& marker);
// A blockmap of one block listing every line.
std::string blockmap_of(int lines);
// Two square rooms side by side, sectors 0 and 1, sharing the two-sided line 3 at x = 128;
// the partition runs up that line, room B (x > 128) on its right.
NodeMap two_rooms();
// The same tree in DeePBSP's V4 records, and in ZDoom's extended nodes (XNOD, or ZNOD).
NodeMap as_v4(const NodeMap& vanilla);
NodeMap as_extended(const NodeMap& vanilla, bool compressed);
// The body of extended nodes after their signature, and a zlib stream of some bytes.
std::string extended_body(const NodeMap& m);
std::string zlib_of(const std::string& data);
