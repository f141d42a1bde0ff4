// Under -engine and -translate every map the engine loads converts into a map it loads: maps
// without node lumps, sidedefs that no line uses, damaged side numbers, maps that are text maps
// already, and the two-sided bit that the engine clears while it reads the segs.
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each entry is one argument list handed to the converter, so a test body runs once per target and
// uses the first word as its trace label. The last test also names its files by the length of the
// list, 1 for the first entry and 2 for the second, so a new entry of either length would reuse
// those names.
const std::vector<std::vector<std::string>> kEngineTargets = {{"-engine"}, {"-translate", "doom"}};

// Builds the full Doom lump list and then erases the five lumps by name, which leaves the marker,
// THINGS, LINEDEFS, SIDEDEFS, VERTEXES and SECTORS in their order. It never adds a BEHAVIOR lump:
// a caller that passes Hexen records has to append one itself.
std::vector<TestLump> without_nodes(const std::string& marker, const MapData& map) {
    std::vector<TestLump> lumps = doom_map(marker, map);
    std::erase_if(lumps, [](const TestLump& lump) {
        return lump.name == "SEGS" || lump.name == "SSECTORS" || lump.name == "NODES" ||
               lump.name == "REJECT" || lump.name == "BLOCKMAP";
    });
    return lumps;
}

// The search resumes one character after the last hit, so overlapping matches count too: "aa" is
// found twice in "aaa". The callers pass strings that cannot overlap themselves, so for them the
// result is the plain number of occurrences.
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Cuts out the text from the head up to, but not including, the first "}\n" after it. A head that
// is not found gives an empty string, and with no closing brace the cut runs to the end of the
// text. Callers end the head with a space so that "linedef 1 " cannot match linedef 10.
std::string block(const std::string& textmap, const std::string& head) {
    const std::size_t at = textmap.find(head);
    return at == std::string::npos ? "" : textmap.substr(at, textmap.find("}\n", at) - at);
}

// Runs the same room in both map formats, with the node lumps removed, and compares the whole log
// as well as the resulting text.
TEST(EngineLoading, MapsWithoutNodeLumpsConvertWhole) {
    for (bool hexen : {false, true}) {
        SCOPED_TRACE(hexen ? "Hexen format" : "Doom format");
        std::vector<TestLump> lumps = without_nodes("MAP01", square_room(hexen));
        // BEHAVIOR goes in before PLAYPAL so that it directly follows SECTORS and belongs to the
        // map.
        if (hexen)
            lumps.push_back({"BEHAVIOR", "acs"});
        // A lump outside the map, which has to survive the conversion: it is one of the lumps
        // counted after "numlumps" below.
        lumps.push_back({"PLAYPAL", "p"});
        const std::string wad = build_wad(lumps);
        for (const std::vector<std::string>& target : kEngineTargets) {
            SCOPED_TRACE(target[0]);
            Conversion c = convert_bytes(wad, target);
            EXPECT_EQ(c.run.status, 0) << c.run.err;
            // The log opens and closes with the input's lump count, 7 for Doom and 8 for Hexen.
            // "numlumps" is the output's count: marker, TEXTMAP, ENDMAP and PLAYPAL make 4, and
            // BEHAVIOR makes 5.
            EXPECT_EQ(c.run.out, std::string("open input file and create output file\n") +
                                     std::to_string(lumps.size()) + "\nMAP01 map found\n" +
                                     (hexen ? "hexen format map\n" : "") +
                                     "THINGS\nLINEDEFS\nSIDEDEFS\nVERTEXES\nSECTORS\n" +
                                     (hexen ? "BEHAVIOR\n" : "") + "write lumps\nnumlumps " +
                                     (hexen ? "5" : "4") + "\nwrite header\nclose files\n" +
                                     std::to_string(lumps.size()) + "\n");
            const ParsedWad out = parse_wad(c.output);
            ASSERT_TRUE(out.well_formed);
            const std::string& textmap = out.lumps.at(1).data;
            EXPECT_EQ(count_of(textmap, "\nsector //sector "), 1u);
            EXPECT_EQ(count_of(textmap, "\nsidedef //sidedef "), 4u);
            // Only a Doom format map under -engine gets the translated namespace; a Hexen map gets
            // "ZDoom" under both targets.
            EXPECT_TRUE(textmap.starts_with(hexen || target[0] == "-translate"
                                                ? "namespace = \"ZDoom\";"
                                                : "namespace = \"ZDoomTranslated\";"));
            if (hexen) {
                EXPECT_EQ(out.lumps.at(2).name, "BEHAVIOR");
            }
        }
        // The default text stops at SECTORS, as it always has.
        Conversion plain = convert_bytes(wad);
        // Status 2 goes with a warning on stderr, while runs that print only notes end with 0.
        EXPECT_EQ(plain.run.status, 2);
        EXPECT_NE(plain.run.err.find("the map stops at SECTORS, where SEGS was expected"),
                  std::string::npos)
            << plain.run.err;
    }
}

