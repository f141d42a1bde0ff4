// Side texture names, strings and map markers under the engine targets, as the engine's loaders
// read them back.
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small wads in memory, converts them once per argument list in kTargets, and checks the
// names, quoted strings, map markers and notes that come out. The order of kTargets matters: index
// 0 passes no target argument, so t == 0 picks the default's expectation and loops that start at 1
// cover the two engine targets. The tests of map text read lump 1 of the output, right behind the
// marker, and pick the texture values out of it with side_names or read_back.
const std::vector<std::string> kTargets[] = {{}, {"-engine"}, {"-translate", "doom"}};

// One two-sided line between two sidedefs, with the given special (Doom type, or Hexen special
// and arguments) and side names.
std::string one_line_map(bool hexen, int special, const std::vector<int>& args,
                         const std::string& front, const std::string& back) {
    MapData map;
    map.vertexes = vertex_record(0, 0) + vertex_record(0, 64);
    map.sectors = sector_record(0, 128, "FLAT", "FLAT", 160, 0, 0);
    // Sidedef 0 has the front name in its three parts and sidedef 1 the back name, so a rule that
    // treats one part or one side differently shows in the comparison.
    map.sidedefs =
        sidedef_record(0, 0, front, front, front, 0) + sidedef_record(0, 0, back, back, back, 0);
    // Flag 4 marks the line two-sided. A Doom record has a tag, here 0, where a Hexen one has
    // arguments, so args has no effect on a Doom map.
    map.linedefs = hexen ? hexen_linedef_record(0, 1, 4, special, args, 0, 1)
                         : doom_linedef_record(0, 1, 4, special, 0, 0, 1);
    map.things =
        hexen ? hexen_thing_record(0, 8, 8, 0, 0, 1, 7, 0, {}) : doom_thing_record(8, 8, 0, 1, 7);
    return build_wad(hexen ? hexen_map("MAP01", map, "ACS") : doom_map("MAP01", map));
}

// The texture keys of each sidedef block, one string per block.
std::vector<std::string> side_names(const std::string& textmap) {
    std::vector<std::string> sides;
    for (std::size_t at = textmap.find("sidedef //"); at != std::string::npos;
         at = textmap.find("sidedef //", at + 1)) {
        const std::size_t end = textmap.find("}", at);
        std::string keys;
        // Each step lands just past a newline, so the prefix is compared only at line starts. The
        // seven characters match texturetop, texturemiddle and texturebottom alike.
        for (std::size_t line = textmap.find('\n', at) + 1; line < end;
             line = textmap.find('\n', line) + 1)
            if (textmap.compare(line, 7, "texture") == 0)
                keys += textmap.substr(line, textmap.find('\n', line) + 1 - line);
        // A block without texture keys still adds an empty string, which keeps sides[i] in step
        // with the i-th sidedef block.
        sides.push_back(keys);
    }
    return sides;
}

// The value comes with its quotes already on and escapes done. The keys stand in the order top,
// middle, bottom, because the result is compared as one string.
std::string all_parts(const std::string& value) {
    return "texturetop = " + value + ";\ntexturemiddle = " + value + ";\ntexturebottom = " + value +
           ";\n";
}

TEST(EngineNames, SideTexturesOnPlainLines) {
    struct Case {
        std::string name;
        std::string by_default, by_engine; // the keys of each part
    };
    // Only the exact name "-" means no texture under each target; "-ABC" merely starts with a dash
    // and is written. The empty name and the one-character "`" are left out by default but written
    // by the engine targets.
    for (const Case& c : std::vector<Case>{
             {"", "", all_parts("\"\"")},
             {"`", "", all_parts("\"`\"")},
             {"-", "", ""},
             {"-ABC", all_parts("\"-ABC\""), all_parts("\"-ABC\"")},
             {"STARTAN3", all_parts("\"STARTAN3\""), all_parts("\"STARTAN3\"")},
         }) {
        for (bool hexen : {false, true}) {
            for (std::size_t t = 0; t < 3; ++t) {
                SCOPED_TRACE("'" + c.name + "' hexen " + std::to_string(hexen) + " target " +
                             std::to_string(t));
                const Conversion out =
                    convert_bytes(one_line_map(hexen, 0, {}, c.name, c.name), kTargets[t]);
                const auto sides = side_names(parse_wad(out.output).lumps.at(1).data);
                ASSERT_EQ(sides.size(), 2u);
                EXPECT_EQ(sides[0], t == 0 ? c.by_default : c.by_engine);
                EXPECT_EQ(sides[1], t == 0 ? c.by_default : c.by_engine);
            }
        }
    }
}

