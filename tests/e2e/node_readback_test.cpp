// Every ZNODES written for the real game WADs read back against the binary map's own tree: the
// same partitions and leaves, each subsector's first seg the binary leaf's, every point of a
// 16-unit grid and every thing in the same leaf, and the GL nodes sound.
#include "map/binary_nodes.hpp"
#include "nodes/gl_check.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"
#include "wad/names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// The engine's side test in 16.16: child 1 when the point is on the partition's left.
uint32_t leaf_of(const std::vector<GlNodeRecord>& nodes, int64_t x, int64_t y) {
    uint32_t at = uint32_t(nodes.size() - 1);
    for (;;) {
        const GlNodeRecord& n = nodes[at];
        const int64_t nx = int64_t(n.x) << 16, ny = int64_t(n.y) << 16;
        const int64_t dx = int64_t(n.dx) << 16, dy = int64_t(n.dy) << 16;
        const uint32_t child = n.child[((y - ny) * (dx >> 16) + (nx - x) * (dy >> 16)) >> 16 > 0];
        if (child & kLeafChild)
            return child & ~kLeafChild;
        at = child;
    }
}

LumpEntry entry_of(const ParsedLump& lump) {
    LumpEntry e;
    e.offset = lump.offset;
    e.size = lump.size;
    std::memcpy(e.name.chars.data(), lump.name.data(), std::min<std::size_t>(8, lump.name.size()));
    return e;
}

struct WadCase {
    std::string file;
    int maps;
};

TEST(NodeReadBack, GameWads) {
    for (const WadCase& c :
         std::vector<WadCase>{{"freedoom1.wad", 36}, {"freedoom2.wad", 32}, {"freedm.wad", 32}}) {
        SCOPED_TRACE(c.file);
        const std::string path = installed_wad(c.file);
        if (path.empty()) {
            std::cout << c.file
                      << " is not installed (Debian packages freedoom and freedm): skipped\n";
            continue;
        }
        TempDir dir;
        const RunResult run = run_binary({"-i", path, "-o", dir.file("out.wad"), "-engine"});
        ASSERT_EQ(run.status, 0);
        const ParsedWad in = parse_wad(read_file(path));
        const ParsedWad out = parse_wad(read_file(dir.file("out.wad")));
        InputFile file;
        ASSERT_TRUE(open_input(file, path));
        int maps = 0, carried = 0;
        for (std::size_t i = 0; i + 10 < in.lumps.size(); ++i) {
            if (in.lumps[i + 1].name != "THINGS")
                continue;
            const std::string name = in.lumps[i].name;
            SCOPED_TRACE(name);
            ++maps;
            MapLumps lumps;
            for (std::size_t k = 0; k < 10; ++k)
                lumps[k] = entry_of(in.lumps[i + 1 + k]);
            const MapGeometry map = read_map_geometry(file, lumps, false);
            const MapNodes binary = read_map_nodes(file, lumps, map);
            ASSERT_EQ(binary.source, TreeSource::Tree);
            const auto marker = std::find_if(out.lumps.begin(), out.lumps.end(),
                                             [&](const ParsedLump& l) { return l.name == name; });
            ASSERT_NE(marker, out.lumps.end());
            if (marker[2].name != "ZNODES") {
                // Only with a note that says so.
                EXPECT_NE(run.err.find("note: " + name + ": its node tree"), std::string::npos);
                continue;
            }
            ++carried;
            const std::string& lump = marker[2].data;
            ASSERT_EQ(check_gl_nodes(lump, map), "");
            ReadGlNodes gl;
            std::string why;
            ASSERT_TRUE(read_gl_nodes(lump, map, gl, why));
            ASSERT_EQ(gl.nodes.size(), binary.tree.nodes.size());
            std::vector<GlNodeRecord> tree;
            for (std::size_t n = 0; n < gl.nodes.size(); ++n) {
                const TreeNode& b = binary.tree.nodes[n];
                ASSERT_EQ(gl.nodes[n].x, b.x);
                ASSERT_EQ(gl.nodes[n].y, b.y);
                ASSERT_EQ(gl.nodes[n].dx, b.dx);
                ASSERT_EQ(gl.nodes[n].dy, b.dy);
                ASSERT_EQ(gl.nodes[n].child[0], b.child[0]);
                ASSERT_EQ(gl.nodes[n].child[1], b.child[1]);
                GlNodeRecord r = gl.nodes[n];
                tree.push_back(r);
            }
            ASSERT_EQ(gl.subsectors.size(), binary.tree.leaves.size());
            for (std::size_t s = 0; s < gl.subsectors.size(); ++s) {
                const TreeSeg& first = binary.tree.segs[binary.tree.leaves[s].first];
                ASSERT_EQ(gl.segs[gl.subsectors[s].first].line, first.line);
                ASSERT_EQ(gl.segs[gl.subsectors[s].first].side, first.side);
            }
            // The binary tree and the written one reach the same leaf everywhere.
            std::vector<GlNodeRecord> binary_tree;
            for (const TreeNode& b : binary.tree.nodes) {
                GlNodeRecord r{};
                r.x = int16_t(b.x);
                r.y = int16_t(b.y);
                r.dx = int16_t(b.dx);
                r.dy = int16_t(b.dy);
                r.child[0] = b.child[0];
                r.child[1] = b.child[1];
                binary_tree.push_back(r);
            }
            const auto [min_x, max_x] = std::minmax_element(map.x.begin(), map.x.end());
            const auto [min_y, max_y] = std::minmax_element(map.y.begin(), map.y.end());
            for (int64_t x = int64_t(*min_x) << 16; x <= int64_t(*max_x) << 16; x += 16 << 16)
                for (int64_t y = int64_t(*min_y) << 16; y <= int64_t(*max_y) << 16; y += 16 << 16) {
                    const int64_t px = x + (5 << 12), py = y + (9 << 12);
                    ASSERT_EQ(leaf_of(tree, px, py), leaf_of(binary_tree, px, py));
                }
            const ParsedLump& things = in.lumps[i + 1];
            for (std::size_t t = 0; t + 10 <= things.data.size(); t += 10) {
                const auto* p = reinterpret_cast<const unsigned char*>(things.data.data() + t);
                const int64_t x = int64_t(int16_t(p[0] | p[1] << 8)) << 16;
                const int64_t y = int64_t(int16_t(p[2] | p[3] << 8)) << 16;
                ASSERT_EQ(leaf_of(tree, x, y), leaf_of(binary_tree, x, y));
            }
        }
        close_input(file);
        EXPECT_EQ(maps, c.maps);
        std::cout << c.file << ": " << carried << " of " << maps << " maps carry their tree\n";
    }
}

} // namespace
