// Text maps in the namespaces the engine translates while loading them, written as ZDoom maps
// under -translate.
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A map that the engine loads: the tested block, then what a map must hold besides.
std::string text_map(const std::string& space, const std::string& kind, const std::string& keys) {
    // A linedef under test takes the place of the fixture's own line, so its keys are joined with
    // the geometry that a line needs. For the other kinds the line stays plain.
    const std::string line = kind == "linedef" ? keys + " v1 = 0; v2 = 1; sidefront = 0;"
                                               : "v1 = 0; v2 = 1; sidefront = 0;";
    std::string text = "namespace = \"" + space + "\";\n";
    // The tested block goes in front because block_keys reads the first block of its kind. A
    // tested sector thus becomes sector 0, the one the sidedef refers to, and the fixture's own
    // sector follows as number 1.
    if (kind != "linedef")
        text += kind + " { " + keys + " }\n";
    text += "vertex { x = 0; y = 0; }\nvertex { x = 64; y = 0; }\n"
            "sector { texturefloor = \"F\"; textureceiling = \"C\"; }\n"
            "sidedef { sector = 0; }\nlinedef { " +
            line + " }\n";
    return build_wad({{"MAP01", ""}, {"TEXTMAP", text}, {"ENDMAP", ""}});
}

// The keys of the output's first block of a kind, sorted, without the geometry the fixture
// adds and without keys set to false or 0 (the state they give is the default).
std::vector<std::string> block_keys(const std::string& wad, const std::string& kind) {
    // Relies on the TEXTMAP being the second lump, right after the map marker. With fewer lumps
    // at() throws, which fails the test.
    const std::string textmap = parse_wad(wad).lumps.at(1).data;
    // The written blocks carry a comment such as "linedef //linedef 0" after their kind. Searching
    // for the kind with its slashes finds a block's header and not a key or value that contains
    // the same word.
    const std::size_t at = textmap.find(kind + " //");
    std::vector<std::string> keys;
    // A missing block must not look like a block without keys. Some rows, such as 4, expect an
    // empty list and would otherwise pass when nothing was written.
    if (at == std::string::npos)
        return {"no block"};
    // The first closing brace ends the block, so the values under test must not contain one.
    const std::size_t end = textmap.find("}", at);
    // Starts two characters past the brace, at the first key, and then steps to the character
    // after each newline until the closing brace is reached.
    for (std::size_t line = textmap.find("{\n", at) + 2; line < end;
         line = textmap.find('\n', line) + 1) {
        const std::string key = textmap.substr(line, textmap.find('\n', line) - line);
        const std::string name = key.substr(0, key.find(' '));
        // The filter also removes an explicit default such as id = 0;, so a row cannot tell a key
        // written as false or 0 from one that is left out. Values such as 0.0 are not removed.
        if (name == "v1" || name == "v2" || name == "sidefront" || key.ends_with("= false;") ||
            key.ends_with(" = 0;"))
            continue;
        keys.push_back(key);
    }
    // Both sides of the comparison are sorted, so the check values say which keys are written but
    // not in what order.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Cuts a check value into the form block_keys returns: "special = 12; arg1 = 16;" becomes "arg1 =
// 16;" and "special = 12;" after sorting. An empty string gives an empty list. The last key needs
// its semicolon as well, since the loop moves on from the position of each one, and a value must
// not contain a semicolon.
std::vector<std::string> split_keys(const std::string& keys) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < keys.size();) {
        const std::size_t end = keys.find(';', at);
        std::string key = keys.substr(at, end + 1 - at);
        key.erase(0, key.find_first_not_of(' '));
        out.push_back(key);
        at = end + 1;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// One row of the table: a block of the given kind with its input keys, the namespaces that share
// the result, and the keys expected after conversion. Rows that differ just by namespace repeat
// the input under a new number.
struct CheckValue {
    int row;
    std::string kind, keys;
    std::vector<std::string> spaces; // "ZDoomTranslated/heretic" for the Heretic game
    // Keys of the translated block without those equal to false or 0, because block_keys drops
    // them. An empty string means that the block is written with nothing else in it.
    std::string zdoom;
};

// The engine's check values for the three namespaces.
const std::vector<CheckValue> kCheckValues = {
    {1,
     "linedef",
     "special = 1; arg0 = 7; arg1 = 99; secret = true; impact = true; id = 3;",
     {"ZDoomTranslated", "Doom", "Heretic"},
     "special = 12; arg1 = 16; arg2 = 150; arg3 = 7; playeruse = true; repeatspecial = true; "
     "monsteractivate = true; secret = true; id = 3;"},
    {2,
     "linedef",
     "special = 24577; arg0 = 5;",
     {"ZDoomTranslated", "Doom", "Heretic"},
     "special = 200; arg0 = 5; arg1 = 8; arg3 = 1; playercross = true; repeatspecial = true;"},
    {3,
     "linedef",
     "special = 273; arg0 = 4;",
     {"ZDoomTranslated"},
     "special = 158; arg0 = 4; arg1 = 1; playercross = true; repeatspecial = true;"},
    {4, "linedef", "special = 273; arg0 = 4;", {"Doom", "Heretic"}, ""},
    {5,
     "linedef",
     "special = 100; arg0 = 2;",
     {"ZDoomTranslated", "Doom"},
     "special = 273; arg0 = 2; arg1 = 32; arg2 = 16; playercross = true;"},
    {6,
     "linedef",
     "special = 100; arg0 = 2;",
     {"ZDoomTranslated/heretic", "Heretic"},
     "special = 12; arg0 = 2; arg1 = 48; arg2 = 150; playercross = true; repeatspecial = true;"},
    {7,
     "linedef",
     "special = 65537; arg0 = 70003;",
     {"ZDoomTranslated", "Doom", "Heretic"},
     "special = 12; arg1 = 16; arg2 = 150; arg3 = 4467; playeruse = true; repeatspecial = true; "
     "monsteractivate = true;"},
    {8,
     "linedef",
     "special = 0; arg0 = 40000; arg1 = 5; anycross = true; id = 5; moreids = \"6 7\";",
     {"ZDoomTranslated"},
     "arg0 = -25536; anycross = true; id = 5; moreids = \"6 7\";"},
    {9,
     "linedef",
     "special = 0; arg0 = 40000; arg1 = 5; anycross = true; id = 5; moreids = \"6 7\";",
     {"Doom", "Heretic"},
     "arg0 = -25536; id = 5;"},
    {10,
     "linedef",
     "special = 1; passuse = true;",
     {"ZDoomTranslated", "Doom"},
     "special = 12; arg1 = 16; arg2 = 150; playeruse = true; passuse = true; repeatspecial = "
     "true; monsteractivate = true;"},
    {11,
     "linedef",
     "special = 1; passuse = true;",
     {"Heretic"},
     "special = 12; arg1 = 16; arg2 = 150; playeruse = true; repeatspecial = true; "
     "monsteractivate = true;"},
    {12,
     "linedef",
     "special = 2; arg0 = 3; monsteractivate = true; firstsideonly = true; blocklandmonsters = "
     "true; jumpover = true; alpha = 0.5;",
     {"ZDoomTranslated"},
     "special = 11; arg0 = 3; arg1 = 16; playercross = true; monsteractivate = true; "
     "firstsideonly = true; jumpover = true; alpha = 0.5;"},
    {13,
     "linedef",
     "special = 2; arg0 = 3; monsteractivate = true; firstsideonly = true; blocklandmonsters = "
     "true; jumpover = true; alpha = 0.5;",
     {"Doom", "Heretic"},
     "special = 11; arg0 = 3; arg1 = 16; playercross = true;"},
    {14,
     "linedef",
     "special = 2000; arg0 = 3; arg2 = 9; damagespecial = true;",
     {"ZDoomTranslated"},
     "damagespecial = true;"},
    {15, "sector", "special = 47;", {"ZDoomTranslated"}, "special = 335;"},
    {16, "sector", "special = 47;", {"Doom"}, "special = 256; dropactors = true;"},
    {17, "sector", "special = 47;", {"Heretic"}, "special = 47; dropactors = true;"},
    {18,
     "sector",
     "special = 73;",
     {"ZDoomTranslated", "ZDoomTranslated/heretic"},
     "special = 512;"},
    {19, "sector", "special = 73;", {"Doom"}, "special = 512; dropactors = true;"},
    {20, "sector", "special = 73;", {"Heretic"}, "special = 1024; dropactors = true;"},
    {21,
     "sector",
     "special = 17; dropactors = false; damageamount = 5; id = 4; moreids = \"8\";",
     {"ZDoomTranslated"},
     "special = 81; damageamount = 5; id = 4; moreids = \"8\";"},
    {22,
     "sector",
     "special = 17; dropactors = false; damageamount = 5; id = 4; moreids = \"8\";",
     {"Doom", "Heretic"},
     "id = 4; dropactors = true;"},
    {23,
     "thing",
     "type = 3004; special = 1; arg0 = 4; arg1 = 9; friend = true; dormant = true; class1 = "
     "true;",
     {"ZDoomTranslated"},
     "type = 3004; special = 12; arg1 = 16; arg2 = 150; arg3 = 4; friend = true; dormant = "
     "true; class1 = true;"},
    {24,
     "thing",
     "type = 3004; special = 1; arg0 = 4; arg1 = 9; friend = true; dormant = true; class1 = "
     "true;",
     {"Doom"},
     "type = 3004; friend = true;"},
    {25,
     "thing",
     "type = 3004; special = 1; arg0 = 4; arg1 = 9; friend = true; dormant = true; class1 = "
     "true;",
     {"Heretic"},
     "type = 3004;"},
    {26,
     "thing",
     "type = 3004; arg0 = 70000; arg1 = 2;",
     {"ZDoomTranslated"},
     "type = 3004; arg0 = 70000; arg1 = 2;"},
    {27,
     "thing",
     "type = 3004; special = 2000; arg0 = 70000; arg1 = 2;",
     {"ZDoomTranslated"},
     "type = 3004;"},
};

// Several rows fix how numbers are cut to 16 bits. In row 7 the special 65537 counts as 1 and arg0
// = 70003 as 70003 - 65536 = 4467, while in row 8 the value 40000 turns into 40000 - 65536 =
// -25536. Row 26 shows the contrast: a thing without a special keeps arg0 = 70000 as it is.
TEST(TextMaps, CheckValues) {
    for (const CheckValue& c : kCheckValues) {
        for (const std::string& spelled : c.spaces) {
            // Takes off the game suffix: "ZDoomTranslated/heretic" gives "ZDoomTranslated".
            // Without a slash, find returns npos and substr keeps the whole name.
            const std::string space = spelled.substr(0, spelled.find('/'));
            // Doom and Heretic load their own tables in either game.
            std::vector<std::string> games = {spelled.ends_with("/heretic") ? "heretic" : "doom"};
            // ZDoomTranslated follows the game named on the command line, so it runs with just the
            // one its row asks for. The other two namespaces are run with both games and must give
            // the same keys each time.
            if (space != "ZDoomTranslated")
                games.push_back("heretic");
            for (const std::string& game : games) {
                // The trace names the row, namespace and game, since the assertions below are
                // shared by all combinations and would not say which one failed.
                SCOPED_TRACE("row " + std::to_string(c.row) + " " + space + " " + game);
                const Conversion out =
                    convert_bytes(text_map(space, c.kind, c.keys), {"-translate", game});
                // A failed conversion ends the whole test, rows still to come included. Its blocks
                // would not be worth comparing.
                ASSERT_EQ(out.run.status, 0) << out.run.err;
                // The expected keys stand second and are split anew for each run. A difference
                // prints both sorted lists, which shows the missing or extra key directly.
                EXPECT_EQ(block_keys(out.output, c.kind), split_keys(c.zdoom));
                // Converting the output again changes nothing.
                EXPECT_EQ(convert_bytes(out.output, {"-translate", game}).output, out.output);
            }
        }
    }
}

} // namespace

