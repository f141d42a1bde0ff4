// Every ZNODES written for the real game WADs read back against the binary map's own tree: the
// same partitions and leaves, each subsector's first seg the binary leaf's, every point of a
// 16-unit grid and every thing in the same leaf, and the GL nodes sound and the same whether
// made on one thread or on several.
#include "map/binary_nodes.hpp"
#include "nodes/gl_check.hpp"
#include "nodes/gl_nodes.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"
#include "wad/names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// The engine's side test in 16.16: child 1 when the point is on the partition's left.
uint32_t leaf_of(const std::vector<TreeNode>& nodes, int64_t x, int64_t y) {
    uint32_t at = uint32_t(nodes.size() - 1);
    for (;;) {
        const TreeNode& n = nodes[at];
        const int64_t nx = int64_t(n.x) << 16, ny = int64_t(n.y) << 16;
        const int64_t dx = int64_t(n.dx) << 16, dy = int64_t(n.dy) << 16;
        const uint32_t child = n.child[((y - ny) * (dx >> 16) + (nx - x) * (dy >> 16)) >> 16 > 0];
        if (child & kLeafChild)
            return child & ~kLeafChild;
        at = child;
    }
}

// The subsectors whose loops may hold a point, by 64-unit cells of their bounds.
struct SubsectorCells {
    static constexpr int64_t kCell = int64_t(64) << 16;
    int64_t x0, y0;
    std::size_t columns = 1, rows = 1;
    std::vector<std::vector<uint32_t>> cells;

    SubsectorCells(const ReadGlNodes& gl, int64_t min_x, int64_t min_y)
        : x0((min_x - 128) << 16), y0((min_y - 128) << 16) {
        const int64_t max_x = *std::max_element(gl.x.begin(), gl.x.end());
        const int64_t max_y = *std::max_element(gl.y.begin(), gl.y.end());
        columns = std::size_t((max_x - x0) / kCell) + 1;
        rows = std::size_t((max_y - y0) / kCell) + 1;
        cells.resize(columns * rows);
        for (uint32_t k = 0; k < gl.subsectors.size(); ++k) {
            const GlSubsector& s = gl.subsectors[k];
            int64_t lo_x = INT64_MAX, hi_x = INT64_MIN, lo_y = INT64_MAX, hi_y = INT64_MIN;
            for (uint32_t i = s.first; i < s.first + s.count; ++i) {
                lo_x = std::min(lo_x, gl.x[gl.segs[i].v1]);
                hi_x = std::max(hi_x, gl.x[gl.segs[i].v1]);
                lo_y = std::min(lo_y, gl.y[gl.segs[i].v1]);
                hi_y = std::max(hi_y, gl.y[gl.segs[i].v1]);
            }
            for (int64_t cx = (std::max(lo_x, x0) - x0) / kCell; cx <= (hi_x - x0) / kCell; ++cx)
                for (int64_t cy = (std::max(lo_y, y0) - y0) / kCell; cy <= (hi_y - y0) / kCell;
                     ++cy)
                    cells[std::size_t(cx) * rows + std::size_t(cy)].push_back(k);
        }
    }
    // Those whose loops hold the point more than a unit inside: every edge has it on its right.
    // Nearer, the engine's side test, which puts points less than 1/|partition| to a partition's
    // left on its right, may differ from the loops, which follow the partition itself.
    std::vector<uint32_t> holding(const ReadGlNodes& gl, int64_t px, int64_t py) const {
        std::vector<uint32_t> found;
        const auto cx = std::size_t((px - x0) / kCell), cy = std::size_t((py - y0) / kCell);
        if (cx >= columns || cy >= rows)
            return found;
        for (const uint32_t k : cells[cx * rows + cy]) {
            const GlSubsector& s = gl.subsectors[k];
            bool inside = s.count >= 3;
            for (uint32_t i = s.first; i < s.first + s.count && inside; ++i) {
                const uint32_t a = gl.segs[i].v1;
                const uint32_t z = gl.segs[i + 1 < s.first + s.count ? i + 1 : s.first].v1;
                const double ax = gl.x[a] / 65536.0, ay = gl.y[a] / 65536.0;
                const double dx = gl.x[z] / 65536.0 - ax, dy = gl.y[z] / 65536.0 - ay;
                const double cross = dx * (py / 65536.0 - ay) - dy * (px / 65536.0 - ax);
                inside = cross < -std::hypot(dx, dy);
            }
            if (inside)
                found.push_back(k);
        }
        return found;
    }
};

