// The binary map's own tree, blockmap and reject table under the engine targets: which of them
// the converted map carries, and GL nodes that read back sound and keep the tree.
#include "map/binary_nodes.hpp"
#include "nodes/carried_lumps.hpp"
#include "nodes/gl_check.hpp"
#include "nodes/gl_nodes.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/node_fixtures.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> names_of(const std::string& wad) {
    std::vector<std::string> names;
    for (const ParsedLump& lump : parse_wad(wad).lumps)
        names.push_back(lump.name);
    return names;
}

std::string lump_of(const std::string& wad, const std::string& name) {
    for (const ParsedLump& lump : parse_wad(wad).lumps)
        if (lump.name == name)
            return lump.data;
    return "(none)";
}

// The map's geometry as the checks need it, from the fixture.
MapGeometry geometry_of(const NodeMap& m) {
    MapGeometry g;
    for (const auto& [x, y] : m.vertices) {
        g.x.push_back(int16_t(x));
        g.y.push_back(int16_t(y));
    }
    for (const Wall& w : m.lines)
        g.lines.push_back({uint16_t(w.v1),
                           uint16_t(w.v2),
                           {uint16_t(w.front), uint16_t(w.back < 0 ? 0xFFFF : w.back)}});
    g.sidedefs = int64_t(m.side_sectors.size());
    g.sectors = m.sectors;
    return g;
}

// Converts under -engine and reads the ZNODES back, checked.
ReadGlNodes converted_nodes(const NodeMap& m) {
    const Conversion out = convert_bytes(wad_of(m), {"-engine"});
    EXPECT_EQ(out.run.status, 0) << out.run.err;
    EXPECT_EQ(out.run.err, "");
    const std::string znodes = lump_of(out.output, "ZNODES");
    EXPECT_EQ(check_gl_nodes(znodes, geometry_of(m)), "");
    ReadGlNodes gl;
    std::string why;
    EXPECT_TRUE(read_gl_nodes(znodes, geometry_of(m), gl, why)) << why;
    return gl;
}

TEST(NodeLumps, TwoRoomsCarryTheirTreeBlockmapAndReject) {
    for (const std::string target : {"-engine", "-translate"}) {
        SCOPED_TRACE(target);
        std::vector<std::string> args = {target};
        if (target == "-translate")
            args.push_back("doom");
        const Conversion out = convert_bytes(wad_of(two_rooms()), args);
        EXPECT_EQ(out.run.status, 0);
        EXPECT_EQ(out.run.err, "");
        EXPECT_EQ(names_of(out.output), (std::vector<std::string>{"MAP01", "TEXTMAP", "ZNODES",
                                                                  "BLOCKMAP", "REJECT", "ENDMAP"}));
        EXPECT_EQ(lump_of(out.output, "BLOCKMAP"), blockmap_of(7));
        EXPECT_EQ(lump_of(out.output, "REJECT"), "\x02");
        // Converted again, the text map and its lumps stay as they are.
        EXPECT_EQ(convert_bytes(out.output, args).output, out.output);
    }
    const ReadGlNodes gl = converted_nodes(two_rooms());
    // The map's own vertices only, and the TEXTMAP's count of them.
    EXPECT_EQ(gl.org_verts, 6u);
    EXPECT_EQ(gl.x.size(), 6u);
    ASSERT_EQ(gl.subsectors.size(), 2u);
    ASSERT_EQ(gl.segs.size(), 8u);
    // Each leaf's first seg first, the shared line's two sides partners.
    EXPECT_EQ(gl.segs[0].line, 3u);
    EXPECT_EQ(gl.segs[0].side, 0u);
    EXPECT_EQ(gl.segs[4].line, 3u);
    EXPECT_EQ(gl.segs[4].side, 1u);
    EXPECT_EQ(gl.segs[0].partner, 4u);
    EXPECT_EQ(gl.segs[4].partner, 0u);
    ASSERT_EQ(gl.nodes.size(), 1u);
    EXPECT_EQ(gl.nodes[0].child[0], kLeafChild | 1);
    EXPECT_EQ(gl.nodes[0].child[1], kLeafChild | 0);
    EXPECT_EQ(gl.nodes[0].dy, 128);
}