namespace {

// Finds the lump by name, unlike block_keys, which takes it by position. An empty string comes
// back if there is none. The function is local to this file through the unnamed namespace.
std::string textmap_of(const std::string& wad) {
    for (const ParsedLump& lump : parse_wad(wad).lumps)
        if (lump.name == "TEXTMAP")
            return lump.data;
    return {};
}

// Keys the namespace does not read are left out with one note; keys no namespace reads stay.
TEST(TextMaps, KeysLeftOutAndKept) {
    // The field kept is the exact start of the written line block, so here the order of the keys
    // does count. An empty left_out_note means that the conversion must print nothing.
    struct Case {
        std::string space, block, kept, left_out_note;
    };
    const std::string note = "mapquill: note: MAP01: ";
    // The notes list names in the order of the block, as with user_a before moreids. The third
    // case spells its namespace in lower case and the note still says Heretic, so the name is
    // matched without regard to case. A key such as foo, which no namespace reads, stays without
    // being mentioned.
    for (const Case& c : std::vector<Case>{
             {"ZDoomTranslated",
              "linedef { impact = true; comment = \"x\"; foo = 3; user_a = 1; moreids = \"4\"; "
              "playercross = true; v1 = 0; v2 = 1; sidefront = 0; }",
              "comment = \"x\";\nfoo = 3;\nuser_a = 1;\nmoreids = \"4\";\n",
              note + "1 block has keys that the ZDoom namespace reads and the ZDoomTranslated "
                     "namespace does not; left out: impact, playercross\n"},
             {"Doom",
              "linedef { user_a = 1; moreids = \"4\"; comment = \"x\"; blocking = true; v1 = 0; "
              "v2 = 1; sidefront = 0; }",
              "comment = \"x\";\nblocking = true;\n",
              note + "1 block has keys that the ZDoom namespace reads and the Doom namespace "
                     "does not; left out: user_a, moreids\n"},
             {"heretic", "linedef { passuse = true; v1 = 0; v2 = 1; sidefront = 0; }", "",
              note + "1 block has keys that the ZDoom namespace reads and the Heretic namespace "
                     "does not; left out: passuse\n"},
             {"ZDoomTranslated",
              "linedef { user_b = \"s\"; jumpover = true; v1 = 0; v2 = 1; sidefront = 0; }",
              "user_b = \"s\";\njumpover = true;\n", ""},
         }) {
        SCOPED_TRACE(c.block);
        const std::string text = "namespace = \"" + c.space +
                                 "\";\nvertex { x = 0; y = 0; }\nvertex { x = 1; y = 0; }\n"
                                 "sector { }\nsidedef { sector = 0; }\n" +
                                 c.block + "\n";
        const Conversion out = convert_bytes(
            build_wad({{"MAP01", ""}, {"TEXTMAP", text}, {"ENDMAP", ""}}), {"-translate", "doom"});
        EXPECT_EQ(out.run.status, 0);
        // An exact comparison, so a kept key named by mistake in the note, or a second note for
        // the same block, fails the case.
        EXPECT_EQ(out.run.err, c.left_out_note);
        const std::string textmap = textmap_of(out.output);
        const std::size_t line = textmap.find("linedef //linedef 0 \n{\n");
        ASSERT_NE(line, std::string::npos) << textmap;
        // The header "linedef //linedef 0 \n{\n" has 23 characters, so this compares from the
        // first key on. Where kept is empty the comparison is trivially true, and the note carries
        // the case.
        EXPECT_EQ(textmap.substr(line + 23, c.kept.size()), c.kept) << textmap;
    }
}

// Covers the text maps that are passed through with a note. Each must come out with the same
// number of lumps and the same data, and with status 0, since copying on purpose is no failure.
TEST(TextMaps, MapsThatStayCopied) {
    // This text would be translated on its own, as its special 1 is in the Doom table. The
    // BEHAVIOR lump beside it is therefore the sole reason for the copy in the first case.
    const std::string zdt = "namespace = \"ZDoomTranslated\";\nvertex { x = 0; y = 0; }\n"
                            "vertex { x = 1; y = 0; }\nsector { }\nsidedef { sector = 0; }\n"
                            "linedef { v1 = 0; v2 = 1; sidefront = 0; special = 1; }\n";
    struct Case {
        std::string what;
        std::vector<TestLump> lumps;
        std::string err;
    };
    for (const Case& c : std::vector<Case>{
             {"BEHAVIOR among its lumps",
              {{"MAP01", ""}, {"TEXTMAP", zdt}, {"BEHAVIOR", "ACS"}, {"ENDMAP", ""}},
              "mapquill: note: MAP01: its lumps include BEHAVIOR, so the engine gives its "
              "ZDoomTranslated text no translator of its own; copied as it is\n"},
             {"ZDoom",
              {{"MAP01", ""}, {"TEXTMAP", "namespace = \"zdoom\";\n"}, {"ENDMAP", ""}},
              "mapquill: note: MAP01: already a text map; copied as it is\n"},
             {"Hexen",
              {{"MAP01", ""}, {"TEXTMAP", "namespace = \"Hexen\";\n"}, {"ENDMAP", ""}},
              "mapquill: note: MAP01: already a text map; copied as it is\n"},
             {"no namespace",
              {{"MAP01", ""}, {"TEXTMAP", "vertex { x = 1; }\n"}, {"ENDMAP", ""}},
              "mapquill: note: MAP01: already a text map; copied as it is\n"},
         }) {
        SCOPED_TRACE(c.what);
        const std::string wad = build_wad(c.lumps);
        const Conversion out = convert_bytes(wad, {"-translate", "doom"});
        EXPECT_EQ(out.run.status, 0);
        EXPECT_EQ(out.run.err, c.err);
        // An assertion rather than an expectation, because the loop below indexes the output by
        // the input's lump numbers and must not run past a shorter list.
        ASSERT_EQ(parse_wad(out.output).lumps.size(), c.lumps.size());
        for (std::size_t i = 0; i < c.lumps.size(); ++i)
            EXPECT_EQ(parse_wad(out.output).lumps[i].data, c.lumps[i].data);
    }
}

// What the engine refuses is copied with a warning; what it reads with a script error loads.
TEST(TextMaps, DamagedText) {
    const std::string rest = "vertex { x = 0; y = 0; }\nvertex { x = 1; y = 0; }\n"
                             "sector { }\nsidedef { sector = 0; }\n"
                             "linedef { v1 = 0; v2 = 1; sidefront = 0; }\n";
    struct Case {
        std::string what, text;
        std::string refused; // the warning's text after "MAP01: ", or "" where it loads
        bool at_end = false; // the text after the map's blocks rather than before them
    };
    for (const Case& c : std::vector<Case>{
             {"an unclosed string", "sector { texturefloor = \"F; }\n",
              "TEXTMAP line 2: the string is never closed"},
             {"an unclosed comment in a block", "sector { /* x }\n",
              "TEXTMAP line 2: the comment is never closed"},
             {"an unclosed comment between blocks", "/* the rest\n", "", true},
             {"a block left open", "sector { lightlevel = 1;\n",
              "TEXTMAP line 7: the block is never closed", true},
             {"a block in a block", "sector { lightlevel = 1;\n",
              "TEXTMAP line 3: expected '=' after the key vertex"},
             {"no ';'", "sector { lightlevel = 1 }\n",
              "TEXTMAP line 2: expected ';' after the value of lightlevel"},
             {"two values", "vertex { x = 256 0; }\n",
              "TEXTMAP line 2: expected ';' after the value of x"},
             {"no value", "vertex { y = ; }\n", "TEXTMAP line 2: no value for the key y"},
             {"a '-' in a key", "vertex { user-a = 3; }\n",
              "TEXTMAP line 2: expected '=' after the key user"},
             {"a NUL byte in a block", std::string("sector { \0 }\n", 13),
              "TEXTMAP line 2: unexpected character 0"},
             {"a byte 0xE9 in a block", "sector { \xE9 }\n",
              "TEXTMAP line 2: unexpected character 233"},
             {"NUL and control bytes between blocks", std::string("\0\x01\x1A\t\v\f\r\n", 8), ""},
             {"a wrong-typed value", "sector { lightlevel = 100.0; }\n", ""},
             {"a value out of range", "thing { height = 32768.5; }\n",
              "TEXTMAP line 2: the map has out of range coordinates"},
             {"a cut value in range", "thing { height = 4294967296; }\n", ""},
             {"an unknown top-level assignment", "foo = { 1 };\n", ""},
             {"an unknown top-level block", "foo { a = 1; }\n", "TEXTMAP line 3: expected '='"},
             {"an unknown block followed by = ;", "foo { a = 1; } = ;\n", ""},
         }) {
        SCOPED_TRACE(c.what);
        // The namespace line always comes first, so the damage never hides which namespace the
        // text belongs to.
        const std::string text =
            "namespace = \"Doom\";\n" + (c.at_end ? rest + c.text : c.text + rest);
        const std::vector<TestLump> lumps = {{"MAP01", ""}, {"TEXTMAP", text}, {"ENDMAP", ""}};
        const Conversion out = convert_bytes(build_wad(lumps), {"-translate", "doom"});
        if (c.refused.empty()) {
            EXPECT_EQ(out.run.status, 0) << out.run.err;
            // A map that loads is rewritten, so its text must differ from the input. This tells a
            // real conversion from a copy that also ended with status 0.
            EXPECT_NE(textmap_of(out.output), text);
        } else {
            // Status 2 marks a run that finished with a warning: an output is still written and
            // holds the map's text unchanged.
            EXPECT_EQ(out.run.status, 2);
            EXPECT_EQ(out.run.err,
                      "mapquill: warning: MAP01: " + c.refused + "; the map is copied as it is\n");
            EXPECT_EQ(textmap_of(out.output), text);
        }
    }
    // A map the engine would refuse once parsed.
    for (const std::string& text :
         {std::string("namespace = \"Doom\";\nvertex { x = 0; y = 0; }\n"),
          "namespace = \"Doom\";\n" + rest + "linedef { v1 = 0; v2 = 7; sidefront = 0; }\n",
          "namespace = \"Doom\";\n" + rest + "linedef { v1 = 0; v2 = 1; }\n"}) {
        // These texts parse without error and are refused for what they describe: no lines or
        // sides at all, a line naming vertex 7 where there are two, and a line without a front
        // side.
        const Conversion out = convert_bytes(
            build_wad({{"MAP01", ""}, {"TEXTMAP", text}, {"ENDMAP", ""}}), {"-translate", "doom"});
        EXPECT_EQ(out.run.status, 2);
        EXPECT_EQ(textmap_of(out.output), text);
    }
}

// Compares the error output for maps that convert but lose something the ZDoom namespace cannot
// express. Each noted case has its reason in the numbers of the block, and near misses are
// included that must stay silent.
TEST(TextMaps, Notes) {
    // The sidedef already points to sector 0, so each case has to bring at least one sector along
    // with its line.
    const std::string geometry = "vertex { x = 0; y = 0; }\nvertex { x = 1; y = 0; }\n"
                                 "sidedef { sector = 0; }\n";
    struct Case {
        std::string what, space, blocks, err;
    };
    const std::string note = "mapquill: note: MAP01: ";
    // Special 47 with arg0 = 5 on a line whose own id is 5 is noted as long as no sector has that
    // id. Giving the sector id 5 or the line id 6 removes the note. The id may also come from the
    // moreids list, as with "2 5".
    for (const Case& c : std::vector<Case>{
             {"a shot switch at its own id, no sector with that tag", "ZDoomTranslated",
              "sector { }\nlinedef { v1 = 0; v2 = 1; sidefront = 0; special = 47; arg0 = 5; "
              "id = 5; }\n",
              note + "1 shootable line relies on the dummy-switch rule that the text map's "
                     "namespace turns on and the ZDoom namespace cannot (line 0)\n"},
             {"a sector with that tag", "ZDoomTranslated",
              "sector { id = 5; }\nlinedef { v1 = 0; v2 = 1; sidefront = 0; special = 47; "
              "arg0 = 5; id = 5; }\n",
              ""},
             {"its id in moreids", "ZDoomTranslated",
              "sector { }\nlinedef { v1 = 0; v2 = 1; sidefront = 0; special = 47; arg0 = 5; "
              "moreids = \"2 5\"; }\n",
              note + "1 shootable line relies on the dummy-switch rule that the text map's "
                     "namespace turns on and the ZDoom namespace cannot (line 0)\n"},
             {"not its own id", "Doom",
              "sector { }\nlinedef { v1 = 0; v2 = 1; sidefront = 0; special = 47; arg0 = 5; "
              "id = 6; }\n",
              ""},
             {"a negative Heretic special", "Heretic",
              "sector { special = -3; }\nlinedef { v1 = 0; v2 = 1; sidefront = 0; }\n",
              note + "1 sector kills monsters (0x10000 without 0x8000) in the text map's "
                     "namespace only; no ZDoom key says that (sector 0)\n"},
         }) {
        SCOPED_TRACE(c.what);
        const std::string text = "namespace = \"" + c.space + "\";\n" + geometry + c.blocks;
        const Conversion out = convert_bytes(
            build_wad({{"MAP01", ""}, {"TEXTMAP", text}, {"ENDMAP", ""}}), {"-translate", "doom"});
        EXPECT_EQ(out.run.status, 0);
        // An empty string stands for a silent run, so the near misses fail as soon as a note of
        // any sort appears.
        EXPECT_EQ(out.run.err, c.err);
    }
}

// A text map between two binary maps, with its own lumps, keeps its place and its lumps.
TEST(TextMaps, BetweenBinaryMaps) {
    // The same plain room is used before and after the text map, so a lump taken by the wrong map
    // shows up as a shifted name in the list below.
    std::vector<TestLump> lumps = doom_map("MAP01", square_room(false));
    const std::string text = "namespace = \"ZDoomTranslated\";\nvertex { x = 0; y = 0; }\n"
                             "vertex { x = 1; y = 0; }\nsector { }\nsidedef { sector = 0; }\n"
                             "linedef { v1 = 0; v2 = 1; sidefront = 0; }\n";
    // ZNODES and DIALOGUE lie between the TEXTMAP and the ENDMAP and belong to MAP02. They have to
    // be carried over in place although the text beside them is rewritten.
    for (const TestLump& lump : std::vector<TestLump>{{"MAP02", ""},
                                                      {"TEXTMAP", text},
                                                      {"ZNODES", "nodes"},
                                                      {"DIALOGUE", "d"},
                                                      {"ENDMAP", ""}})
        lumps.push_back(lump);
    for (const TestLump& lump : doom_map("MAP03", square_room(false)))
        lumps.push_back(lump);
    const Conversion out = convert_bytes(build_wad(lumps), {"-translate", "doom"});
    EXPECT_EQ(out.run.status, 0) << out.run.err;
    std::vector<std::string> names;
    for (const ParsedLump& lump : parse_wad(out.output).lumps)
        names.push_back(lump.name);
    // Each binary map shrinks to a marker, a TEXTMAP and an ENDMAP, whereas MAP02 keeps its five
    // lumps. Comparing the full list checks order, number and names together.
    EXPECT_EQ(names,
              (std::vector<std::string>{"MAP01", "TEXTMAP", "ENDMAP", "MAP02", "TEXTMAP", "ZNODES",
                                        "DIALOGUE", "ENDMAP", "MAP03", "TEXTMAP", "ENDMAP"}));
    // Lump 4 is the TEXTMAP of MAP02: three lumps of MAP01 and the MAP02 marker come before it.
    // The compared line, newline included, is 21 characters long.
    EXPECT_EQ(parse_wad(out.output).lumps[4].data.substr(0, 21), "namespace = \"ZDoom\";\n");
    // The text map must be reported like the binary ones, and in its place between them.
    EXPECT_NE(out.run.out.find("MAP02 map found\nMAP03 map found"), std::string::npos)
        << out.run.out;
}

} // namespace

