// Maps made ahead on other threads are what the walk would make itself: each map's text, console
// lines and node work, given to the map whose marker the walk has just passed, whatever order
// the maps are asked for in.
#include "driver/map_prefetch.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/node_fixtures.hpp"
#include "wad/names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

std::string joined(const std::vector<HeldLine>& lines) {
    std::string all;
    for (const HeldLine& line : lines)
        all += (line.error_stream ? "err: " : "out: ") + line.text;
    return all;
}

struct Maps {
    TempDir dir;
    InputFile in;
    DirectoryCursor cursor;
    std::vector<int64_t> after; // the directory index after each binary map's marker
    std::vector<MapLumps> walked;
};

// Five binary maps (MAP03's nodes cut short and its THINGS of a negative size, MAP05's linedef
// naming a sidedef no map has), then a text map and a marker without map lumps, neither of them
// a binary map to make.
void open_maps(Maps& m) {
    NodeMap damaged = two_rooms();
    damaged.ssectors.resize(damaged.ssectors.size() - 2);
    NodeMap stray_side = two_rooms();
    stray_side.lines[0].front = 99;
    std::vector<TestLump> lumps;
    for (const auto& [marker, map] :
         std::vector<std::pair<std::string, NodeMap>>{{"MAP01", two_rooms()},
                                                      {"MAP02", as_v4(two_rooms())},
                                                      {"MAP03", damaged},
                                                      {"MAP04", as_extended(two_rooms(), true)},
                                                      {"MAP05", stray_side}}) {
        const std::vector<TestLump> more = lumps_of(map, marker);
        lumps.insert(lumps.end(), more.begin(), more.end());
    }
    lumps.insert(lumps.end(),
                 {{"MAP06", ""}, {"TEXTMAP", "namespace = \"doom\";"}, {"ENDMAP", ""}});
    lumps.insert(lumps.end(), {{"MAP07", ""}, {"PLAYPAL", std::string(768, '\0')}});
    std::string wad = build_wad(lumps);
    // MAP03's THINGS says it holds a negative number of bytes.
    auto named = [](const std::string& name) {
        return [name](const TestLump& lump) { return lump.name == name; };
    };
    const auto things = std::find_if(std::find_if(lumps.begin(), lumps.end(), named("MAP03")),
                                     lumps.end(), named("THINGS"));
    const std::size_t things_entry =
        std::size_t(parse_wad(wad).directory_offset) + 16 * std::size_t(things - lumps.begin());
    wad.replace(things_entry + 4, 4, le32(-0x10000000));
    write_file(m.dir.file("maps.wad"), wad);
    ASSERT_TRUE(open_input(m.in, m.dir.file("maps.wad")));
    Console console;
    m.cursor = open_directory(m.in, read_header(m.in, console), console);
    LumpEntry entry;
    DirectoryCursor walk = m.cursor;
    while (read_entry(walk, entry))
        if (name_text(entry.name) >= "MAP01" && name_text(entry.name) <= "MAP05") {
            m.after.push_back(walk.index);
            m.walked.push_back(scan_map(walk, MapWalk::AsEngineLoads).lumps);
        }
    ASSERT_EQ(m.walked.size(), 5u);
}

TEST(MapPrefetch, EachMapGetsTheNodeWorkOfItsOwnLumps) {
    Maps m;
    ASSERT_NO_FATAL_FAILURE(open_maps(m));
    const TargetChoice choice{Target::Engine};
    const WadLookups wad = find_wad_lookups(m.cursor);
    auto made_here = [&](const MapLumps& map) {
        return make_node_work(m.in, map, MapFormat::Doom);
    };
    {
        MapPrefetch prefetch;
        start_map_prefetch(prefetch, m.cursor, choice, wad, Console());
        if (!prefetch.threads.empty()) {
            EXPECT_EQ(prefetch.jobs.size(), 5u);
        }
        // Asked for out of order: MAP02 passes over MAP01, which is then made here.
        for (const std::size_t i : {1, 0, 2, 3}) {
            const std::optional<std::size_t> job = begin_map(&prefetch, m.after[i]);
            EXPECT_EQ(job.has_value(), i != 0 && !prefetch.threads.empty());
            const NodeWork got = take_node_work(&prefetch, job, m.in, m.walked[i], MapFormat::Doom);
            expect_same_work(got, made_here(m.walked[i]), "MAP0" + std::to_string(i + 1));
        }
        // Lumps other than the job's are made here.
        MapLumps other = m.walked[4];
        other[kNodes]->size -= 28;
        const std::optional<std::size_t> job = begin_map(&prefetch, m.after[4]);
        expect_same_work(take_node_work(&prefetch, job, m.in, other, MapFormat::Doom),
                         made_here(other), "MAP05 with a shorter NODES");
        // Whatever a thread finished after the walk passed its map is not held.
        std::unique_lock lock(prefetch.mutex);
        ASSERT_TRUE(prefetch.changed.wait_for(lock, std::chrono::seconds(60), [&] {
            for (const MapJob& job : prefetch.jobs)
                if (job.nodes == MapJob::State::Running || job.text_state == MapJob::State::Running)
                    return false;
            return true;
        }));
        if (!prefetch.threads.empty()) {
            EXPECT_TRUE(prefetch.jobs[0].work.gl.lump.empty());
            EXPECT_EQ(prefetch.jobs[0].text.text.used, 0u);
        }
        int64_t held = 0;
        for (const MapJob& job : prefetch.jobs)
            held += int64_t(job.text.text.used);
        EXPECT_EQ(prefetch.text_held, held);
    }
    EXPECT_FALSE(made_here(m.walked[0]).gl.lump.empty());
    EXPECT_TRUE(made_here(m.walked[2]).gl.lump.empty());
    EXPECT_EQ(m.in.error, 0);
    close_input(m.in);
}

