/*
 * Turns a binary map's lumps into plain geometry and, where its node lumps hold up, into a BSP
 * tree. read_map_geometry has to run first, because read_map_nodes checks every seg against its
 * vertices, lines and sidedef count. read_map_nodes then tells the layout by signature and passes
 * the bytes to read_extended_tree or read_record_tree, which both fill the same BinaryTree. A tree
 * is handed on only once leaves_fit and nodes_fit accept it; otherwise the source stays Built. GL
 * nodes are not decoded here, only their lump entry is passed on.
 */
#include "map/binary_nodes.hpp"

#include "map/map_records.hpp"
#include "wad/names.hpp"
#include "zip/compression.hpp"

#include <array>
#include <cstring>
#include <string_view>

namespace {

// V4 widens vertex, first-seg and child numbers from 2 to 4 bytes. A seg has two such fields (12
// to 16), a leaf one (4 to 6) and a node two (28 to 32).
constexpr std::size_t kSegSize = 12, kLeafSize = 4, kNodeSize = 28;
constexpr std::size_t kV4SegSize = 16, kV4LeafSize = 6, kV4NodeSize = 32;
// The length is given because a view made from the literal alone would stop at the first NUL and
// match on 4 bytes.
constexpr std::string_view kV4Signature("xNd4\0\0\0\0", 8);
constexpr std::array<std::string_view, 6> kGlSignatures = {"XGLN", "ZGLN", "XGL2",
                                                           "ZGL2", "XGL3", "ZGL3"};
// A compressed tree inflates to no more than this many times its size, and 64 KiB: node data
// compresses two or three times, and hostile data cannot grow the output without end.
constexpr std::size_t kMostInflation = 16, kInflationAllowance = 1 << 16;

// The pointer leads into the caller's array and is valid only as long as that array is.
const LumpEntry* lump(const MapLumps& lumps, MapLump place) {
    return lumps[place] ? &*lumps[place] : nullptr;
}

bool starts_with(const std::string& bytes, std::string_view text) {
    return std::string_view(bytes).starts_with(text);
}

// Does no bounds check: callers make sure first that the whole record lies inside the bytes.
const unsigned char* at(const std::string& bytes, std::size_t offset) {
    return reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
}

// Whole units to 16.16, so 64 becomes 4194304. This puts the map's own vertices on the scale of
// those stored in extended nodes.
int64_t fixed(int16_t whole) {
    return int64_t(whole) * 65536;
}

// The checks every source's segs pass in the engine's loader, or that this reader needs.
bool seg_fits(const MapGeometry& map, uint32_t line, uint32_t side) {
    // Must come before the lookups below, as side indexes an array of two.
    if (line >= map.lines.size() || side > 1)
        return false;
    const MapLine& l = map.lines[line];
    // kNoSide is tested by itself because a map with more than 65535 sidedefs would let 0xFFFF
    // pass the range test. The line's vertices are tested here because read_map_geometry stores
    // them unchecked.
    return l.side[side] != kNoSide && l.side[side] < map.sidedefs && l.v1 < map.x.size() &&
           l.v2 < map.x.size();
}

// Leaves that hold at least one seg each, all inside the seg list.
bool leaves_fit(const BinaryTree& tree) {
    if (tree.leaves.empty())
        return false;
    // The sum is taken in 64 bits: in 32, a first of 0xFFFFFFFF with a count of 1 would wrap to 0
    // and pass.
    for (const TreeLeaf& leaf : tree.leaves)
        if (leaf.count == 0 || uint64_t(leaf.first) + leaf.count > tree.segs.size())
            return false;
    return true;
}

// Children inside the tree, no node used twice.
bool nodes_fit(const BinaryTree& tree) {
    // A map that is a single leaf without nodes is refused here too, and so ends as Built.
    if (tree.nodes.empty())
        return false;
    std::vector<uint8_t> used(tree.nodes.size(), 0);
    for (const TreeNode& node : tree.nodes)
        for (const uint32_t child : node.child) {
            // The top bit marks a leaf and the rest is its index: 0x80000003 is leaf 3.
            if (child & kLeafChild) {
                if ((child & ~kLeafChild) >= tree.leaves.size())
                    return false;
            } else if (child >= tree.nodes.size() || used[child]) {
                return false;
            } else {
                used[child] = 1;
            }
        }
    return true;
}

// Vanilla or DeePBSP V4 records: the two differ in their field widths alone.
std::optional<BinaryTree> read_record_tree(const std::string& segs, const std::string& leaves,
                                           const std::string& nodes, bool v4,
                                           const MapGeometry& map) {
    BinaryTree tree;
    const std::size_t seg_size = v4 ? kV4SegSize : kSegSize;
    const std::size_t index_size = v4 ? 4 : 2;
    tree.segs.reserve(segs.size() / seg_size);
    // Bytes after the last whole record are ignored, here and in the two loops below.
    for (std::size_t i = 0; i + seg_size <= segs.size(); i += seg_size) {
        const unsigned char* p = at(segs, i);
        const uint32_t v1 = v4 ? read_u32(p) : read_u16(p);
        const uint32_t v2 = v4 ? read_u32(p + 4) : read_u16(p + 2);
        // Skips the 2-byte field after the two vertex numbers: line and side are at 6 and 8 in
        // vanilla records, at 10 and 12 in V4.
        const uint32_t line = read_u16(p + 2 * index_size + 2);
        const uint32_t side = read_u16(p + 2 * index_size + 4);
        // One bad seg refuses the whole tree, since leaves refer to segs by position and dropping
        // one would shift the rest.
        if (v1 >= map.x.size() || v2 >= map.x.size() || !seg_fits(map, line, side))
            return std::nullopt;
        tree.segs.push_back({fixed(map.x[v1]), fixed(map.y[v1]), fixed(map.x[v2]), fixed(map.y[v2]),
                             line, uint8_t(side)});
    }
    const std::size_t leaf_size = v4 ? kV4LeafSize : kLeafSize;
    tree.leaves.reserve(leaves.size() / leaf_size);
    for (std::size_t i = 0; i + leaf_size <= leaves.size(); i += leaf_size) {
        const unsigned char* p = at(leaves, i);
        // The record stores the count before the first seg, the reverse of TreeLeaf's order.
        tree.leaves.push_back({v4 ? read_u32(p + 2) : read_u16(p + 2), read_u16(p)});
    }
    // V4 nodes follow the 8-byte signature, so their records start at 8, 40, 72 and so on.
    const std::size_t start = v4 ? kV4Signature.size() : 0;
    const std::size_t node_size = v4 ? kV4NodeSize : kNodeSize;
    tree.nodes.reserve(nodes.size() / node_size);
    for (std::size_t i = start; i + node_size <= nodes.size(); i += node_size)
        tree.nodes.push_back(decode_node(at(nodes, i), v4 ? 4 : 2));
    // Waits until all three lists are filled, because leaves are checked against segs and nodes
    // against leaves.
    if (tree.segs.empty() || !leaves_fit(tree) || !nodes_fit(tree))
        return std::nullopt;
    return tree;
}

// Reads little-endian fields in order, failing once past the end.
struct Cursor {
    // A reference, so the bytes must outlive the cursor.
    const std::string& bytes;
    std::size_t pos = 0;
    bool ok = true;
    const unsigned char* take(std::size_t n) {
        // pos never exceeds the size, so the subtraction cannot wrap, as pos + n could. Once ok is
        // false it stays false, which lets callers do several reads and test once.
        if (!ok || bytes.size() - pos < n) {
            ok = false;
            return nullptr;
        }
        pos += n;
        return at(bytes, pos - n);
    }
    // A failed read gives 0, which looks like a real value, so ok must be tested before a count is
    // relied on.
    uint32_t u32() {
        const unsigned char* p = take(4);
        return p ? read_u32(p) : 0;
    }
};

// ZDoom's extended nodes, after their signature (inflated for ZNOD).
std::optional<BinaryTree> read_extended_tree(const std::string& bytes, const MapGeometry& map,
                                             std::string& unsayable) {
    Cursor c{bytes};
    const uint32_t org_verts = c.u32();
    const uint32_t new_verts = c.u32();
    // A new vertex takes 8 bytes, so a larger count cannot be genuine. Testing it here keeps the
    // reserve below in proportion to the input; the leaf, seg and node counts are bounded
    // likewise.
    if (!c.ok || org_verts > map.x.size() || new_verts > bytes.size() / 8)
        return std::nullopt;
    // With 100 map vertices and org_verts of 90, the first new vertex would get number 90, which
    // the map already uses.
    if (org_verts < map.x.size()) {
        unsayable = "its extended nodes place their vertices over the map's own";
        return std::nullopt;
    }
    // Segs number the map's vertices first and the new ones after them: with 100 and 3, the new
    // ones are 100 to 102.
    std::vector<std::pair<int64_t, int64_t>> vertices;
    vertices.reserve(map.x.size() + new_verts);
    for (std::size_t i = 0; i < map.x.size(); ++i)
        vertices.push_back({fixed(map.x[i]), fixed(map.y[i])});
    for (uint32_t i = 0; i < new_verts; ++i) {
        // Already in 16.16, so fixed() is not applied.
        const int32_t x = int32_t(c.u32());
        const int32_t y = int32_t(c.u32());
        vertices.push_back({x, y});
    }
    BinaryTree tree;
    const uint32_t leaf_count = c.u32();
    if (!c.ok || leaf_count > bytes.size() / 4)
        return std::nullopt;
    // Only counts are stored, so each leaf starts where the one before it ended: counts 4, 3 and 5
    // give firsts 0, 4 and 7 and a sum of 12. The sum has 64 bits so that huge counts cannot wrap
    // round to match seg_count; a first that was cut to 32 bits is refused by that same
    // comparison.
    uint64_t sum = 0;
    tree.leaves.reserve(leaf_count);
    for (uint32_t i = 0; i < leaf_count && c.ok; ++i) {
        const uint32_t count = c.u32();
        tree.leaves.push_back({uint32_t(sum), count});
        sum += count;
    }
    const uint32_t seg_count = c.u32();
    if (!c.ok || seg_count != sum || seg_count > bytes.size() / 11)
        return std::nullopt;
    tree.segs.reserve(seg_count);
    for (uint32_t i = 0; i < seg_count && c.ok; ++i) {
        // 11 bytes without padding: two 4-byte vertices, a 2-byte line and a 1-byte side.
        const unsigned char* p = c.take(11);
        if (!p)
            break;
        const uint32_t v1 = read_u32(p), v2 = read_u32(p + 4);
        const uint32_t line = read_u16(p + 8), side = p[10];
        if (v1 >= vertices.size() || v2 >= vertices.size() || !seg_fits(map, line, side))
            return std::nullopt;
        tree.segs.push_back({vertices[v1].first, vertices[v1].second, vertices[v2].first,
                             vertices[v2].second, line, uint8_t(side)});
    }
    const uint32_t node_count = c.u32();
    // A loose bound for the reserve, as records here take 32 bytes; take() makes the exact check
    // for each one.
    if (!c.ok || node_count > bytes.size() / kNodeSize)
        return std::nullopt;
    tree.nodes.reserve(node_count);
    for (uint32_t i = 0; i < node_count; ++i) {
        const unsigned char* p = c.take(kNodeSize + 4);
        if (!p)
            return std::nullopt;
        tree.nodes.push_back(decode_node(p, 4));
    }
    if (!c.ok || !leaves_fit(tree) || !nodes_fit(tree))
        return std::nullopt;
    return tree;
}

} // namespace