// Lumps out of place still end the walk where the engine would not find them.
TEST(EngineLoading, RequiredLumpsStillEndTheWalk) {
    MapData map = square_room(false);
    // REJECT stands where SECTORS should be. The walk does not step over it to reach SECTORS, so
    // the single 26-byte sector record is reported as left out.
    std::vector<TestLump> lumps = {{"MAP01", ""},
                                   {"THINGS", map.things},
                                   {"LINEDEFS", map.linedefs},
                                   {"SIDEDEFS", map.sidedefs},
                                   {"VERTEXES", map.vertexes},
                                   {"REJECT", "r"},
                                   {"SECTORS", map.sectors}};
    Conversion c = convert_bytes(build_wad(lumps), {"-engine"});
    EXPECT_EQ(c.run.status, 2);
    EXPECT_EQ(c.run.err, "mapquill: warning: MAP01: the map stops at REJECT, where SECTORS was "
                         "expected; its later lumps are left out\n"
                         "mapquill: warning: MAP01: SECTORS: left out of the output with its 26 "
                         "bytes of data\n");
}

// Sidedefs no line uses are left out, the rest numbered in their order without gaps; a shared
// sidedef stays shared, and damaged side numbers take the binary loader's fixes.
TEST(EngineLoading, SidesAsTheTextLoaderCanReachThem) {
    MapData map = square_room(false);
    // The room's own sidedefs are dropped so that each of the eight new ones carries its old
    // number as offsetx, which lets the checks recognise it after renumbering.
    map.sidedefs.clear();
    for (int i = 0; i < 8; ++i)
        map.sidedefs += sidedef_record(i, 0, "-", "-", "W", 0); // offsetx tells them apart
    // The last two arguments are the front and back side, and 0xFFFF means no side. The lines use
    // 2, 5, 5, 7 and 3, so 0, 1, 4 and 6 are the four that go unused.
    map.linedefs = doom_linedef_record(0, 1, 1, 0, 0, 2, 0xFFFF) +
                   doom_linedef_record(1, 2, 1, 0, 0, 5, 0xFFFF) +
                   doom_linedef_record(2, 3, 1, 0, 0, 5, 0xFFFF) + // shares sidedef 5
                   doom_linedef_record(3, 0, 4, 0, 0, 7, 3);
    const std::string wad = build_wad(doom_map("MAP01", map));
    for (const std::vector<std::string>& target : kEngineTargets) {
        SCOPED_TRACE(target[0]);
        Conversion c = convert_bytes(wad, target);
        EXPECT_EQ(c.run.status, 0) << c.run.err;
        // Compared as a whole, so a second message on stderr would fail the test.
        EXPECT_EQ(c.run.err, "mapquill: note: MAP01: 4 sidedefs no line uses are left out\n");
        const std::string textmap = parse_wad(c.output).lumps.at(1).data;
        EXPECT_EQ(count_of(textmap, "\nsidedef //sidedef "), 4u);
        // Sidedefs 2, 3, 5 and 7 become 0, 1, 2 and 3.
        for (const auto& [number, offset] :
             std::vector<std::pair<int, int>>{{0, 2}, {1, 3}, {2, 5}, {3, 7}})
            EXPECT_NE(block(textmap, "sidedef //sidedef " + std::to_string(number) + " ")
                          .find("offsetx = " + std::to_string(offset) + ";"),
                      std::string::npos);
        for (const auto& [line, sides] :
             std::vector<std::pair<int, std::string>>{{0, "sidefront = 0;\nsideback = -1;"},
                                                      {1, "sidefront = 2;\nsideback = -1;"},
                                                      {2, "sidefront = 2;\nsideback = -1;"},
                                                      {3, "sidefront = 3;\nsideback = 1;"}})
            EXPECT_NE(block(textmap, "linedef //linedef " + std::to_string(line) + " ").find(sides),
                      std::string::npos)
                << line;
    }
    // The default text keeps every sidedef and number.
    const std::string plain = parse_wad(convert_bytes(wad).output).lumps.at(1).data;
    EXPECT_EQ(count_of(plain, "\nsidedef //sidedef "), 8u);
    EXPECT_NE(block(plain, "linedef //linedef 3 ").find("sidefront = 7;\nsideback = 3;"),
              std::string::npos);
}