TEST(MapPrefetch, TextMadeAheadIsTheTextTheWalkWrites) {
    Maps m;
    ASSERT_NO_FATAL_FAILURE(open_maps(m));
    const TargetChoice choice{Target::Engine};
    const WadLookups wad = find_wad_lookups(m.cursor);
    MapPrefetch prefetch;
    start_map_prefetch(prefetch, m.cursor, choice, wad, Console());
    if (prefetch.threads.empty())
        GTEST_SKIP() << "one processor: no map is made ahead";
    {
        // Until every job is made, so that each text below is one made ahead.
        std::unique_lock lock(prefetch.mutex);
        ASSERT_TRUE(prefetch.changed.wait_for(lock, std::chrono::seconds(60), [&] {
            for (const MapJob& job : prefetch.jobs)
                if (job.text_state != MapJob::State::Done || job.nodes != MapJob::State::Done)
                    return false;
            return true;
        }));
    }
    for (std::size_t i = 0; i < m.after.size(); ++i) {
        const std::string map = "MAP0" + std::to_string(i + 1);
        std::optional<MadeText> made = take_made_text(&prefetch, begin_map(&prefetch, m.after[i]));
        ASSERT_TRUE(made) << map;
        // The walk's own way: straight into a writer, its console lines held to compare.
        std::vector<HeldLine> lines;
        Console console;
        console.held = &lines;
        console.map = map;
        DirectoryCursor cursor = m.cursor;
        cursor.index = m.after[i];
        LumpEntry marker;
        DirectoryCursor at_marker = m.cursor;
        at_marker.index = m.after[i] - 1;
        ASSERT_TRUE(read_entry(at_marker, marker));
        TextWriter w;
        int32_t entries = 0;
        const CarriedLumps carried =
            convert_map(w, nullptr, cursor, marker, entries, choice, wad, console);
        EXPECT_EQ(text_of(made->text), text_of(w)) << map;
        EXPECT_EQ(joined(made->lines), joined(lines)) << map;
        EXPECT_EQ(made->warnings, console.warnings) << map;
        EXPECT_EQ(made->entries, entries) << map;
        EXPECT_EQ(made->end, cursor.index) << map;
        EXPECT_EQ(made->carried.notes, carried.notes) << map;
        EXPECT_EQ(made->carried.lumps[kNodes]->offset, carried.lumps[kNodes]->offset) << map;
        if (i == 2 || i == 4) {
            EXPECT_EQ(console.warnings, 1) << (i == 2 ? "THINGS" : "the sidedef no map has");
        }
    }
    EXPECT_EQ(prefetch.text_held, 0);
    close_input(m.in);
}

TEST(ConsoleHeld, LinesShownInTheirOrderAndWarningsCounted) {
    std::vector<HeldLine> lines;
    Console held;
    held.held = &lines;
    held.map = "MAP01";
    say(held, "THINGS\n");
    warn(held, "LINEDEFS", "cut short");
    say(held, "SIDEDEFS\n");
    note(held, "carried as it is");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(held.warnings, 1);

    TempDir dir;
    Console shown;
    shown.out = std::fopen(dir.file("out").c_str(), "w");
    shown.err = shown.out; // one stream, to see the order
    ASSERT_NE(shown.out, nullptr);
    show_held(shown, lines, held.warnings);
    std::fclose(shown.out);
    EXPECT_EQ(read_file(dir.file("out")),
              "THINGS\nmapquill: warning: MAP01: LINEDEFS: cut short\nSIDEDEFS\n"
              "mapquill: note: MAP01: carried as it is\n");
    EXPECT_EQ(shown.warnings, 1);
}

} // namespace
