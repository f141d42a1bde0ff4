// What -engine and -translate cannot say of a map: one note per kind and map, on standard error,
// with the records' numbers, and never a change of exit status. Also the FraggleScript swap of
// lines 270 and 272, which the translated output writes.
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// These tests build small WADs in memory out of raw map records, convert them with the arguments
// under test, and check the exit status and standard error, or the converted text map where the
// translation itself matters. Records are known by their position alone, so whatever a case
// appends to the ready-made square room numbers on from there: lines and sidedefs from 4, sectors
// from 1. The expected texts depend on those numbers, so a change to the room or to the order of
// appending changes them. The last test instead runs the binary on an installed WAD and is skipped
// where there is none.
const std::vector<std::string> kEngine = {"-engine"};
const std::vector<std::string> kTranslate = {"-translate", "doom"};

// Lines without the note prefix are dropped silently, so a caller that wants standard error to
// hold nothing else must compare the result with the count of newlines.
std::vector<std::string> note_lines(const std::string& err) {
    std::vector<std::string> notes;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("mapquill: note: "))
            notes.push_back(line);
    return notes;
}

// A room with its walls, and the lines, sectors, things and marker data a case adds.
struct Fixture {
    // Replaces the data of the map's marker lump, which is where a map keeps its own
    // FraggleScript.
    std::string marker_data = "";
    std::string lines = "";
    std::string sectors = "";
    std::string things = "";
    // Appended behind the room's own sidedefs, so a line reaches the first one here as sidedef 4.
    std::string sidedefs = "";
    std::vector<TestLump> more_lumps = {};
    // Selects both the room's record layout and the lump set. doom_line writes Doom-format
    // records, so a case that sets this leaves the lines empty.
    bool hexen = false;
};

// Appends the fixture's records to the room before the lumps are made, then sets the marker and
// puts the extra lumps behind the map's own.
std::string wad_of(const Fixture& f) {
    MapData map = square_room(f.hexen);
    map.linedefs += f.lines;
    map.sectors += f.sectors;
    map.things += f.things;
    map.sidedefs += f.sidedefs;
    std::vector<TestLump> lumps =
        f.hexen ? hexen_map("MAP01", map, "behavior") : doom_map("MAP01", map);
    // Relies on the marker being the first lump of the map, in either format.
    lumps[0].data = f.marker_data;
    lumps.insert(lumps.end(), f.more_lumps.begin(), f.more_lumps.end());
    return build_wad(lumps);
}

// A one-sided line between the room's vertices 0 and 2. It borrows sidedef 0 as its front, so a
// case needs no sidedef of its own, and 0xFFFF means no back side.
std::string doom_line(int flags, int special, int tag) {
    return doom_linedef_record(0, 2, flags, special, tag, 0, 0xFFFF);
}

struct NoteCase {
    std::string what;
    Fixture fixture;
    std::vector<std::string> args;
    // Matched by position and in full number: an empty list demands silence, and one note too many
    // fails as surely as one missing.
    std::vector<std::string> notes; // a phrase of each note expected, in order
};

