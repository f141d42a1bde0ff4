/*
 * Converts whole wads built in memory and checks the result: the lumps and their order, the text
 * of the maps, the console log, the warnings and the exit status. Each test builds a list of
 * lumps, passes it through build_wad and convert_bytes, and reads the output back with parse_wad.
 * Some tests compare every byte of a tiny map, while others look at just the lump names or search
 * for one block in the text. Status 0 goes with an empty error stream, and status 2 means that an
 * output was written but something was left out with a warning.
 */
#include "driver/convert.hpp"
#include "map/map_scan.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> lump_names(const ParsedWad& wad) {
    std::vector<std::string> names;
    for (const ParsedLump& lump : wad.lumps)
        names.push_back(lump.name);
    return names;
}

// Flattens the lists in the order given, so the eleven or more lumps of a map helper can stand
// next to single lumps in one wad.
std::vector<TestLump> concat(std::vector<std::vector<TestLump>> parts) {
    std::vector<TestLump> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The namespace depends on the map's format: a Doom-format map gets ZDoomTranslated, a
// Hexen-format map gets ZDoom.
const std::string kDoomPreamble =
    "namespace = \"ZDoomTranslated\";\n\n//Converted to UDMF with mapquill by Tavrenko\n\n";
const std::string kHexenPreamble =
    "namespace = \"ZDoom\";\n\n//Converted to UDMF with mapquill by Tavrenko\n\n";

// Builds the same small map in either format; just the thing and linedef records differ, which
// lets both expected texts share kTinyGeometry. In the Hexen thing flags 0x0707, the low three
// bits give the five skills and 0x0700 gives single, coop and dm. The Doom flags 7 give the skills
// and single. In the Hexen line flags 0x0401, bit 0x0001 gives blocking and 0x0400 gives
// playeruse. The side number 0xFFFF means no back side and comes out as -1.
MapData tiny_map(bool hexen) {
    MapData map;
    map.things = hexen ? hexen_thing_record(5, 32, -64, 8, 90, 1, 0x0707, 0, {})
                       : doom_thing_record(32, -64, 90, 1, 7);
    map.linedefs = hexen ? hexen_linedef_record(0, 1, 0x0401, 80, {1}, 0, 0xFFFF)
                         : doom_linedef_record(0, 1, 1, 0, 0, 0, 0xFFFF);
    map.sidedefs = sidedef_record(0, 0, "-", "-", "STARTAN3", 0);
    map.vertexes = vertex_record(0, 0) + vertex_record(64, 0);
    map.sectors = sector_record(0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0);
    return map;
}

// Stops inside the sector block on purpose: the next key is "type" for a Doom map and "special"
// for a Hexen one, so each expectation adds the rest and the closing brace. The "-" textures and
// the zero offsets of the sidedef are not written.
const std::string kTinyGeometry = "sidedef //sidedef 0 \n{\ntexturemiddle = \"STARTAN3\";\n"
                                  "sector = 0;\n}\n\n"
                                  "vertex //vertex 0 \n{\nx = 0.0;\ny = 0.0;\n}\n\n"
                                  "vertex //vertex 1 \n{\nx = 64.0;\ny = 0.0;\n}\n\n"
                                  "sector //sector 0 \n{\nheightfloor = 0;\nheightceiling = 128;\n"
                                  "texturefloor = \"FLOOR4_8\";\ntextureceiling = \"CEIL3_5\";\n";
// Three flag bits make these five keys: 0x0001 sets skill1 and skill2, 0x0002 sets skill3, and
// 0x0004 sets skill4 and skill5.
const std::string kFiveSkills =
    "skill1 = true;\nskill2 = true;\nskill3 = true;\nskill4 = true;\nskill5 = true;\n";

TEST(Conversion, SmallWadByteForByte) {
    // The input has 26 lumps: PLAYPAL, 11 for MAP01, 12 for MAP02 with its BEHAVIOR, then SCRIPTS
    // and COLORMAP. The output has 10, because each map's geometry and node lumps shrink to one
    // TEXTMAP closed by an ENDMAP.
    std::vector<TestLump> lumps = concat({{{"PLAYPAL", "pal"}},
                                          doom_map("MAP01", tiny_map(false)),
                                          hexen_map("MAP02", tiny_map(true), "acs!"),
                                          {{"SCRIPTS", "script text"}, {"COLORMAP", "cm"}}});
    Conversion c = convert_bytes(build_wad(lumps, "IWAD"));
    // Both maps log these ten names in this order; the Hexen map then adds BEHAVIOR and SCRIPTS.
    const std::string walk =
        "THINGS\nLINEDEFS\nSIDEDEFS\nVERTEXES\nSEGS\nSSECTORS\nNODES\nSECTORS\nREJECT\nBLOCKMAP\n";
    EXPECT_EQ(c.run.out, "open input file and create output file\n26\n"
                         "MAP01 map found\n" +
                             walk + "MAP02 map found\nhexen format map\n" + walk +
                             "BEHAVIOR\nSCRIPTS\n"
                             "write lumps\nnumlumps 10\nwrite header\nclose files\n26\n");
    EXPECT_EQ(c.run.err, "");
    EXPECT_EQ(c.run.status, 0);

    ParsedWad out = parse_wad(c.output);
    ASSERT_TRUE(out.well_formed);
    // The input was marked IWAD, yet the output is a PWAD.
    EXPECT_EQ(out.magic, "PWAD");
    EXPECT_EQ(out.numlumps, 10);
    // The indexes used below follow this order: 2 and 5 are the two TEXTMAPs, 6 and 7 the script
    // lumps, 9 the COLORMAP. BEHAVIOR and SCRIPTS must stay between their TEXTMAP and ENDMAP.
    EXPECT_EQ(lump_names(out),
              (std::vector<std::string>{"PLAYPAL", "MAP01", "TEXTMAP", "ENDMAP", "MAP02", "TEXTMAP",
                                        "BEHAVIOR", "SCRIPTS", "ENDMAP", "COLORMAP"}));
    EXPECT_EQ(out.lumps[0].data, "pal");
    EXPECT_EQ(out.lumps[2].data,
              kDoomPreamble +
                  "thing //thing 0 \n{\nx = 32.0;\ny = -64.0;\nangle = 90;\ntype = 1;\n" +
                  kFiveSkills +
                  "single = true;\n}\n\n"
                  "linedef //linedef 0 \n{\nid = 0;\nblocking = true;\nsidefront = 0;\n"
                  "sideback = -1;\nv1 = 0;\nv2 = 1;\n}\n\n" +
                  kTinyGeometry + "type = 0;\nid = 0;\nlightlevel = 160;\n}\n\n");
    // Unlike the Doom text, the thing has an id and a height, and the linedef has a special with
    // its arguments. Of the arguments only arg0 appears, since the others are zero.
    EXPECT_EQ(out.lumps[5].data,
              kHexenPreamble +
                  "thing //thing 0 \n{\nid = 5;\nx = 32.0;\ny = -64.0;\nheight = 8.0;\n"
                  "angle = 90;\ntype = 1;\n" +
                  kFiveSkills +
                  "single = true;\ncoop = true;\ndm = true;\nspecial = 0;\n}\n\n"
                  "linedef //linedef 0 \n{\nspecial = 80;\narg0 = 1;\nblocking = true;\n"
                  "playeruse = true;\nsidefront = 0;\nsideback = -1;\nv1 = 0;\nv2 = 1;\n}\n\n" +
                  kTinyGeometry + "special = 0;\nid = 0;\nlightlevel = 160;\n}\n\n");
    EXPECT_EQ(out.lumps[6].data, "acs!");
    EXPECT_EQ(out.lumps[7].data, "script text");
    EXPECT_EQ(out.lumps[9].data, "cm");

    // Lumps sit back to back from offset 12; markers point at the position they were added at.
    int64_t position = 12;
    for (const ParsedLump& lump : out.lumps) {
        // A marker has size 0, so the lump after it has the same offset.
        EXPECT_EQ(lump.offset, position) << lump.name;
        position += lump.size;
    }
    EXPECT_EQ(out.directory_offset, position);
    // The directory is the last part of the file, with 16 bytes for each of the 10 entries, so
    // nothing may follow it.
    EXPECT_EQ(c.output.size(), std::size_t(position) + 16 * 10);
}

TEST(Conversion, EmptyWadGivesEmptyPwad) {
    Conversion c = convert_bytes(build_wad({}));
    // Just the 12-byte header: the magic, a count of 0, and a directory offset of 12, which is the
    // end of the file.
    EXPECT_EQ(c.output, "PWAD" + le32(0) + le32(12));
    EXPECT_EQ(c.run.out, "open input file and create output file\n0\nwrite lumps\nnumlumps 0\n"
                         "write header\nclose files\n0\n");
    EXPECT_EQ(c.run.status, 0);
}

// A name counts as a map lump or a map name when it is a piece of a known one, not just when it
// equals one. The marker test is separate, and the three answers can disagree, which decides
// whether a lump is copied, converted, both or neither.
TEST(Conversion, NamesAreClassifiedByContainment) {
    struct NameCase {
        std::string name;
        bool map_lump, map_name, marker;
    };
    // "LINE" is a map lump because it lies inside LINEDEFS, and "1" is a map name because it lies
    // inside MAP01. The empty string lies inside every string, so it passes both tests but not the
    // marker test. MAP33 is no known map name and still passes as a marker.
    const std::vector<NameCase> cases = {
        {"MAPINFO", false, false, false}, {"E1M10", false, false, true},
        {"E5M1", false, false, true},     {"MAP33", false, false, true},
        {"", true, true, false},          {"LINE", true, false, false},
        {"MAP", true, true, true}, // inside BLOCKMAP
        {"E1", false, true, false},       {"MAP01", false, true, true},
        {"E4M9", false, true, true},      {"E0M1", false, false, false},
        {"SCRIPT", true, false, false},   {"SSECTORS", true, false, false},
        {"TEXTMAP", false, false, false}, {"1", false, true, false},
        {"MAPXYZ", false, false, true},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_map_lump_name(c.name), c.map_lump);
        EXPECT_EQ(is_map_name(c.name), c.map_name);
        EXPECT_EQ(passes_marker_test(c.name), c.marker);
    }
}