// The caller must provide 28 readable bytes for a child_size of 2, and 32 for 4.
TreeNode decode_node(const unsigned char* p, std::size_t child_size) {
    TreeNode node;
    node.x = read_s16(p);
    node.y = read_s16(p + 2);
    node.dx = read_s16(p + 4);
    node.dy = read_s16(p + 6);
    // Each child's box takes 8 bytes from offset 8 on: the left edge of child 1 is at 8 + 8 + 4 =
    // 20.
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k)
            node.bbox[c][k] = read_s16(p + 8 + 8 * c + 2 * k);
    for (int c = 0; c < 2; ++c)
        node.child[c] = child_size == 2 ? read_u16(p + 24 + 2 * c) : read_u32(p + 24 + 4 * c);
    // Two-byte children mark a leaf with bit 15, which is moved to bit 31 so that both widths read
    // alike: 0x8005 becomes 0x80000005.
    if (child_size == 2)
        for (uint32_t& child : node.child)
            if (child & 0x8000)
                child = kLeafChild | (child & 0x7FFF);
    return node;
}

std::string read_lump_bytes(InputFile& in, const LumpEntry& entry) {
    // A size of zero or less gives an empty string. The resize below then cuts the string to the
    // count read_direct returns, so no filler zeros are taken for data.
    const int64_t size = bytes_inside(in, entry.offset, entry.size);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (!bytes.empty())
        bytes.resize(read_direct(in, entry.offset, bytes.data(), bytes.size()));
    return bytes;
}