TEST(NodeLumps, HexenMapKeepsItsTree) {
    NodeMap m = two_rooms();
    m.hexen = true;
    m.lines[5].special = 1; // Polyobj_StartLine
    const Conversion out = convert_bytes(wad_of(m), {"-engine"});
    EXPECT_EQ(names_of(out.output),
              (std::vector<std::string>{"MAP01", "TEXTMAP", "ZNODES", "BLOCKMAP", "REJECT",
                                        "BEHAVIOR", "ENDMAP"}));
    EXPECT_EQ(check_gl_nodes(lump_of(out.output, "ZNODES"), geometry_of(m)), "");
}

// One room cut in two by a partition that runs along no line: each half is closed by a
// miniseg, the two partners of each other.
TEST(NodeLumps, GapsClosedByMinisegs) {
    NodeMap m;
    m.vertices = {{0, 0}, {0, 128}, {256, 128}, {256, 0}, {128, 128}, {128, 0}};
    m.lines = {{0, 1, 0, -1}, {1, 2, 1, -1}, {2, 3, 2, -1}, {3, 0, 3, -1}};
    m.side_sectors = {0, 0, 0, 0};
    m.segs = seg_record(5, 0, 3, 0) + seg_record(0, 1, 0, 0) + seg_record(1, 4, 1, 0) +
             seg_record(4, 2, 1, 0) + seg_record(2, 3, 2, 0) + seg_record(3, 5, 3, 0);
    m.ssectors = leaf_record(3, 0) + leaf_record(3, 3);
    m.nodes = node_record(128, 0, 0, 128, {128, 0, 128, 256}, {128, 0, 0, 128}, 0x8001, 0x8000);
    const ReadGlNodes gl = converted_nodes(m);
    ASSERT_EQ(gl.segs.size(), 8u);
    int minisegs = 0;
    for (const GlSegRecord& s : gl.segs)
        if (s.line == 0xFFFFFFFF) {
            ++minisegs;
            EXPECT_NE(s.partner, 0xFFFFFFFFu);
        }
    EXPECT_EQ(minisegs, 2);
    // The split vertices that only segs used are not the map's: the loops use their own.
    EXPECT_EQ(gl.x.size(), 6u);
}

// A node builder rounded the split of the slanted top wall to (100, 141); the GL seg ends where
// the wall meets the partition, (100, 140.5).
TEST(NodeLumps, RoundedSplitMovedOntoItsLine) {
    NodeMap m;
    m.vertices = {{0, 0}, {0, 128}, {256, 160}, {256, 0}, {100, 141}, {100, 0}};
    m.lines = {{0, 1, 0, -1}, {1, 2, 1, -1}, {2, 3, 2, -1}, {3, 0, 3, -1}};
    m.side_sectors = {0, 0, 0, 0};
    m.segs = seg_record(5, 0, 3, 0) + seg_record(0, 1, 0, 0) + seg_record(1, 4, 1, 0) +
             seg_record(4, 2, 1, 0) + seg_record(2, 3, 2, 0) + seg_record(3, 5, 3, 0);
    m.ssectors = leaf_record(3, 0) + leaf_record(3, 3);
    m.nodes = node_record(100, 0, 0, 160, {160, 0, 100, 256}, {141, 0, 0, 100}, 0x8001, 0x8000);
    const ReadGlNodes gl = converted_nodes(m);
    bool exact = false;
    for (const GlSegRecord& s : gl.segs) {
        EXPECT_FALSE(gl.x[s.v1] == 100 * 65536 && gl.y[s.v1] == 141 * 65536);
        exact |= gl.x[s.v1] == 100 * 65536 && gl.y[s.v1] == 140 * 65536 + 32768;
    }
    EXPECT_TRUE(exact);
    EXPECT_EQ(gl.org_verts, 6u);
    EXPECT_EQ(gl.x.size(), 7u);
}

