// A binary map's own BSP tree, read from whichever node lumps the engine would load it from,
// with the checks under which the engine refuses them and builds its own tree instead.
#pragma once

#include "map/map_lumps.hpp"
#include "wad/input_file.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr uint32_t kLeafChild = 0x80000000u;
inline constexpr uint32_t kNoSide = 0xFFFF;

// A partition in whole units; child 0 holds the points on its right or on it.
struct TreeNode {
    int32_t x, y, dx, dy;
    int16_t bbox[2][4]; // per child: top, bottom, left, right
    uint32_t child[2];  // kLeafChild + leaf, else a node
};
// A node record of 32 bytes, or of 28 with children of child_size 2: the same fields in every
// layout that stores a node's line in whole units.
TreeNode decode_node(const unsigned char* p, std::size_t child_size);
// A seg's ends in 16.16 units, as the binary map's vertices and its node builder's place them.
struct TreeSeg {
    int64_t x1, y1, x2, y2;
    uint32_t line;
    uint8_t side;
};
struct TreeLeaf {
    uint32_t first, count;
};
struct BinaryTree {
    std::vector<TreeNode> nodes; // the root last
    std::vector<TreeLeaf> leaves;
    std::vector<TreeSeg> segs;
};

// What a binary map's lines are, as the engine's loader holds them.
struct MapLine {
    uint16_t v1, v2;
    uint16_t side[2]; // kNoSide for none
};
struct MapGeometry {
    std::vector<int16_t> x, y; // the vertices
    std::vector<MapLine> lines;
    int64_t sidedefs = 0;
    int64_t sectors = 0;
};
// The vertices, lines and counts as the map's text writes them (whole records inside the file).
MapGeometry read_map_geometry(InputFile& in, const MapLumps& lumps, bool hexen);
// A line whose two ends are one point: the engine removes it and builds its own tree.
bool has_zero_length_line(const MapGeometry& map);

enum class TreeSource {
    Built,  // the engine builds its own tree for the binary map
    GlLump, // SSECTORS already holds GL nodes, which a text map takes as they are
    Tree,   // the binary tree, to be written as GL nodes
};
struct MapNodes {
    TreeSource source = TreeSource::Built;
    std::optional<LumpEntry> gl_lump;
    BinaryTree tree;
    std::string unsayable; // why a tree the engine loads cannot be carried, for a note
};
// The tree the engine loads for the binary map, in its order of sources: ZDoom nodes in NODES,
// GL nodes in SSECTORS, DeePBSP V4 or vanilla SEGS, SSECTORS and NODES.
MapNodes read_map_nodes(InputFile& in, const MapLumps& lumps, const MapGeometry& map);

// The bytes [offset, offset + size) of a lump that lie inside the file.
std::string read_lump_bytes(InputFile& in, const LumpEntry& entry);
