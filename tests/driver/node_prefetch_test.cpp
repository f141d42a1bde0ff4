// Node work made ahead on other threads is the work the conversion would make itself, given to
// the map whose walk took the same lumps, whatever order the maps are asked for in.
#include "driver/node_prefetch.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/node_fixtures.hpp"
#include "wad/names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void expect_same_work(const NodeWork& got, const NodeWork& want, const std::string& map) {
    EXPECT_EQ(got.gl.lump, want.gl.lump) << map;
    EXPECT_EQ(got.gl.why_not, want.gl.why_not) << map;
    EXPECT_EQ(got.gl.note, want.gl.note) << map;
    EXPECT_EQ(got.nodes.source, want.nodes.source) << map;
    EXPECT_EQ(got.nodes.unsayable, want.nodes.unsayable) << map;
    EXPECT_EQ(got.map.lines.size(), want.map.lines.size()) << map;
    EXPECT_EQ(got.map.sectors, want.map.sectors) << map;
}

TEST(NodePrefetch, EachMapGetsTheWorkOfItsOwnLumps) {
    NodeMap damaged = two_rooms();
    damaged.ssectors.resize(damaged.ssectors.size() - 2);
    std::vector<TestLump> lumps;
    for (const auto& [marker, map] :
         std::vector<std::pair<std::string, NodeMap>>{{"MAP01", two_rooms()},
                                                      {"MAP02", as_v4(two_rooms())},
                                                      {"MAP03", damaged},
                                                      {"MAP04", as_extended(two_rooms(), true)},
                                                      {"MAP05", two_rooms()}}) {
        const std::vector<TestLump> more = lumps_of(map, marker);
        lumps.insert(lumps.end(), more.begin(), more.end());
    }
    // Neither a text map nor a marker without map lumps is a binary map to build.
    lumps.insert(lumps.end(),
                 {{"MAP06", ""}, {"TEXTMAP", "namespace = \"doom\";"}, {"ENDMAP", ""}});
    lumps.insert(lumps.end(), {{"MAP07", ""}, {"PLAYPAL", std::string(768, '\0')}});
    TempDir dir;
    write_file(dir.file("maps.wad"), build_wad(lumps));
    InputFile in;
    ASSERT_TRUE(open_input(in, dir.file("maps.wad")));
    Console console;
    DirectoryCursor cursor = open_directory(in, read_header(in, console), console);

    // Each map's lumps as the conversion's walk takes them.
    std::vector<MapLumps> walked;
    LumpEntry entry;
    DirectoryCursor walk = cursor;
    while (read_entry(walk, entry))
        if (name_text(entry.name) >= "MAP01" && name_text(entry.name) <= "MAP05")
            walked.push_back(scan_map(walk, MapWalk::AsEngineLoads).lumps);
    ASSERT_EQ(walked.size(), 5u);
    auto made_here = [&](const MapLumps& map) { return make_node_work(in, map, MapFormat::Doom); };
    {
        NodePrefetch prefetch;
        start_node_prefetch(prefetch, cursor, MapWalk::AsEngineLoads);
        if (!prefetch.threads.empty()) {
            EXPECT_EQ(prefetch.jobs.size(), 5u);
        }
        // Asked for out of order: MAP02 passes over MAP01, which is then made here.
        for (const std::size_t i : {1, 0, 2, 3}) {
            const NodeWork got = take_node_work(&prefetch, in, walked[i], MapFormat::Doom);
            expect_same_work(got, made_here(walked[i]), "MAP0" + std::to_string(i + 1));
        }
        // Lumps no job took are made here.
        MapLumps other = walked[4];
        other[kNodes]->size -= 28;
        expect_same_work(take_node_work(&prefetch, in, other, MapFormat::Doom), made_here(other),
                         "MAP05 with a shorter NODES");
        // MAP05's own job is never taken: the threads end all the same.
    }
    EXPECT_FALSE(made_here(walked[0]).gl.lump.empty());
    EXPECT_TRUE(made_here(walked[2]).gl.lump.empty());
    EXPECT_EQ(in.error, 0);
    close_input(in);
}

} // namespace