// Room B has no walls but the shared line: its subsector runs out to the map's box, whose
// sides are minisegs with nothing beyond them.
TEST(NodeLumps, LeafOnTheMapsEdge) {
    NodeMap m = two_rooms();
    m.segs = m.segs.substr(0, 5 * 12);
    m.ssectors = leaf_record(4, 0) + leaf_record(1, 4);
    const ReadGlNodes gl = converted_nodes(m);
    ASSERT_EQ(gl.subsectors.size(), 2u);
    EXPECT_GE(gl.subsectors[1].count, 4u);
    for (uint32_t i = 1; i < gl.subsectors[1].count; ++i) {
        const GlSegRecord& s = gl.segs[gl.subsectors[1].first + i];
        EXPECT_EQ(s.line, 0xFFFFFFFFu);
        EXPECT_EQ(s.partner, 0xFFFFFFFFu);
    }
}

// Every source of the same tree gives the same GL nodes; GL nodes in SSECTORS are copied.
TEST(NodeLumps, EverySourceOfTheTree) {
    const NodeMap vanilla = two_rooms();
    const std::string expected =
        lump_of(convert_bytes(wad_of(vanilla), {"-engine"}).output, "ZNODES");
    const NodeMap v4 = as_v4(vanilla);
    const NodeMap xnod = as_extended(vanilla, false);
    const NodeMap znod = as_extended(vanilla, true);
    NodeMap gl_in_ssectors = vanilla;
    gl_in_ssectors.ssectors = expected;
    for (const auto& [name, m, lump] : std::vector<std::tuple<std::string, NodeMap, std::string>>{
             {"DeePBSP V4", v4, expected},
             {"XNOD", xnod, expected},
             {"ZNOD", znod, expected},
             {"GL nodes in SSECTORS", gl_in_ssectors, expected}}) {
        SCOPED_TRACE(name);
        const Conversion out = convert_bytes(wad_of(m), {"-engine"});
        EXPECT_EQ(out.run.status, 0);
        EXPECT_EQ(out.run.err, "");
        EXPECT_TRUE(lump_of(out.output, "ZNODES") == lump);
        EXPECT_EQ(lump_of(out.output, "BLOCKMAP"), blockmap_of(7));
    }
}

// The two rooms, changed, and what the change is.
struct RoomsCase {
    std::string what;
    NodeMap map;
};
template <typename Change>
void add_rooms_case(std::vector<RoomsCase>& cases, const std::string& what, Change change) {
    NodeMap m = two_rooms();
    change(m);
    cases.push_back({what, std::move(m)});
}

// Nodes the engine refuses for the binary map, which it then builds its own tree for as it will
// for the text map: no ZNODES, no BLOCKMAP, no note; REJECT still read.
TEST(NodeLumps, RefusedNodesGiveNoTree) {
    std::vector<RoomsCase> cases;
    auto add = [&](const std::string& what, auto change) { add_rooms_case(cases, what, change); };
    add("no node lumps", [](NodeMap& m) { m.segs = m.ssectors = m.nodes = ""; });
    add("a seg naming a missing line", [](NodeMap& m) { m.segs.replace(6, 2, le16(99)); });
    add("a seg on a missing back side", [](NodeMap& m) { m.segs.replace(12 + 8, 2, le16(1)); });
    add("a seg side of 2", [](NodeMap& m) { m.segs.replace(8, 2, le16(2)); });
    add("a seg vertex out of range", [](NodeMap& m) { m.segs.replace(0, 2, le16(40)); });
    add("an empty subsector", [](NodeMap& m) { m.ssectors.replace(4, 2, le16(0)); });
    add("a subsector past the segs", [](NodeMap& m) { m.ssectors.replace(6, 2, le16(6)); });
    add("a child subsector out of range", [](NodeMap& m) { m.nodes.replace(24, 2, le16(0x8005)); });
    add("a child node out of range", [](NodeMap& m) { m.nodes.replace(24, 2, le16(3)); });
    add("a line of no length", [](NodeMap& m) {
        m.vertices.push_back({0, 0});
        m.lines.push_back({0, 6, 0, -1});
    });
    add("extended nodes with a seg too many", [](NodeMap& m) {
        std::string body = extended_body(m);
        body.replace(8 + 4 + 8, 4, le32(9));
        m.nodes = "XNOD" + body;
    });
    add("compressed nodes that do not inflate",
        [](NodeMap& m) { m.nodes = "ZNOD" + std::string(20, 'x'); });
    for (const RoomsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Conversion out = convert_bytes(wad_of(c.map), {"-engine"});
        EXPECT_EQ(out.run.status, 0);
        EXPECT_EQ(out.run.err, "");
        EXPECT_EQ(names_of(out.output),
                  (std::vector<std::string>{"MAP01", "TEXTMAP", "REJECT", "ENDMAP"}));
    }
}