LumpEntry entry_of(const ParsedLump& lump) {
    LumpEntry e;
    e.offset = lump.offset;
    e.size = lump.size;
    std::memcpy(e.name.chars.data(), lump.name.data(), std::min<std::size_t>(8, lump.name.size()));
    return e;
}

// Converts a WAD of binary maps under -engine and reads every map's ZNODES back against its own
// tree.
void read_back(const std::string& path, int expected_maps) {
    TempDir dir;
    const RunResult run = run_binary({"-i", path, "-o", dir.file("out.wad"), "-engine"});
    ASSERT_EQ(run.status, 0);
    const ParsedWad in = parse_wad(read_file(path));
    const ParsedWad out = parse_wad(read_file(dir.file("out.wad")));
    InputFile file;
    ASSERT_TRUE(open_input(file, path));
    int maps = 0;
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
        ASSERT_EQ(marker[2].name, "ZNODES") << run.err;
        const std::string& lump = marker[2].data;
        ASSERT_EQ(check_gl_nodes(lump, map), "");
        // Made on one thread or shared among several, whatever the tree's size: the same lump.
        for (const uint64_t threaded_leaves : {uint64_t(0), UINT64_MAX}) {
            GlLimits limits;
            limits.threaded_leaves = threaded_leaves;
            ASSERT_EQ(build_gl_nodes(binary.tree, map, limits).lump, lump) << threaded_leaves;
        }
        ReadGlNodes gl;
        std::string why;
        ASSERT_TRUE(read_gl_nodes(lump, map, gl, why));
        ASSERT_EQ(gl.nodes.size(), binary.tree.nodes.size());
        for (std::size_t n = 0; n < gl.nodes.size(); ++n) {
            const TreeNode& b = binary.tree.nodes[n];
            ASSERT_EQ(gl.nodes[n].x, b.x);
            ASSERT_EQ(gl.nodes[n].y, b.y);
            ASSERT_EQ(gl.nodes[n].dx, b.dx);
            ASSERT_EQ(gl.nodes[n].dy, b.dy);
            ASSERT_EQ(gl.nodes[n].child[0], b.child[0]);
            ASSERT_EQ(gl.nodes[n].child[1], b.child[1]);
        }
        ASSERT_EQ(gl.subsectors.size(), binary.tree.leaves.size());
        for (std::size_t s = 0; s < gl.subsectors.size(); ++s) {
            const TreeSeg& first = binary.tree.segs[binary.tree.leaves[s].first];
            ASSERT_EQ(gl.segs[gl.subsectors[s].first].line, first.line);
            ASSERT_EQ(gl.segs[gl.subsectors[s].first].side, first.side);
        }
        // The binary tree and the written one reach the same leaf everywhere.
        const auto [min_x, max_x] = std::minmax_element(map.x.begin(), map.x.end());
        const auto [min_y, max_y] = std::minmax_element(map.y.begin(), map.y.end());
        const SubsectorCells cells(gl, *min_x, *min_y);
        for (int64_t x = int64_t(*min_x) << 16; x <= int64_t(*max_x) << 16; x += 16 << 16)
            for (int64_t y = int64_t(*min_y) << 16; y <= int64_t(*max_y) << 16; y += 16 << 16) {
                const int64_t px = x + (5 << 12), py = y + (9 << 12);
                const uint32_t leaf = leaf_of(gl.nodes, px, py);
                ASSERT_EQ(leaf, leaf_of(binary.tree.nodes, px, py));
                // No point in two subsectors' loops, nor in another leaf's than its own: the
                // loops cover the map once, each where its leaf is.
                const std::vector<uint32_t> inside = cells.holding(gl, px, py);
                ASSERT_LE(inside.size(), 1u) << px / 65536.0 << ", " << py / 65536.0;
                if (!inside.empty()) {
                    ASSERT_EQ(inside[0], leaf) << px / 65536.0 << ", " << py / 65536.0;
                }
            }
        const ParsedLump& things = in.lumps[i + 1];
        for (std::size_t t = 0; t + 10 <= things.data.size(); t += 10) {
            const auto* p = reinterpret_cast<const unsigned char*>(things.data.data() + t);
            const int64_t x = int64_t(int16_t(p[0] | p[1] << 8)) << 16;
            const int64_t y = int64_t(int16_t(p[2] | p[3] << 8)) << 16;
            ASSERT_EQ(leaf_of(gl.nodes, x, y), leaf_of(binary.tree.nodes, x, y));
        }
    }
    close_input(file);
    EXPECT_EQ(maps, expected_maps);
}