TEST(EngineLoading, DamagedSideNumbersTakeTheBinaryLoadersFixes) {
    for (bool hexen : {false, true}) {
        SCOPED_TRACE(hexen ? "Hexen format" : "Doom format");
        MapData map = square_room(hexen);
        // Both record builders take the sides last but differ in the arguments before them, so
        // this hides the format from the cases below.
        auto line = [&](int front, int back) {
            return hexen ? hexen_linedef_record(0, 1, 0, 0, {}, front, back)
                         : doom_linedef_record(0, 1, 0, 0, 0, front, back);
        };
        // Sidedefs 0-3 exist; 9 and 4 do not, and a missing front side becomes 0 too.
        map.linedefs += line(0xFFFF, 0xFFFF) + line(9, 2) + line(1, 4);
        const std::string wad =
            build_wad(hexen ? hexen_map("MAP01", map, "b") : doom_map("MAP01", map));
        for (const std::vector<std::string>& target : kEngineTargets) {
            SCOPED_TRACE(target[0]);
            Conversion c = convert_bytes(wad, target);
            EXPECT_EQ(c.run.status, 2);
            EXPECT_NE(c.run.err.find("mapquill: warning: MAP01: LINEDEFS: 3 lines name sidedefs "
                                     "the map does not have, or no front side; they get sidedef 0 "
                                     "there, as the engine gives them (lines 4, 5, 6)"),
                      std::string::npos)
                << c.run.err;
            const std::string textmap = parse_wad(c.output).lumps.at(1).data;
            // Front and back are treated differently when they are 0xFFFF: the front becomes 0,
            // the back stays -1. A number past the last sidedef becomes 0 on either side, so (9,
            // 2) gives 0 and 2, and (1, 4) gives 1 and 0.
            for (const auto& [number, sides] :
                 std::vector<std::pair<int, std::string>>{{4, "sidefront = 0;\nsideback = -1;"},
                                                          {5, "sidefront = 0;\nsideback = 2;"},
                                                          {6, "sidefront = 1;\nsideback = 0;"}})
                EXPECT_NE(
                    block(textmap, "linedef //linedef " + std::to_string(number) + " ").find(sides),
                    std::string::npos)
                    << number;
        }
    }
}