// Leaves a node builder left with no room along their segs, or with segs over one another. Where
// the segs run one way along one line, the leaf is a subsector of no area along them; segs over
// one another take their stretch in turn; a note says so. Else the map gets no ZNODES nor
// BLOCKMAP, and a note that says which leaf and why.
TEST(NodeLumps, LeavesWithoutRoom) {
    struct Case {
        std::string what;
        NodeMap map;
        std::string note;
        std::vector<std::string> names;
    };
    const std::vector<std::string> carried = {"MAP01",    "TEXTMAP", "ZNODES",
                                              "BLOCKMAP", "REJECT",  "ENDMAP"};
    const std::vector<std::string> not_carried = {"MAP01", "TEXTMAP", "REJECT", "ENDMAP"};
    const std::string flat = " carried as a GL subsector of no area along them";
    const std::string refused = "its node tree cannot be carried as closed GL subsectors (";
    std::vector<Case> cases;
    auto add = [&](const std::string& what, auto change, const std::string& note,
                   const std::vector<std::string>& names) {
        NodeMap m = two_rooms();
        change(m);
        cases.push_back({what, m, note, names});
    };
    const Box room_a = {128, 0, 0, 128}, room_b = {128, 0, 128, 256};
    // Room B's leaf on the partition's right, then the same partition again: its left is empty.
    auto same_partition_twice = [&](NodeMap& m, const std::string& leaf_segs, int count) {
        m.segs += leaf_segs;
        m.ssectors += leaf_record(count, 8);
        m.nodes = node_record(128, 0, 0, 128, room_b, room_b, 0x8001, 0x8002) +
                  node_record(128, 0, 0, 128, room_b, room_a, 0, 0x8000);
    };
    add(
        "the same partition twice, a leaf on both its sides",
        [&](NodeMap& m) { same_partition_twice(m, seg_record(3, 2, 3, 1), 1); },
        "leaf 2 has no room along its segs; it is" + flat, carried);
    add(
        "the same, the empty leaf's two segs apart on one line",
        [&](NodeMap& m) {
            m.vertices.push_back({128, 32});
            m.vertices.push_back({128, 96});
            same_partition_twice(m, seg_record(3, 6, 3, 1) + seg_record(7, 2, 3, 1), 2);
        },
        "leaf 2 has no room along its segs; it is" + flat, carried);
    add(
        "each room's leaf given the other's segs",
        [](NodeMap& m) { m.ssectors = leaf_record(4, 4) + leaf_record(4, 0); },
        refused + "leaf 1 lies wholly behind its own segs)", not_carried);
    const std::string stacked = "leaf 1 holds segs that lie over one another; they are carried "
                                "in turn along their stretch, with minisegs back and on between "
                                "them, and without partners";
    add(
        "a seg twice in one leaf",
        [](NodeMap& m) {
            m.segs += seg_record(2, 4, 4, 0);
            m.ssectors = leaf_record(4, 0) + leaf_record(5, 4);
        },
        stacked, carried);
    add(
        "a line laid over room B's north wall",
        [](NodeMap& m) {
            m.lines.push_back({2, 4, 8, -1});
            m.side_sectors.push_back(1);
            m.segs += seg_record(2, 4, 7, 0);
            m.ssectors = leaf_record(4, 0) + leaf_record(5, 4);
        },
        stacked, carried);
    add(
        "a line laid over part of it",
        [](NodeMap& m) {
            m.vertices.push_back({192, 128});
            m.lines.push_back({2, 6, 8, -1});
            m.side_sectors.push_back(1);
            m.segs += seg_record(2, 6, 7, 0);
            m.ssectors = leaf_record(4, 0) + leaf_record(5, 4);
        },
        stacked, carried);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Conversion out = convert_bytes(wad_of(c.map), {"-engine"});
        EXPECT_EQ(out.run.status, 0);
        EXPECT_NE(out.run.err.find("mapquill: note: MAP01: " + c.note), std::string::npos)
            << out.run.err;
        EXPECT_EQ(names_of(out.output), c.names);
        if (c.names != carried)
            continue;
        const std::string znodes = lump_of(out.output, "ZNODES");
        EXPECT_EQ(check_gl_nodes(znodes, geometry_of(c.map)), "");
        ReadGlNodes gl;
        std::string why;
        ASSERT_TRUE(read_gl_nodes(znodes, geometry_of(c.map), gl, why)) << why;
        if (gl.subsectors.size() == 2) {
            // Room B: its north wall and the seg over it in turn, minisegs back and on between
            // them, none of them partnered; the shared wall still is.
            const GlSubsector& b = gl.subsectors[1];
            EXPECT_GE(b.count, 6u);
            for (uint32_t i = b.first; i < b.first + b.count; ++i)
                EXPECT_EQ(gl.segs[i].partner == 0xFFFFFFFFu, gl.segs[i].line != 3) << i;
            continue;
        }
        // The empty leaf runs along its segs and back, and faces no other subsector.
        ASSERT_EQ(gl.subsectors.size(), 3u);
        const GlSubsector& empty = gl.subsectors[2];
        EXPECT_EQ(gl.segs[empty.first].line, 3u);
        EXPECT_EQ(gl.segs[empty.first].side, 1u);
        for (uint32_t i = empty.first; i < empty.first + empty.count; ++i) {
            EXPECT_EQ(gl.x[gl.segs[i].v1], 128 * 65536);
            EXPECT_EQ(gl.segs[i].partner, 0xFFFFFFFFu);
        }
    }
}