TEST(EngineNotes, EachKindOnASmallMap) {
    // Thing type 14, a teleport destination, standing inside the room, whose sector has no tag.
    const std::string teleport_destination = doom_thing_record(64, 64, 0, 14, 7);
    const std::vector<NoteCase> cases = {
        {"nothing to say", {}, kEngine, {}},
        {"land-monster block: dropped by the namespace",
         {.lines = doom_line(0x1000, 0, 0)},
         kEngine,
         {"MAP01: 1 line blocks land monsters (MBF21 bit 0x1000), which the "
          "ZDoomTranslated namespace drops (line 4)"}},
        {"land-monster block ignored under 0x0800",
         {.lines = doom_line(0x1800, 0, 0)},
         kEngine,
         {}},
        {"land-monster block: written when translated",
         {.lines = doom_line(0x1000, 0, 0)},
         kTranslate,
         {}},
        {"secret use lines, numbered; past five, how many more",
         {.lines = doom_line(0x20, 1, 0) + doom_line(0, 1, 0) + doom_line(0x20, 1, 0) +
                   doom_line(0x20, 1, 0) + doom_line(0x20, 1, 0) + doom_line(0x20, 1, 0) +
                   doom_line(0x20, 1, 0) + doom_line(0x20, 2, 0)},
         kEngine,
         {"6 secret use lines are closed to monsters in the binary map only; in the "
          "ZDoomTranslated namespace monsters can use them (lines 4, 6, 7, 8, 9 and 1 more)"}},
        {"tag-0 teleports aimed at an untagged sector's destination",
         {.lines = doom_line(0, 97, 0), .things = teleport_destination},
         kEngine,
         {"1 tag-0 teleport line aims at destinations in untagged sectors"}},
        {"tag-0 teleports without a destination", {.lines = doom_line(0, 97, 0)}, kEngine, {}},
        {"dummy switch: shot once, its own tag, no such sector",
         {.lines = doom_line(0, 24, 5)},
         kTranslate,
         {"1 shootable line relies on the binary map's dummy-switch rule"}},
        {"no dummy switch once a sector has the tag",
         {.lines = doom_line(0, 24, 5), .sectors = sector_record(0, 8, "F", "C", 0, 0, 5)},
         kTranslate,
         {}},
        {"no dummy switch for a repeatable one", {.lines = doom_line(0, 46, 5)}, kTranslate, {}},
        {"dummy switches are the namespace's own under -engine",
         {.lines = doom_line(0, 24, 5)},
         kEngine,
         {}},
        {"sectors the keys cannot say",
         {.sectors = sector_record(0, 8, "F", "C", 0, 0x2000, 0) +
                     sector_record(0, 8, "F", "C", 0, 0x1040, 0) +
                     sector_record(0, 8, "F", "C", 0, 0x1000, 0)},
         kTranslate,
         {"1 sector kills monsters (MBF21 bit 0x2000 without 0x1000) only in the "
          "binary map; no ZDoom key says that (sector 1)",
          "1 MBF21 exit sector also kills monsters once converted"}},
        {"sectors under -engine: the namespace translates them itself",
         {.sectors = sector_record(0, 8, "F", "C", 0, 0x2000, 0)},
         kEngine,
         {}},
        {"FraggleScript in the marker: the swap and drowning",
         {.marker_data = "[scripts]\nscript 0 {}\n", .lines = doom_line(0, 270, 0)},
         kEngine,
         {"drowning off", "1 line of type 270 or 272"}},
        {"FraggleScript in the marker, translated: drowning only",
         {.marker_data = "[scripts]\n", .lines = doom_line(0, 270, 0)},
         kTranslate,
         {"drowning off"}},
        {"FraggleScript that turns drowning on",
         {.marker_data = "[level info]\ndrown = 1\n[scripts]\n"},
         kTranslate,
         {}},
        {"FraggleScript from FSGLOBAL keeps drowning",
         {.lines = doom_line(0, 272, 0), .more_lumps = {{"FSGLOBAL", "[scripts]\n"}}},
         kEngine,
         {"1 line of type 270 or 272"}},
        {"a translucency line naming a translucency map",
         {.lines = doom_linedef_record(0, 2, 0, 260, 0, 4, 0xFFFF),
          .sidedefs = sidedef_record(0, 0, "-", "-", "mytran", 0),
          .more_lumps = {{"MYTRAN", std::string(65536, '\0')}}},
         kTranslate,
         {"1 translucency line names a 64 KiB lump as its front middle texture"}},
        {"a Hexen-format map: lax activation, no count",
         {.hexen = true},
         kEngine,
         {"MAP01: text maps give monsters strict line activation; add laxmonsteractivation"}},
        {"a Hexen-format map, translated", {.hexen = true}, kTranslate, {"laxmonsteractivation"}},
        {"a 64 KiB lump's name as the middle texture of a line without translucency",
         {.lines = doom_linedef_record(0, 2, 0, 0, 0, 4, 0xFFFF),
          .sidedefs = sidedef_record(0, 0, "-", "-", "MYTRAN", 0),
          .more_lumps = {{"MYTRAN", std::string(65536, '\0')}}},
         kTranslate,
         {}},
        {"the default target never notes",
         {.lines = doom_line(0x1000, 0, 0), .hexen = false},
         {},
         {}},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion = convert_bytes(wad_of(c.fixture), c.args);
        EXPECT_EQ(conversion.run.status, 0) << conversion.run.err;
        const std::vector<std::string> notes = note_lines(conversion.run.err);
        // Each message ends in one newline, so equal counts mean that no warning or error stands
        // among the notes.
        EXPECT_EQ(notes.size(), std::size_t(std::count(conversion.run.err.begin(),
                                                       conversion.run.err.end(), '\n')))
            << "only notes on standard error: " << conversion.run.err;
        // Must stop here on a mismatch, since the loop below indexes the expected phrases by the
        // number of notes found.
        ASSERT_EQ(notes.size(), c.notes.size()) << conversion.run.err;
        for (std::size_t i = 0; i < notes.size(); ++i)
            EXPECT_NE(notes[i].find(c.notes[i]), std::string::npos) << notes[i];
    }
}