MapGeometry read_map_geometry(InputFile& in, const MapLumps& lumps, bool hexen) {
    MapGeometry map;
    if (const LumpEntry* vertexes = lump(lumps, kVertexes)) {
        const std::string bytes = read_lump_bytes(in, *vertexes);
        map.x.reserve(bytes.size() / kVertexSize);
        map.y.reserve(bytes.size() / kVertexSize);
        for (std::size_t i = 0; i + kVertexSize <= bytes.size(); i += kVertexSize) {
            const Vertex v = decode_vertex(at(bytes, i));
            map.x.push_back(v.x);
            map.y.push_back(v.y);
        }
    }
    // Has to come before the linedefs, whose side numbers are corrected against this count.
    if (const LumpEntry* sidedefs = lump(lumps, kSidedefs))
        map.sidedefs = bytes_inside(in, sidedefs->offset, sidedefs->size) / int64_t(kSidedefSize);
    // An SSECTORS in the place of SECTORS is a node lump, not the sectors.
    if (const LumpEntry* sectors = lump(lumps, kSectors);
        sectors && !name_contains(name_text(sectors->name), "SSECTORS"))
        map.sectors = bytes_inside(in, sectors->offset, sectors->size) / int64_t(kSectorSize);
    if (const LumpEntry* linedefs = lump(lumps, kLinedefs)) {
        const std::string bytes = read_lump_bytes(in, *linedefs);
        const std::size_t size = hexen ? kHexenLinedefSize : kDoomLinedefSize;
        const auto sidedefs = static_cast<std::size_t>(map.sidedefs);
        map.lines.reserve(bytes.size() / size);
        for (std::size_t i = 0; i + size <= bytes.size(); i += size) {
            const unsigned char* p = at(bytes, i);
            // The side numbers are the last 4 bytes in both formats: at 10 and 12 in a Doom line,
            // at 12 and 14 in a Hexen one.
            MapLine line{
                read_u16(p), read_u16(p + 2), {read_u16(p + size - 4), read_u16(p + size - 2)}};
            // With no sidedefs at all, the front side still becomes 0, and seg_fits then refuses
            // it.
            line.side[0] = loaded_side(line.side[0], true, sidedefs);
            line.side[1] = loaded_side(line.side[1], false, sidedefs);
            map.lines.push_back(line);
        }
    }
    return map;
}