// One input wad with the lump names expected in the output; the text inside the lumps is not
// compared here.
struct LayoutCase {
    std::string what;
    std::vector<TestLump> input;
    std::vector<std::string> output_names;
    int status;
};

TEST(Conversion, OutputLayouts) {
    const MapData room = square_room(false);
    // E1M10, E5M1 and MAP33 pass the marker test without being known map names, so the lump is
    // copied as an ordinary one and then converted as a map, which puts its name in the output
    // twice. A BEHAVIOR or SCRIPTS out of its place is dropped with a warning and status 2, but a
    // stray SEGS is dropped with status 0, though it also holds data.
    const std::vector<LayoutCase> cases = {
        {"MAPINFO is an ordinary lump", {{"MAPINFO", "x"}}, {"MAPINFO"}, 0},
        {"E1M10 is copied and converted",
         {{"E1M10", ""}},
         {"E1M10", "E1M10", "TEXTMAP", "ENDMAP"},
         0},
        {"E5M1 is copied and converted", {{"E5M1", ""}}, {"E5M1", "E5M1", "TEXTMAP", "ENDMAP"}, 0},
        {"MAP33 too",
         {{"MAP33", ""}, {"PLAYPAL", "p"}},
         {"MAP33", "MAP33", "TEXTMAP", "ENDMAP", "PLAYPAL"},
         0},
        {"an empty name is dropped", {{"", ""}, {"PLAYPAL", "p"}}, {"PLAYPAL"}, 0},
        {"a marker without map lumps",
         {{"MAP01", ""}, {"PLAYPAL", "p"}},
         {"MAP01", "TEXTMAP", "ENDMAP", "PLAYPAL"},
         0},
        {"a late TEXTMAP is copied",
         concat({doom_map("MAP01", room), {{"TEXTMAP", "t"}}}),
         {"MAP01", "TEXTMAP", "ENDMAP", "TEXTMAP"},
         0},
        {"a late node lump is dropped silently",
         concat({{{"MAP01", ""}, {"THINGS", room.things}, {"SEGS", "s"}}}),
         {"MAP01", "TEXTMAP", "ENDMAP"},
         0},
        {"map without node lumps loses its sectors",
         {{"MAP01", ""},
          {"THINGS", room.things},
          {"LINEDEFS", room.linedefs},
          {"SIDEDEFS", room.sidedefs},
          {"VERTEXES", room.vertexes},
          {"SECTORS", room.sectors}},
         {"MAP01", "TEXTMAP", "ENDMAP"},
         2},
        {"SCRIPTS without BEHAVIOR is dropped",
         concat({doom_map("MAP01", room), {{"SCRIPTS", "s"}}}),
         {"MAP01", "TEXTMAP", "ENDMAP"},
         2},
        {"BEHAVIOR away from BLOCKMAP makes a Doom map",
         concat({doom_map("MAP01", room), {{"PLAYPAL", "p"}, {"BEHAVIOR", "b"}}}),
         {"MAP01", "TEXTMAP", "ENDMAP", "PLAYPAL"},
         2},
        {"a map with SCRIPT and no S",
         concat({hexen_map("MAP01", square_room(true), "b"), {{"SCRIPT", "s"}, {"MAP02", ""}}}),
         {"MAP01", "TEXTMAP", "BEHAVIOR", "SCRIPT", "ENDMAP", "MAP02", "TEXTMAP", "ENDMAP"},
         0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion = convert_bytes(build_wad(c.input));
        ParsedWad out = parse_wad(conversion.output);
        ASSERT_TRUE(out.well_formed);
        EXPECT_EQ(lump_names(out), c.output_names);
        EXPECT_EQ(conversion.run.status, c.status);
        // Ties the two signs of trouble together: a warning without status 2, or a status without
        // a message, fails.
        EXPECT_EQ(conversion.run.err.empty(), c.status == 0) << conversion.run.err;
    }
}

// More entries than the input directory's cache and the output directory's chunk hold, with a
// map straddling a cache refill.
TEST(Conversion, DirectoriesLargerThanOneChunk) {
    std::vector<TestLump> lumps;
    std::vector<std::string> expected;
    for (int i = 0; i < 9000; ++i) {
        // The map takes input entries 4090 to 4100: the marker, then its ten lumps. This place is
        // what makes it straddle the refill, so it has to move if the size of the cache changes.
        if (i == 4090) {
            for (const TestLump& lump : doom_map("MAP01", square_room(false)))
                lumps.push_back(lump);
            expected.insert(expected.end(), {"MAP01", "TEXTMAP", "ENDMAP"});
        }
        std::string name = "L";
        name += std::to_string(i);
        // A digit follows the L in each name, so none is a piece of a map lump name; a bare "L"
        // would be, as part of LINEDEFS, and would be dropped.
        lumps.push_back({name, std::to_string(i)});
        expected.push_back(lumps.back().name);
    }
    Conversion c = convert_bytes(build_wad(lumps));
    EXPECT_EQ(c.run.status, 0) << c.run.err;
    // The output has 9000 plain lumps plus 3 for the map, and the input has 9000 plus the map's
    // 11.
    EXPECT_TRUE(c.run.out.ends_with("numlumps 9003\nwrite header\nclose files\n9011\n"));
    ParsedWad out = parse_wad(c.output);
    ASSERT_TRUE(out.well_formed);
    EXPECT_EQ(lump_names(out), expected);
    EXPECT_EQ(out.lumps.back().data, "8999");
    // L0 to L4089 fill indexes 0 to 4089 and MAP01 is 4090, so 4091 is its TEXTMAP. SECTORS is the
    // eighth lump after the marker, input entry 4098, so finding a sector shows that the walk went
    // on across the refill.
    EXPECT_NE(out.lumps[4091].data.find("sector //sector 0 "), std::string::npos);
}

TEST(Conversion, HexenDetectionNeedsBehaviorRightAfterBlockmap) {
    Conversion hexen = convert_bytes(build_wad(hexen_map("MAP01", square_room(true), "b")));
    EXPECT_NE(hexen.run.out.find("MAP01 map found\nhexen format map\nTHINGS\n"), std::string::npos);
    // The first 22 characters are the whole namespace line with its two line breaks, so
    // ZDoomTranslated can't pass for ZDoom.
    EXPECT_EQ(parse_wad(hexen.output).lumps[1].data.substr(0, 22), "namespace = \"ZDoom\";\n\n");

    std::vector<TestLump> lumps = hexen_map("MAP01", square_room(true), "b");
    // Index 0 is the marker, so 9 is REJECT and 10 is BLOCKMAP. After the swap BEHAVIOR at 11
    // follows REJECT, and the map is read as a Doom map although its records are in Hexen format.
    std::swap(lumps[9], lumps[10]); // REJECT after BLOCKMAP
    Conversion doom = convert_bytes(build_wad(lumps));
    EXPECT_EQ(doom.run.out.find("hexen format map"), std::string::npos);
    EXPECT_TRUE(parse_wad(doom.output).lumps[1].data.starts_with(kDoomPreamble));
}

TEST(Conversion, WalkStopsAtTheFirstLumpOutOfOrder) {
    const MapData room = square_room(false);
    // VERTEXES followed straight by SECTORS: the walk ends after VERTEXES.
    Conversion c = convert_bytes(build_wad({{"MAP01", ""},
                                            {"THINGS", room.things},
                                            {"LINEDEFS", room.linedefs},
                                            {"SIDEDEFS", room.sidedefs},
                                            {"VERTEXES", room.vertexes},
                                            {"SECTORS", room.sectors}}));
    // The log names the four lumps that were walked and not SECTORS. Six lumps go in and three
    // come out: MAP01, TEXTMAP and ENDMAP.
    EXPECT_EQ(c.run.out, "open input file and create output file\n6\nMAP01 map found\n"
                         "THINGS\nLINEDEFS\nSIDEDEFS\nVERTEXES\nwrite lumps\nnumlumps 3\n"
                         "write header\nclose files\n6\n");
    const std::string textmap = parse_wad(c.output).lumps[1].data;
    // The room has four vertexes, numbered 0 to 3, so finding the last one shows that the lumps
    // before the break were converted in full.
    EXPECT_NE(textmap.find("vertex //vertex 3 "), std::string::npos);
    EXPECT_EQ(textmap.find("sector //"), std::string::npos);
    // Two warnings for one cause: the first says where the walk ended and what it expected, the
    // second counts the data lost, here one sector record of 26 bytes.
    EXPECT_EQ(c.run.err, "mapquill: warning: MAP01: the map stops at SECTORS, where SEGS was "
                         "expected; its later lumps are left out\n"
                         "mapquill: warning: MAP01: SECTORS: left out of the output with its 26 "
                         "bytes of data\n");
}

TEST(Conversion, RecordTailIsIgnoredSilently) {
    MapData room = square_room(false);
    // A vertex record takes 4 bytes, so 19 bytes give 4 vertexes and the 3 left over are ignored.
    // Five bytes of sectors give none, as one record takes 26.
    room.vertexes += "xyz"; // three stray bytes after the last vertex
    room.sectors = "short"; // smaller than one record
    Conversion c = convert_bytes(build_wad(doom_map("MAP01", room)));
    const std::string textmap = parse_wad(c.output).lumps[1].data;
    EXPECT_NE(textmap.find("vertex //vertex 3 "), std::string::npos);
    EXPECT_EQ(textmap.find("vertex //vertex 4 "), std::string::npos);
    EXPECT_EQ(textmap.find("sector //"), std::string::npos);
    EXPECT_EQ(c.run.status, 0);
}

// Each input loses one lump's data for a different reason: LINE is a piece of a map lump name, E1
// a piece of a map name that isn't a marker, the empty name is both, MAP01 keeps its marker but
// not the marker's own data, and BEHAVIOR belongs to no map.
TEST(Conversion, LeftOutLumpsWithDataWarn) {
    struct LeftOut {
        std::vector<TestLump> input;
        std::string warning;
    };
    const std::vector<LeftOut> cases = {
        {{{"LINE", "abcd"}}, "LINE: left out of the output with its 4 bytes of data"},
        {{{"E1", "ab"}}, "E1: left out of the output with its 2 bytes of data"},
        {{{"", "a"}}, "(empty name): left out of the output with its 1 bytes of data"},
        {{{"MAP01", "marker data"}}, "MAP01: left out of the output with its 11 bytes of data"},
        {{{"PLAYPAL", "p"}, {"BEHAVIOR", "bb"}},
         "BEHAVIOR: left out of the output with its 2 bytes of data"},
    };
    for (const LeftOut& c : cases) {
        Conversion conversion = convert_bytes(build_wad(c.input));
        // The whole error stream is compared, so a second warning, or one about PLAYPAL, fails the
        // case.
        EXPECT_EQ(conversion.run.err, "mapquill: warning: " + c.warning + "\n");
        EXPECT_EQ(conversion.run.status, 2);
        // Status 2 still comes with a complete wad, unlike the refusals with status 1.
        EXPECT_TRUE(parse_wad(conversion.output).well_formed);
    }
}

} // namespace