// A slanted wall's stretch in leaf 1 runs from (3.5, 1.5) to (14/3, 2), 1.27 units; the node
// builder rounded its ends to (4, 2) and (5, 2), both nearer the second corner. The seg still
// runs from corner to corner.
TEST(NodeLumps, SegAlongAnEdgeShorterThanItsRounding) {
    NodeMap m;
    m.vertices = {{0, 0}, {112, 48}, {112, -64}, {0, -64}, {0, -2}, {4, 2}, {5, 2}, {112, 2}};
    m.lines = {{0, 1, 0, -1}, {1, 2, 1, -1}, {2, 3, 2, -1}, {3, 0, 3, -1}};
    m.side_sectors = {0, 0, 0, 0};
    m.segs = seg_record(0, 5, 0, 0) + seg_record(4, 0, 3, 0) +                          // leaf 0
             seg_record(5, 6, 0, 0) + seg_record(7, 2, 1, 0) + seg_record(2, 3, 2, 0) + // leaf 1
             seg_record(3, 4, 3, 0) +                                                   //
             seg_record(6, 1, 0, 0) + seg_record(1, 7, 1, 0);                           // leaf 2
    m.ssectors = leaf_record(2, 0) + leaf_record(4, 2) + leaf_record(2, 6);
    m.nodes = node_record(0, 2, 1, 0, {2, -64, 0, 112}, {48, 2, 4, 112}, 0x8001, 0x8002) +
              node_record(3, 1, 1, 1, {48, -64, 0, 112}, {2, -2, 0, 4}, 0, 0x8000);
    const ReadGlNodes gl = converted_nodes(m);
    ASSERT_EQ(gl.subsectors.size(), 3u);
    const GlSubsector& leaf = gl.subsectors[1];
    const GlSegRecord& first = gl.segs[leaf.first];
    const GlSegRecord& next = gl.segs[leaf.first + 1];
    // Corner to corner, then along the partition to the right wall: it takes none of leaf 2.
    EXPECT_EQ(leaf.count, 6u);
    EXPECT_EQ(first.line, 0u);
    EXPECT_EQ(next.line, 0xFFFFFFFFu);
    EXPECT_NE(next.partner, 0xFFFFFFFFu);
    EXPECT_EQ(gl.x[first.v1], 229376);
    EXPECT_EQ(gl.y[first.v1], 98304);
    EXPECT_EQ(gl.x[next.v1], 305835);
    EXPECT_EQ(gl.y[next.v1], 131072);
}

