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
    const std::string line = kind == "linedef" ? keys + " v1 = 0; v2 = 1; sidefront = 0;"
                                               : "v1 = 0; v2 = 1; sidefront = 0;";
    std::string text = "namespace = \"" + space + "\";\n";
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
    const std::string textmap = parse_wad(wad).lumps.at(1).data;
    const std::size_t at = textmap.find(kind + " //");
    std::vector<std::string> keys;
    if (at == std::string::npos)
        return {"no block"};
    const std::size_t end = textmap.find("}", at);
    for (std::size_t line = textmap.find("{\n", at) + 2; line < end;
         line = textmap.find('\n', line) + 1) {
        const std::string key = textmap.substr(line, textmap.find('\n', line) - line);
        const std::string name = key.substr(0, key.find(' '));
        if (name == "v1" || name == "v2" || name == "sidefront" || key.ends_with("= false;") ||
            key.ends_with(" = 0;"))
            continue;
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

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

struct CheckValue {
    int row;
    std::string kind, keys;
    std::vector<std::string> spaces; // "ZDoomTranslated/heretic" for the Heretic game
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

TEST(TextMaps, CheckValues) {
    for (const CheckValue& c : kCheckValues) {
        for (const std::string& spelled : c.spaces) {
            const std::string space = spelled.substr(0, spelled.find('/'));
            // Doom and Heretic load their own tables in either game.
            std::vector<std::string> games = {spelled.ends_with("/heretic") ? "heretic" : "doom"};
            if (space != "ZDoomTranslated")
                games.push_back("heretic");
            for (const std::string& game : games) {
                SCOPED_TRACE("row " + std::to_string(c.row) + " " + space + " " + game);
                const Conversion out =
                    convert_bytes(text_map(space, c.kind, c.keys), {"-translate", game});
                ASSERT_EQ(out.run.status, 0) << out.run.err;
                EXPECT_EQ(block_keys(out.output, c.kind), split_keys(c.zdoom));
                // Converting the output again changes nothing.
                EXPECT_EQ(convert_bytes(out.output, {"-translate", game}).output, out.output);
            }
        }
    }
}

} // namespace