bool has_zero_length_line(const MapGeometry& map) {
    for (const MapLine& line : map.lines) {
        // Such a line has no coordinates to compare, so it is passed over here.
        if (line.v1 >= map.x.size() || line.v2 >= map.x.size())
            continue;
        // Two different vertex numbers at the same position count as well.
        if (line.v1 == line.v2 ||
            (map.x[line.v1] == map.x[line.v2] && map.y[line.v1] == map.y[line.v2]))
            return true;
    }
    return false;
}

MapNodes read_map_nodes(InputFile& in, const MapLumps& lumps, const MapGeometry& map) {
    MapNodes found;
    const LumpEntry* segs = lump(lumps, kSegs);
    const LumpEntry* leaves = lump(lumps, kSsectors);
    const LumpEntry* nodes = lump(lumps, kNodes);
    const std::string node_bytes = nodes ? read_lump_bytes(in, *nodes) : std::string();
    // Tested before SEGS and SSECTORS are asked for, since extended nodes hold the whole tree and
    // need neither.
    if (starts_with(node_bytes, "XNOD") || starts_with(node_bytes, "ZNOD")) {
        std::string body = node_bytes.substr(4);
        if (node_bytes[0] == 'Z') {
            // The limit grows with the input: a 1000-byte body may inflate to 16 * 1000 + 65536 =
            // 81536 bytes.
            bool too_large = false;
            std::optional<std::string> inflated =
                inflate_bytes(body, kMostInflation * body.size() + kInflationAllowance, &too_large);
            if (too_large)
                found.unsayable = "its compressed nodes inflate to more than " +
                                  std::to_string(kMostInflation) +
                                  " times their size, past what is carried";
            if (!inflated)
                return found;
            body = std::move(*inflated);
        }
        // If this fails, the source stays Built and the other node lumps are not tried.
        std::optional<BinaryTree> tree = read_extended_tree(body, map, found.unsayable);
        if (tree) {
            found.source = TreeSource::Tree;
            found.tree = std::move(*tree);
        }
        return found;
    }
    const std::string leaf_bytes = leaves ? read_lump_bytes(in, *leaves) : std::string();
    for (std::string_view signature : kGlSignatures)
        if (starts_with(leaf_bytes, signature)) {
            found.source = TreeSource::GlLump;
            // leaves cannot be null here, because a missing lump gives empty bytes, which match no
            // signature.
            found.gl_lump = *leaves;
            return found;
        }
    if (!segs || !leaves || !nodes)
        return found;
    // The signature in NODES alone decides how all three lumps are read.
    const bool v4 = starts_with(node_bytes, kV4Signature);
    std::optional<BinaryTree> tree =
        read_record_tree(read_lump_bytes(in, *segs), leaf_bytes, node_bytes, v4, map);
    if (tree) {
        found.source = TreeSource::Tree;
        found.tree = std::move(*tree);
    }
    return found;
}