// Segs as other node builders leave them: a wall split where no partition crosses it, a unit
// from a corner, and pieces rounded to no length. Each tree is carried, its loops sound.
TEST(NodeLumps, SegsSplitOrLeftWithoutLengthByABuilder) {
    std::vector<RoomsCase> cases;
    auto add = [&](const std::string& what, auto change) { add_rooms_case(cases, what, change); };
    // Room A's leaf given other segs, room B's as before.
    auto room_a = [](NodeMap& m, const std::string& segs, int count) {
        m.segs = segs + m.segs.substr(4 * 12);
        m.ssectors = leaf_record(count, 0) + leaf_record(4, count);
    };
    const std::string east = seg_record(2, 3, 3, 0), south = seg_record(3, 0, 2, 0),
                      west = seg_record(0, 1, 0, 0), north = seg_record(1, 2, 1, 0);
    add("the south wall split at (127, 0), near the corner at (128, 0)", [&](NodeMap& m) {
        m.vertices.push_back({127, 0});
        room_a(m, east + seg_record(3, 6, 2, 0) + seg_record(6, 0, 2, 0) + west + north, 5);
    });
    add("a seg of no length at the south wall's end",
        [&](NodeMap& m) { room_a(m, east + south + seg_record(0, 0, 2, 0) + west + north, 5); });
    add("a first seg of no length, its line's other seg later",
        [&](NodeMap& m) { room_a(m, seg_record(3, 3, 3, 0) + south + west + north + east, 5); });
    for (const RoomsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadGlNodes gl = converted_nodes(c.map);
        ASSERT_EQ(gl.subsectors.size(), 2u);
        EXPECT_EQ(gl.segs[0].line, 3u);
        EXPECT_EQ(gl.segs[0].side, 0u);
        // Room A's loop: its four walls and, where it was split, the split's own vertex.
        const bool split = c.map.vertices.size() == 7;
        EXPECT_EQ(gl.subsectors[0].count, split ? 5u : 4u);
        if (split) {
            EXPECT_TRUE(std::any_of(gl.segs.begin(), gl.segs.begin() + 5,
                                    [](const GlSegRecord& s) { return s.v1 == 6; }));
        }
    }
}

TEST(NodeLumps, RejectAsTheEngineKeepsIt) {
    struct Case {
        std::string what, reject, kept;
        int sectors;
    };
    for (const Case& c : std::vector<Case>{
             {"the size the sectors need", "\x02", "\x02", 2},
             {"all zero", std::string(1, '\0'), "(none)", 2},
             {"longer than needed", "\x02" + std::string(100, 'x'), "\x02", 2},
             {"a byte short", "\xff", "(none)", 3},
             {"three sectors, two bytes", std::string("\0\x01", 2), std::string("\0\x01", 2), 3},
             {"empty", "", "(none)", 2},
         }) {
        SCOPED_TRACE(c.what);
        NodeMap m = two_rooms();
        m.reject = c.reject;
        m.sectors = c.sectors;
        const Conversion out = convert_bytes(wad_of(m), {"-engine"});
        EXPECT_EQ(lump_of(out.output, "REJECT"), c.kept);
        // The default target drops every node lump, as before.
        EXPECT_EQ(names_of(convert_bytes(wad_of(m)).output),
                  (std::vector<std::string>{"MAP01", "TEXTMAP", "ENDMAP"}));
    }
}