// A destination exactly on the line between a tagged and an untagged room, in a map whose
// tag-0 teleports aim at untagged destinations: which room it is in is the node tree's business.
TEST(EngineNotes, DestinationOnABoundary) {
    // At x = 256 the destination stands on the wall between the rooms; at 128 it is well inside
    // the untagged one and there is nothing to doubt.
    for (int destination_x : {256, 128}) {
        SCOPED_TRACE(destination_x);
        MapData map;
        // Vertices 0 to 3 are the corners of the left room, x 0 to 256; 4 and 5 close the right
        // room at x = 512.
        map.vertexes = vertex_record(0, 0) + vertex_record(0, 256) + vertex_record(256, 256) +
                       vertex_record(256, 0) + vertex_record(512, 256) + vertex_record(512, 0);
        // Sector 0, on the left, is untagged and sector 1 has tag 3. Were both tagged or both
        // untagged, the side would make no difference.
        map.sectors =
            sector_record(0, 128, "F", "C", 160, 0, 0) + sector_record(0, 128, "F", "C", 160, 0, 3);
        // Sidedefs 0 to 3 face the left room and 4 to 6 the right one; the linedefs below refer to
        // them by these numbers.
        for (int i = 0; i < 4; ++i)
            map.sidedefs += sidedef_record(0, 0, "-", "-", "W", 0);
        for (int i = 0; i < 3; ++i)
            map.sidedefs += sidedef_record(0, 0, "-", "-", "W", 1);
        map.linedefs = doom_linedef_record(0, 1, 1, 0, 0, 0, 0xFFFF) +
                       doom_linedef_record(1, 2, 1, 0, 0, 1, 0xFFFF) +
                       doom_linedef_record(3, 0, 1, 0, 0, 2, 0xFFFF) +
                       doom_linedef_record(2, 3, 4, 97, 0, 3, 4) + // the shared wall
                       doom_linedef_record(2, 4, 1, 0, 0, 5, 0xFFFF) +
                       doom_linedef_record(4, 5, 1, 0, 0, 6, 0xFFFF) +
                       doom_linedef_record(5, 3, 1, 0, 0, 6, 0xFFFF);
        // The player start comes first, which makes the destination thing 1, as the note names it.
        map.things =
            doom_thing_record(64, 64, 0, 1, 7) + doom_thing_record(destination_x, 64, 0, 14, 7);
        Conversion conversion = convert_bytes(build_wad(doom_map("MAP01", map)), kTranslate);
        EXPECT_EQ(conversion.run.status, 0) << conversion.run.err;
        const std::vector<std::string> notes = note_lines(conversion.run.err);
        // The whole note is compared here, not a phrase, so its wording and thing number are both
        // pinned.
        if (destination_x == 256) {
            ASSERT_EQ(notes.size(), 1u) << conversion.run.err;
            EXPECT_EQ(notes[0], "mapquill: note: MAP01: 1 teleport destination stands exactly on a "
                                "line between a tagged and an untagged sector; whether the engine "
                                "gives it id 1 depends on its node tree (thing 1)");
        } else {
            EXPECT_TRUE(notes.empty()) << conversion.run.err;
        }
    }
}