namespace {

// Thing keys of every length up to the numbered ones: none may read past its name, and each is
// kept when no namespace reads it or this one does, left out with a note when only ZDoom does.
TEST(TextMaps, ShortAndNumberedThingKeys) {
    // The field kept decides two checks at once: whether the key is in the output, and whether the
    // run is silent. A key that disappears must have its note.
    struct Case {
        std::string key, space;
        bool kept;
    };
    // skill0 and skill17 lie just outside the numbered skill keys, and skil, skill, class and
    // classX have no number at all. These count as unknown and stay. class3 appears twice because
    // ZDoomTranslated reads it and Doom does not.
    const std::vector<Case> cases = {
        {"a", "ZDoomTranslated", true},      {"ab", "ZDoomTranslated", true},
        {"skil", "ZDoomTranslated", true},   {"skill", "ZDoomTranslated", true},
        {"skill0", "ZDoomTranslated", true}, {"skill17", "ZDoomTranslated", true},
        {"skill16", "Doom", true},           {"class", "ZDoomTranslated", true},
        {"classX", "ZDoomTranslated", true}, {"class3", "ZDoomTranslated", true},
        {"class3", "Doom", false},           {"ab", "Heretic", true},
    };
    // Both games run over the same cases with the same expectations, since the namespace decides
    // which keys are read.
    for (const std::string game : {"doom", "heretic"})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key + " in " + c.space + " under -translate " + game);
            // The three lines form a closed triangle, and the thing comes first with the key under
            // test as its last one. The other keys are the same in each case, so a note can come
            // just from that key.
            const std::string text = "namespace = \"" + c.space +
                                     "\";\nthing { x = 0.0; y = 0.0; type = 1; " + c.key +
                                     " = 1; }\nvertex { x = 0; y = 0; }\nvertex { x = 64; y = 0; "
                                     "}\nvertex { x = 0; y = 64; }\nsector { }\nsidedef { sector "
                                     "= 0; }\nlinedef { v1 = 0; v2 = 1; sidefront = 0; }\n"
                                     "linedef { v1 = 1; v2 = 2; sidefront = 0; }\n"
                                     "linedef { v1 = 2; v2 = 0; sidefront = 0; }\n";
            const Conversion out =
                convert_bytes(build_wad({{"MAP01", ""}, {"TEXTMAP", text}, {"ENDMAP", ""}}),
                              {"-translate", game});
            EXPECT_EQ(out.run.status, 0) << out.run.err;
            const std::string textmap = textmap_of(out.output);
            // Requires the rewritten namespace at the very start. Had the map been copied instead,
            // the key would still be there and the next check could pass for the wrong reason.
            EXPECT_EQ(textmap.find("namespace = \"ZDoom\";"), 0u) << textmap;
            // The newline in front ties the match to a whole key. Without it a search for "a = 1;"
            // would also succeed inside a longer key that ends in the same letter.
            EXPECT_EQ(textmap.find("\n" + c.key + " = 1;\n") != std::string::npos, c.kept)
                << textmap;
            EXPECT_EQ(out.run.err.empty(), c.kept) << out.run.err;
        }
}

} // namespace
