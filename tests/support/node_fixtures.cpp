/*
 * Builds binary maps whose node lumps are spelled out record by record, and rewrites the same tree
 * in other node formats. two_rooms gives a NodeMap in the vanilla layout; as_v4 and as_extended
 * cut its strings by record size and encode them anew; lumps_of and wad_of turn a NodeMap into
 * lumps or a whole WAD. The rewriting reads vertex numbers and node children by their low byte
 * alone and marks both children of a node as leaves, so it suits small fixtures like two_rooms and
 * not deeper trees.
 */
#include "tests/support/node_fixtures.hpp"

#include "tests/support/wad_builder.hpp"

#include <zlib.h>

// Twelve bytes: the two vertices, an angle left at 0, the line, the side and an offset left at 0.
std::string seg_record(int v1, int v2, int line, int side) {
    return le16(v1) + le16(v2) + le16(0) + le16(line) + le16(side) + le16(0);
}
std::string leaf_record(int count, int first) {
    return le16(count) + le16(first);
}
namespace {

std::string boxes(const Box& right, const Box& left) {
    std::string out;
    for (const Box& b : {right, left})
        out += le16(b.top) + le16(b.bottom) + le16(b.left) + le16(b.right);
    return out;
}
} // namespace

// Twenty-eight bytes: the partition's start and direction, the right box before the left, then the
// right child c0 and the left child c1. Bit 0x8000 in a child marks a leaf.
std::string node_record(int x, int y, int dx, int dy, const Box& right, const Box& left, int c0,
                        int c1) {
    return le16(x) + le16(y) + le16(dx) + le16(dy) + boxes(right, left) + le16(c0) + le16(c1);
}

std::vector<TestLump> lumps_of(const NodeMap& m, const std::string& marker) {
    MapData data;
    for (const auto& [x, y] : m.vertices)
        data.vertexes += vertex_record(x, y);
    // A back of -1 is written as 0xFFFF, the format's value for a line without a second side.
    for (const Wall& w : m.lines)
        data.linedefs += m.hexen ? hexen_linedef_record(w.v1, w.v2, 0, w.special, {1, 0, 0, 0, 0},
                                                        w.front, w.back < 0 ? 0xFFFF : w.back)
                                 : doom_linedef_record(w.v1, w.v2, 0, w.special, 0, w.front,
                                                       w.back < 0 ? 0xFFFF : w.back);
    for (const int sector : m.side_sectors)
        data.sidedefs += sidedef_record(0, 0, "-", "-", "WALL", sector);
    for (int i = 0; i < m.sectors; ++i)
        data.sectors += sector_record(0, 128, "FLOOR", "CEIL", 160, 0, 0);
    data.things = m.hexen ? hexen_thing_record(0, 64, 64, 0, 0, 1, 7, 0, {})
                          : doom_thing_record(64, 64, 0, 1, 7);
    std::vector<TestLump> lumps = {{marker, ""},
                                   {"THINGS", data.things},
                                   {"LINEDEFS", data.linedefs},
                                   {"SIDEDEFS", data.sidedefs},
                                   {"VERTEXES", data.vertexes},
                                   {"SEGS", m.segs},
                                   {"SSECTORS", m.ssectors},
                                   {"NODES", m.nodes},
                                   {"SECTORS", data.sectors},
                                   {"REJECT", m.reject},
                                   {"BLOCKMAP", m.blockmap}};
    // The length is given because the literal holds zero bytes, which would otherwise end the
    // string after "ACS".
    if (m.hexen)
        lumps.push_back({"BEHAVIOR", std::string("ACS\0\x08\0\0\0\0\0\0\0", 12)});
    return lumps;
}

std::string wad_of(const NodeMap& m) {
    return build_wad(lumps_of(m, "MAP01"));
}

std::string blockmap_of(int lines) {
    // Origin 0, 0, one column and one row, then the block's offset counted in 16-bit words: four
    // header words and the offset itself put the list at word 5. The list opens with a 0 and
    // closes with -1.
    std::string out = le16(0) + le16(0) + le16(1) + le16(1) + le16(5) + le16(0);
    for (int i = 0; i < lines; ++i)
        out += le16(i);
    return out + le16(-1);
}