// A text map between two binary ones is copied lump by lump, in place; converting the output
// again changes nothing.
TEST(EngineLoading, TextMapsAreCopiedAsTheyAre) {
    std::vector<TestLump> lumps = doom_map("MAP01", square_room(false));
    const std::vector<TestLump> text_map = {{"MAP02", ""},
                                            {"TEXTMAP", "namespace = \"ZDoom\";\n"},
                                            {"ZNODES", "nodes"},
                                            {"BEHAVIOR", "acs"},
                                            {"ENDMAP", ""}};
    lumps.insert(lumps.end(), text_map.begin(), text_map.end());
    const std::vector<TestLump> map03 = doom_map("MAP03", square_room(false));
    lumps.insert(lumps.end(), map03.begin(), map03.end());
    const std::string wad = build_wad(lumps);
    for (const std::vector<std::string>& target : kEngineTargets) {
        SCOPED_TRACE(target[0]);
        Conversion c = convert_bytes(wad, target);
        EXPECT_EQ(c.run.status, 0) << c.run.err;
        EXPECT_EQ(c.run.err, "mapquill: note: MAP02: already a text map; copied as it is\n");
        // The next marker follows at once in the log, so no lump names are printed for the copied
        // map, unlike for a converted one.
        EXPECT_NE(c.run.out.find("MAP02 map found\nMAP03 map found\n"), std::string::npos)
            << c.run.out;
        const ParsedWad out = parse_wad(c.output);
        // A converted map takes three lumps (marker, TEXTMAP, ENDMAP), so the copied map starts at
        // index 3 and MAP03 at index 8. The assertion stops the test before the indexing below
        // could run past the end.
        ASSERT_EQ(out.lumps.size(), 3u + text_map.size() + 3u);
        for (std::size_t i = 0; i < text_map.size(); ++i) {
            EXPECT_EQ(out.lumps[3 + i].name, text_map[i].name);
            EXPECT_EQ(out.lumps[3 + i].data, text_map[i].data);
        }
        EXPECT_EQ(out.lumps[8].name, "MAP03");

        // By now all three maps are text maps, so the second run has only copying to do and must
        // give the same bytes.
        Conversion again = convert_bytes(c.output, target);
        EXPECT_EQ(again.run.status, 0) << again.run.err;
        EXPECT_EQ(again.output, c.output);
    }
    // The default text converts MAP02 as an empty binary map and copies its TEXTMAP after it.
    const ParsedWad plain = parse_wad(convert_bytes(wad).output);
    // MAP01 fills indexes 0 to 2 and the MAP02 marker is 3. Indexes 4 and 5 come from the empty
    // conversion, and 6 is the TEXTMAP copied from the input.
    EXPECT_EQ(plain.lumps[4].name, "TEXTMAP");
    EXPECT_EQ(plain.lumps[5].name, "ENDMAP");
    EXPECT_EQ(plain.lumps[6].name, "TEXTMAP");
}

// The engine clears the two-sided bit of a line that a seg uses and that has no back side.
TEST(EngineLoading, TwoSidedBitOfLinesSegsUseWithoutABackSide) {
    MapData map = square_room(false);
    // Flags 5 are bit 1, which blocks, plus bit 4, the two-sided bit. All four lines start with it
    // set, so a missing "twosided" in the output means that the conversion cleared it.
    map.linedefs = doom_linedef_record(0, 1, 5, 0, 0, 0, 0xFFFF) + // used by a seg
                   doom_linedef_record(1, 2, 5, 0, 0, 1, 0xFFFF) + // used by none
                   doom_linedef_record(2, 3, 5, 0, 0, 2, 3) +      // has a back side
                   doom_linedef_record(3, 0, 5, 0, 0, 3, 0xFFFF);  // used, after the others
    std::string segs;
    for (int line : {0, 2, 3, 99})
        segs += le16(0) + le16(1) + le16(0) + le16(line) + le16(0) + le16(0);
    std::vector<TestLump> lumps = doom_map("MAP01", map);
    // Index 5 is SEGS, after the marker, THINGS, LINEDEFS, SIDEDEFS and VERTEXES.
    lumps[5].data = segs;
    const std::string wad = build_wad(lumps);
    for (const std::vector<std::string>& target : kEngineTargets) {
        SCOPED_TRACE(target[0]);
        const std::string textmap = parse_wad(convert_bytes(wad, target).output).lumps.at(1).data;
        for (const auto& [line, twosided] :
             std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, true}, {3, false}})
            EXPECT_EQ(block(textmap, "linedef //linedef " + std::to_string(line) + " ")
                              .find("twosided = true;") != std::string::npos,
                      twosided)
                << line;
    }
    const std::string plain = parse_wad(convert_bytes(wad).output).lumps.at(1).data;
    // Without a target the segs have no influence, and all four lines keep the bit.
    EXPECT_EQ(count_of(plain, "twosided = true;"), 4u);
}