TEST(NodeLumps, BlockmapReadOnlyWhenItPassesTheEnginesChecks) {
    const std::string good = blockmap_of(7);
    struct Case {
        std::string what, blockmap;
        bool read;
    };
    std::string first_not_zero = good;
    first_not_zero.replace(10, 2, le16(1));
    std::string line_too_high = good;
    line_too_high.replace(12, 2, le16(7));
    std::string open_list = good.substr(0, good.size() - 2);
    std::string offset_outside = good;
    offset_outside.replace(8, 2, le16(40));
    std::string header_only = le16(0) + le16(0) + le16(0) + le16(0);
    for (const Case& c : std::vector<Case>{
             {"sound", good, true},
             {"no blocks", header_only, true},
             {"padded to 131,070 bytes", good + std::string(131070 - good.size(), '\0'), true},
             {"131,072 bytes", good + std::string(131072 - good.size(), '\0'), false},
             {"empty", "", false},
             {"a list starting with 1", first_not_zero, false},
             {"a line number the map has not", line_too_high, false},
             {"a list without its end", open_list, false},
             {"a list offset outside the lump", offset_outside, false},
             {"shorter than its header", le16(0) + le16(0), false},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(blockmap_is_read(c.blockmap, 7), c.read);
        NodeMap m = two_rooms();
        m.blockmap = c.blockmap;
        const std::string out = convert_bytes(wad_of(m), {"-engine"}).output;
        EXPECT_EQ(lump_of(out, "BLOCKMAP"), c.read ? c.blockmap : "(none)");
    }
}

// Compressed nodes that inflate out of all proportion are not carried, and the map says so.
TEST(NodeLumps, CompressedNodesInflatingTooFar) {
    NodeMap m = two_rooms();
    m.nodes = "ZNOD" + zlib_of(extended_body(m) + std::string(1 << 20, '\0'));
    const Conversion out = convert_bytes(wad_of(m), {"-engine"});
    EXPECT_EQ(out.run.status, 0);
    EXPECT_EQ(names_of(out.output),
              (std::vector<std::string>{"MAP01", "TEXTMAP", "REJECT", "ENDMAP"}));
    EXPECT_NE(out.run.err.find("note: MAP01: the engine builds its own node tree for the text "
                               "map, as its compressed nodes inflate to more than 16 times"),
              std::string::npos)
        << out.run.err;
}

// Hostile trees cannot make the output grow without end: past a bound, no GL nodes and a note.
TEST(NodeLumps, BoundOnTheTree) {
    const NodeMap m = two_rooms();
    const MapGeometry map = geometry_of(m);
    BinaryTree tree;
    const int v[8][2] = {{2, 3}, {3, 0}, {0, 1}, {1, 2}, {3, 2}, {2, 4}, {4, 5}, {5, 3}};
    const int line[8] = {3, 2, 0, 1, 3, 4, 5, 6};
    for (int i = 0; i < 8; ++i)
        tree.segs.push_back(
            {int64_t(m.vertices[v[i][0]].first) << 16, int64_t(m.vertices[v[i][0]].second) << 16,
             int64_t(m.vertices[v[i][1]].first) << 16, int64_t(m.vertices[v[i][1]].second) << 16,
             uint32_t(line[i]), uint8_t(i == 4)});
    tree.leaves = {{0, 4}, {4, 4}};
    tree.nodes = {
        {128, 0, 0, 128, {{128, 0, 128, 256}, {128, 0, 0, 128}}, {kLeafChild | 1, kLeafChild}}};
    EXPECT_FALSE(build_gl_nodes(tree, map).lump.empty());
    // Past the bound with the work shared among threads too, the reason is the same.
    for (const GlLimits& limits : {GlLimits{1, 100, 100}, GlLimits{10, 7, 100},
                                   GlLimits{10, 100, 1}, GlLimits{10, 100, 1, 0}}) {
        const GlNodes gl = build_gl_nodes(tree, map, limits);
        EXPECT_TRUE(gl.lump.empty());
        EXPECT_NE(gl.why_not.find("the engine builds its own tree"), std::string::npos)
            << gl.why_not;
        EXPECT_EQ(gl.why_not,
                  build_gl_nodes(tree, map,
                                 {limits.leaves, limits.gl_segs, limits.path_steps, UINT64_MAX})
                      .why_not);
    }
}

} // namespace