// Where the text loader reads a side's names as colormaps or colours and the binary loader as
// textures, an empty name is written as the engine's default texture.
TEST(EngineNames, SideTexturesOnSpecialLines) {
    const std::string empty = all_parts("\"\"");
    const std::string noflat = all_parts("\"-NOFLAT-\"");
    const std::string colours = "texturetop = \"-NOFLAT-\";\ntexturemiddle = \"\";\n"
                                "texturebottom = \"-NOFLAT-\";\n";
    struct Case {
        std::string what;
        bool hexen;
        int special;
        std::vector<int> args;
        std::string front, back;
    };
    // Which side and part changes depends on the special: 242 and 209 replace all parts of the
    // back side, 190 with second argument 1 the top and bottom of the back, and 190 with 0 the top
    // and bottom of both sides. The last two rows keep plain empty names, so the replacement must
    // not spread to other specials.
    for (const Case& c : std::vector<Case>{
             {"Doom 242: Transfer_Heights, back side", false, 242, {}, empty, noflat},
             {"Hexen Transfer_Heights", true, 209, {5}, empty, noflat},
             {"Static_Init with Init_Color", true, 190, {5, 1}, empty, colours},
             {"Static_Init with Init_Gravity", true, 190, {5, 0}, colours, colours},
             {"Sector_Set3dFloor: only '#' names differ", true, 160, {5}, empty, empty},
             {"TranslucentLine", true, 208, {5, 128}, empty, empty},
         }) {
        SCOPED_TRACE(c.what);
        for (std::size_t t = 0; t < 3; ++t) {
            const Conversion out =
                convert_bytes(one_line_map(c.hexen, c.special, c.args, "", ""), kTargets[t]);
            const auto sides = side_names(parse_wad(out.output).lumps.at(1).data);
            ASSERT_EQ(sides.size(), 2u);
            EXPECT_EQ(sides[0], t == 0 ? "" : c.front);
            EXPECT_EQ(sides[1], t == 0 ? "" : c.back);
        }
    }
}

// The engine's scanner: a quoted string ends at the first '"' after the opening one that no
// backslash stands before (the longest match); then its escapes are undone.
std::string read_back(const std::string& text, std::size_t& at) {
    // On entry at is the index of the opening quote; on return it is one past the closing one, so
    // the caller can check what follows the string.
    std::size_t end = at + 1;
    // Only the single character before a quote counts, not how many backslashes there are. A value
    // written as "A\\" therefore does not end at its last quote, and the scan runs on to a later
    // one.
    while (end < text.size() && !(text[end] == '"' && text[end - 1] != '\\'))
        ++end;
    std::string value;
    for (std::size_t i = at + 1; i < end; ++i) {
        if (text[i] != '\\') {
            value += text[i];
        } else if (i + 1 < end && text[i + 1] >= '0' && text[i + 1] <= '7') {
            // Up to three octal digits make one character: \134 gives 1, then 8 * 1 + 3 = 11, then
            // 8 * 11 + 4 = 92, a backslash.
            int code = 0;
            for (int digits = 0;
                 digits < 3 && i + 1 < end && text[i + 1] >= '0' && text[i + 1] <= '7'; ++digits)
                code = 8 * code + (text[++i] - '0');
            value += static_cast<char>(code);
        } else {
            value += text[++i];
        }
    }
    at = end + 1;
    return value;
}

TEST(EngineNames, StringsReadBackWhole) {
    for (const std::string name :
         {"\\A", "A\\B", "A\\", "\\", "\"A", "A\"B", "A\"", "\\\"", "\"\\", "A\\\\"}) {
        SCOPED_TRACE(name);
        // The default leaves one-character names out.
        for (std::size_t t = name.size() > 1 ? 0 : 1; t < 3; ++t) {
            const Conversion out =
                convert_bytes(one_line_map(false, 0, {}, name, "B"), kTargets[t]);
            const std::string textmap = parse_wad(out.output).lumps.at(1).data;
            std::size_t at = textmap.find("texturetop = \"");
            ASSERT_NE(at, std::string::npos);
            // The 13 characters of "texturetop = " are skipped, which leaves at on the opening
            // quote that read_back expects.
            at += 13;
            const std::string value = read_back(textmap, at);
            // The value alone is not enough: the key must also end right behind the closing quote,
            // or the scanner would have lost its place for the rest of the map.
            const bool whole = value == name && textmap.compare(at, 2, ";\n") == 0;
            // The default keeps escaping each backslash, so a final one runs on.
            EXPECT_EQ(whole, t > 0 || name.back() != '\\') << textmap.substr(0, 400);
        }
    }
}

std::vector<std::string> names_of(const std::string& wad) {
    std::vector<std::string> names;
    for (const ParsedLump& lump : parse_wad(wad).lumps)
        names.push_back(lump.name);
    return names;
}