NodeMap two_rooms() {
    NodeMap m;
    m.vertices = {{0, 0}, {0, 128}, {128, 128}, {128, 0}, {256, 128}, {256, 0}};
    m.lines = {{0, 1, 0, -1}, {1, 2, 1, -1}, {3, 0, 2, -1}, {2, 3, 3, 4},
               {2, 4, 5, -1}, {4, 5, 6, -1}, {5, 3, 7, -1}};
    m.side_sectors = {0, 0, 0, 0, 1, 1, 1, 1};
    m.sectors = 2;
    m.segs = seg_record(2, 3, 3, 0) + seg_record(3, 0, 2, 0) + seg_record(0, 1, 0, 0) +
             seg_record(1, 2, 1, 0) + seg_record(3, 2, 3, 1) + seg_record(2, 4, 4, 0) +
             seg_record(4, 5, 5, 0) + seg_record(5, 3, 6, 0);
    m.ssectors = leaf_record(4, 0) + leaf_record(4, 4);
    m.nodes = node_record(128, 0, 0, 128, {128, 0, 128, 256}, {128, 0, 0, 128}, 0x8001, 0x8000);
    // Two sectors need 2 * 2 = 4 bits; bit 1 is 0 * 2 + 1, the pair from sector 0 to sector 1.
    m.reject = std::string(1, 0x02); // room A cannot see room B
    m.blockmap = blockmap_of(7);
    return m;
}

namespace {

std::string v4_nodes(const NodeMap& m) {
    std::string nodes = std::string("xNd4\0\0\0\0", 8);
    // The first 24 bytes stay as they are. The children grow to 32 bits and their leaf mark moves
    // from bit 15 to bit 31, so 0x8001 becomes 0x80000001.
    for (std::size_t i = 0; i < m.nodes.size(); i += 28)
        nodes += m.nodes.substr(i, 24) + le32(0x80000000 | (uint8_t(m.nodes[i + 24]))) +
                 le32(0x80000000 | (uint8_t(m.nodes[i + 26])));
    return nodes;
}

} // namespace

// The body of ZDoom's extended nodes for the fixture's tree.
std::string extended_body(const NodeMap& m) {
    // The number of the map's own vertices, then the number added by the node builder; that is 0,
    // so no coordinates follow.
    std::string out = le32(int64_t(m.vertices.size())) + le32(0);
    // Each leaf stores only its seg count. Its first seg follows from the counts before it, so the
    // segs must lie in leaf order.
    out += le32(int64_t(m.ssectors.size() / 4));
    for (std::size_t i = 0; i < m.ssectors.size(); i += 4)
        out += le32(uint8_t(m.ssectors[i]));
    // Eleven bytes a seg: two 32-bit vertices, a 16-bit line and a one-byte side; the angle and
    // offset are left out.
    out += le32(int64_t(m.segs.size() / 12));
    for (std::size_t i = 0; i < m.segs.size(); i += 12)
        out += le32(uint8_t(m.segs[i])) + le32(uint8_t(m.segs[i + 2])) + m.segs.substr(i + 6, 2) +
               m.segs.substr(i + 8, 1);
    out += le32(int64_t(m.nodes.size() / 28));
    for (std::size_t i = 0; i < m.nodes.size(); i += 28)
        out += m.nodes.substr(i, 24) + le32(0x80000000 | uint8_t(m.nodes[i + 24])) +
               le32(0x80000000 | uint8_t(m.nodes[i + 26]));
    return out;
}

std::string zlib_of(const std::string& data) {
    // compress needs room for the worst case and sets size to the length it used, to which the
    // string is then cut.
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()));
    out.resize(size);
    return out;
}

NodeMap as_v4(const NodeMap& vanilla) {
    NodeMap v4 = vanilla;
    v4.segs.clear();
    for (std::size_t i = 0; i < vanilla.segs.size(); i += 12)
        v4.segs += le32(uint8_t(vanilla.segs[i])) + le32(uint8_t(vanilla.segs[i + 2])) +
                   vanilla.segs.substr(i + 4, 8);
    v4.ssectors.clear();
    for (std::size_t i = 0; i < vanilla.ssectors.size(); i += 4)
        v4.ssectors += vanilla.ssectors.substr(i, 2) + le32(uint8_t(vanilla.ssectors[i + 2]));
    v4.nodes = v4_nodes(vanilla);
    return v4;
}

NodeMap as_extended(const NodeMap& vanilla, bool compressed) {
    NodeMap m = vanilla;
    m.nodes =
        compressed ? "ZNOD" + zlib_of(extended_body(vanilla)) : "XNOD" + extended_body(vanilla);
    // Extended nodes carry segs and leaves inside the NODES lump, so the separate lumps stay
    // empty.
    m.segs = m.ssectors = "";
    return m;
}