// zdbsp, a real consumer, builds nodes for every map of these fixtures.
TEST(EngineLoading, ZdbspBuildsEveryFixture) {
    if (find_program("zdbsp").empty())
        GTEST_SKIP() << "zdbsp is not installed (Debian package zdbsp)";
    // A first sidedef no line uses; its lines' sides all move down by one.
    MapData unused = square_room(false);
    // Putting a record in front shifts the room's sidedefs to 1 through 4, so the lines are
    // rebuilt with i + 1 as their front side and sidedef 0 stays unused.
    unused.sidedefs = sidedef_record(0, 0, "-", "-", "W", 0) + unused.sidedefs;
    unused.linedefs.clear();
    for (int i = 0; i < 4; ++i)
        unused.linedefs += doom_linedef_record(i, (i + 1) % 4, 1, 0, 0, i + 1, 0xFFFF);
    std::vector<TestLump> lumps = without_nodes("MAP01", unused);
    std::vector<TestLump> hexen = without_nodes("MAP02", square_room(true));
    hexen.push_back({"BEHAVIOR", "acs"});
    lumps.insert(lumps.end(), hexen.begin(), hexen.end());
    // A text map as a converter writes it.
    const ParsedWad converted = parse_wad(
        convert_bytes(build_wad(doom_map("MAP03", square_room(false))), {"-translate", "doom"})
            .output);
    // Only the text is taken from the converted map. The list holds no ZNODES, so one found later
    // for MAP03 must come from zdbsp.
    const std::vector<TestLump> text = {
        {"MAP03", ""}, {"TEXTMAP", converted.lumps.at(1).data}, {"ENDMAP", ""}};
    lumps.insert(lumps.end(), text.begin(), text.end());
    MapData damaged = square_room(false);
    // A diagonal line with no front side and a back side, 40, that is past the end, so both sides
    // need the fix.
    damaged.linedefs += doom_linedef_record(0, 2, 0, 0, 0, 0xFFFF, 40);
    const std::vector<TestLump> map04 = doom_map("MAP04", damaged);
    lumps.insert(lumps.end(), map04.begin(), map04.end());
    TempDir dir;
    write_file(dir.file("in.wad"), build_wad(lumps));
    for (const std::vector<std::string>& target : kEngineTargets) {
        SCOPED_TRACE(target[0]);
        const std::string out = dir.file("out" + std::to_string(target.size()) + ".wad");
        std::vector<std::string> args = {"-i", dir.file("in.wad"), "-o", out};
        args.insert(args.end(), target.begin(), target.end());
        EXPECT_EQ(run_binary(args).status, 2); // the damaged MAP04
        const std::string built = dir.file("nodes" + std::to_string(target.size()) + ".wad");
        RunResult nodes = run_program("zdbsp", {"-o", built, out});
        EXPECT_EQ(nodes.status, 0) << nodes.out << nodes.err;
        const ParsedWad wad = parse_wad(read_file(built));
        ASSERT_TRUE(wad.well_formed);
        std::size_t znodes = 0;
        for (const ParsedLump& lump : wad.lumps)
            znodes += lump.name == "ZNODES";
        // One ZNODES lump for each of MAP01 to MAP04; a map that zdbsp passed over would lower the
        // count even if it ended with status 0.
        EXPECT_EQ(znodes, 4u) << nodes.out << nodes.err;
    }
}

} // namespace