TEST(EngineNames, OneMarkerPerMap) {
    const MapData room = square_room(false);
    // The ZNODES lump has to come through with the rest of a text map, while a converted binary
    // map ends up with TEXTMAP and ENDMAP only.
    const std::vector<TestLump> text_map = {
        {"TEXTMAP", "namespace = \"ZDoom\";\n"}, {"ZNODES", "n"}, {"ENDMAP", ""}};
    struct Case {
        std::string what;
        std::vector<TestLump> lumps;
        std::vector<std::string> by_engine;
    };
    std::vector<Case> cases;
    for (const std::string marker : {"MAP01", "E5M1", "MAP33"}) {
        cases.push_back(
            {"binary " + marker, doom_map(marker, room), {marker, "TEXTMAP", "ENDMAP"}});
        std::vector<TestLump> text = {{marker, ""}};
        text.insert(text.end(), text_map.begin(), text_map.end());
        cases.push_back({"text " + marker, text, {marker, "TEXTMAP", "ZNODES", "ENDMAP"}});
    }
    // MAP05 has no map lumps behind it, so it is copied as it is and must not be reported as a
    // found map.
    cases.push_back({"a bare marker", {{"PLAYPAL", "p"}, {"MAP05", "x"}}, {"PLAYPAL", "MAP05"}});
    // E5M2 is followed directly by another marker, so it owns no map; only MAP02 gets a TEXTMAP.
    std::vector<TestLump> two = {{"E5M2", ""}};
    for (const TestLump& lump : doom_map("MAP02", room))
        two.push_back(lump);
    cases.push_back({"a marker before a marker", two, {"E5M2", "MAP02", "TEXTMAP", "ENDMAP"}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t t = 1; t < 3; ++t) {
            const Conversion once = convert_bytes(build_wad(c.lumps), kTargets[t]);
            EXPECT_EQ(names_of(once.output), c.by_engine);
            EXPECT_EQ(once.run.out.find("MAP05 map found"), std::string::npos);
            // Converting the output again must change no byte, which would fail if a second marker
            // were added on each run.
            const Conversion twice = convert_bytes(once.output, kTargets[t]);
            EXPECT_EQ(twice.output, once.output);
        }
    }
    // The default keeps its rule: names outside the standard ones are copied and converted.
    const Conversion plain = convert_bytes(build_wad(doom_map("E5M1", room)));
    EXPECT_EQ(names_of(plain.output),
              (std::vector<std::string>{"E5M1", "E5M1", "TEXTMAP", "ENDMAP"}));
}

} // namespace

namespace {

// A name the text loader would read as a colormap or colour where the binary map looks up a
// texture cannot be said: a note, and the exit status stays 0.
TEST(EngineNames, NamesReadOtherwiseAreNoted) {
    const std::string noted = "mapquill: note: MAP01: 1 sidedef of a Transfer_Heights or "
                              "Static_Init line names a texture that the binary map looks up "
                              "and the text loader reads as a colormap or colour instead "
                              "(sidedef 1)\n";
    struct Case {
        std::string what;
        bool hexen;
        int special;
        std::vector<int> args;
        std::string back;
        std::string err; // under both engine targets
    };
    // Only a real name on an affected side is noted. The empty name has a replacement that says
    // the same, "-" means no texture, and on a plain line the name is a texture for both loaders.
    for (const Case& c : std::vector<Case>{
             {"a named back side of Doom 242", false, 242, {}, "STARTAN3", noted},
             {"an empty one, written -NOFLAT-", false, 242, {}, "", ""},
             {"no texture", false, 242, {}, "-", ""},
             {"Static_Init with Init_Gravity", true, 190, {5, 0}, "WATERMAP", noted},
             {"a plain line", false, 0, {}, "STARTAN3", ""},
         }) {
        SCOPED_TRACE(c.what);
        for (std::size_t t = 0; t < 3; ++t) {
            // The front is "-" in each case, so sidedef 1 is the only one the note can count.
            const Conversion out =
                convert_bytes(one_line_map(c.hexen, c.special, c.args, "-", c.back), kTargets[t]);
            EXPECT_EQ(out.run.status, 0);
            const std::string hexen_note =
                c.hexen ? "mapquill: note: MAP01: text maps give monsters strict line "
                          "activation; add laxmonsteractivation to the map's MAPINFO entry to "
                          "keep the binary map's lax one\n"
                        : "";
            // The whole of standard error is compared, so the order counts: the Hexen activation
            // note comes before the one on names, and the default target prints nothing.
            EXPECT_EQ(out.run.err, t == 0 ? "" : hexen_note + c.err);
        }
    }
}

} // namespace