// Lines 270 and 272 trade translations in a FraggleScript map, its own or FSGLOBAL's.
TEST(EngineNotes, FraggleScriptSwapsLines270And272) {
    struct SwapCase {
        std::string what;
        std::string marker_data;
        std::vector<TestLump> more;
        bool swapped;
    };
    // The cases fix where the script is looked for: text in the marker wins over FSGLOBAL even
    // when it has no script section, FSGLOBAL serves an empty marker, and of two FSGLOBAL lumps
    // the later one decides.
    for (const SwapCase& c : std::vector<SwapCase>{
             {"no script", "", {}, false},
             {"the marker's script", "[scripts]\n", {}, true},
             {"a marker without a script section", "[level info]\n", {}, false},
             {"FSGLOBAL for an empty marker", "", {{"FSGLOBAL", "[scripts]"}}, true},
             {"the marker's text comes first",
              "[level info]\n",
              {{"FSGLOBAL", "[scripts]"}},
              false},
             {"the last FSGLOBAL counts",
              "",
              {{"FSGLOBAL", "[scripts]"}, {"FSGLOBAL", "[level info]"}},
              false},
         }) {
        SCOPED_TRACE(c.what);
        MapData map = square_room(false);
        map.linedefs += doom_line(0, 270, 3) + doom_line(0, 272, 3);
        std::vector<TestLump> lumps = doom_map("MAP01", map);
        lumps[0].data = c.marker_data;
        lumps.insert(lumps.end(), c.more.begin(), c.more.end());
        Conversion conversion = convert_bytes(build_wad(lumps), kTranslate);
        ASSERT_EQ(conversion.run.status, 0) << conversion.run.err;
        // Lump 0 is the marker and lump 1 the text map. The status is asserted first because a
        // failed conversion would leave no output to parse.
        const std::string textmap = parse_wad(conversion.output).lumps.at(1).data;
        const std::string fs_execute = "special = 158;\narg0 = 3;\nrepeatspecial = true;\n";
        const std::string static_init = "special = 190;\narg0 = 3;\narg1 = 255;\narg2 = 1;\n";
        // Each block is found by the comment the writer puts after "linedef". If that is missing,
        // substr throws and the test fails here.
        const std::string line4 = textmap.substr(textmap.find("linedef //linedef 4 "));
        const std::string line5 = textmap.substr(textmap.find("linedef //linedef 5 "));
        EXPECT_NE(line4.find(c.swapped ? static_init : "special = 158;"), std::string::npos)
            << line4;
        EXPECT_NE(line5.find(c.swapped ? fs_execute.substr(0, 15) : static_init), std::string::npos)
            << line5;
    }
}

// Freedoom 2 says everything the ZDoom namespace can: no note.
TEST(EngineNotes, NoneOnFreedoom2Translated) {
    const std::string wad = installed_wad("freedoom2.wad");
    if (wad.empty())
        GTEST_SKIP() << "freedoom2.wad not installed (Debian package freedoom)";
    TempDir dir;
    const RunResult run = run_binary({"-i", wad, "-o", dir.file("out.wad"), "-translate", "doom"});
    EXPECT_EQ(run.status, 0);
    // Nothing of the translation goes unsaid; only some maps' node trees need a word.
    std::istringstream lines(run.err);
    // Either of the two node tree messages may appear, any number of times or not at all; any
    // other line, an ordinary note included, fails the test.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.find(": its node tree cannot be carried") != std::string::npos ||
                    line.find(" carried as a GL subsector of no area along them") !=
                        std::string::npos)
            << line;
}

} // namespace