TEST(NodeReadBack, GameWads) {
    for (const auto& [file, maps] : std::vector<std::pair<std::string, int>>{
             {"freedoom1.wad", 36}, {"freedoom2.wad", 32}, {"freedm.wad", 32}}) {
        SCOPED_TRACE(file);
        const std::string path = installed_wad(file);
        if (path.empty()) {
            std::cout << file
                      << " is not installed (Debian packages freedoom and freedm): skipped\n";
            continue;
        }
        read_back(path, maps);
    }
}

// Trees other node builders make: zdbsp splits lines at vertices that touch them, leaves pieces
// rounded to no length or split off next to a corner, and in extended nodes stores its splits to
// 1/65536; glbsp derives its normal nodes from GL nodes of its own, and at a low split cost lays
// partitions within a degree of short walls.
struct Build {
    std::string program; // a Debian package of that name
    std::vector<std::string> options;
    std::string wad;
    int maps;
};

void PrintTo(const Build& build, std::ostream* out) {
    *out << build.program;
    for (const std::string& option : build.options)
        *out << " " << option;
    *out << " " << build.wad;
}

class TreesBuiltBy : public ::testing::TestWithParam<Build> {};

TEST_P(TreesBuiltBy, ReadBackSound) {
    const Build& build = GetParam();
    const std::string path = installed_wad(build.wad);
    if (find_program(build.program).empty() || path.empty())
        GTEST_SKIP() << build.program << " or " << build.wad
                     << " is not installed (Debian packages " << build.program << ", freedoom)";
    TempDir dir;
    std::vector<std::string> args = build.options;
    if (build.program == "zdbsp")
        args.insert(args.end(), {"-o", dir.file("built.wad"), path});
    else
        args.insert(args.end(), {path, "-o", dir.file("built.wad")});
    ASSERT_EQ(run_program(build.program, args).status, 0);
    read_back(dir.file("built.wad"), build.maps);
}

INSTANTIATE_TEST_SUITE_P(
    NodeReadBack, TreesBuiltBy,
    ::testing::Values(Build{"zdbsp", {"-t", "-E"}, "freedoom2.wad", 32},
                      Build{"zdbsp", {"-t", "-E", "-X"}, "freedoom2.wad", 32},
                      Build{"zdbsp", {"-t", "-E", "-p", "16"}, "freedoom2.wad", 32}, // MAP15
                      Build{"zdbsp", {"-t", "-E", "-s", "1"}, "freedoom2.wad", 32},  // MAP10
                      Build{"glbsp", {"-q", "-normal"}, "freedoom2.wad", 32},
                      Build{"glbsp", {"-q", "-normal", "-factor", "1"}, "freedoom1.wad", 36}),
    [](const ::testing::TestParamInfo<Build>& info) {
        std::string name = info.param.program;
        for (const std::string& option : info.param.options)
            for (const char c : option)
                if (std::isalnum(static_cast<unsigned char>(c)))
                    name += c;
        return name + "_" + info.param.wad.substr(0, info.param.wad.find('.'));
    });

} // namespace
