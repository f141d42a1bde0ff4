// The -engine profile: the same writers with the keys that say what the engine makes of a
// binary map.
#include "tests/support/block_case.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <cmath>
#include <cstdio>

namespace {

// Checks what the -engine target writes, first record by record and then on whole maps. The
// helpers below wrap a raw record and the exact text block it must become in a BlockCase, and
// check_blocks compares them through the writer it is given. Whole-map tests follow where one
// record is not enough: translucency depends on the other lines of a map, and marker data on the
// lumps around it. Since blocks are compared as complete text, the order of keys is tested as well
// as their values.
constexpr Target kEngine = Target::Engine;

// Flag bits 0 to 2 together turn on the five skills, so the cases with 0x0007 in their flags share
// this text.
const std::string kSkills =
    "skill1 = true;\nskill2 = true;\nskill3 = true;\nskill4 = true;\nskill5 = true;\n";
// The linedef helpers use vertexes 1 and 2, sidedef 0 and no back side, so their blocks end alike;
// the stored 0xFFFF comes out as -1.
const std::string kLineTail = "sidefront = 0;\nsideback = -1;\nv1 = 1;\nv2 = 2;\n}\n\n";

// Only the flags vary. The lines passed in must hold the keys that follow the type, in the
// writer's order, each with its newline.
BlockCase doom_thing(const std::string& what, int flags, const std::string& lines) {
    return {what,
            kDoom,
            0,
            doom_thing_record(8, 16, 90, 3001, flags),
            "thing //thing 0 \n{\nx = 8.0;\ny = 16.0;\nangle = 90;\ntype = 3001;\n" + lines +
                "}\n\n",
            kEngine};
}

// The 1 is the record's number and returns in the block's header. The lines passed in start with
// the id, before the shared tail.
BlockCase doom_line(const std::string& what, int flags, int special, int tag,
                    const std::string& lines) {
    return {what,
            kDoom,
            1,
            doom_linedef_record(1, 2, flags, special, tag, 0, 0xFFFF),
            "linedef //linedef 1 \n{\n" + lines + kLineTail,
            kEngine};
}

// The activation is part of the flags, so a case must spell out its key too, as even flags 0 give
// playercross.
BlockCase hexen_line(const std::string& what, int flags, int special, const std::vector<int>& args,
                     const std::string& lines) {
    return {what,
            kHexen,
            1,
            hexen_linedef_record(1, 2, flags, special, args, 0, 0xFFFF),
            "linedef //linedef 1 \n{\n" + lines + kLineTail,
            kEngine};
}

// The activation is a number kept from bit 10 up, and 1 there means player use. Most Hexen cases
// pass it so that their blocks end in the same playeruse key.
constexpr int kUse = 1 << 10;

// The lines passed in go between the textures and the light level, which is where the writer puts
// special, id and dropactors.
BlockCase sector(const std::string& what, MapFormat format, int special, int tag,
                 const std::string& lines) {
    return {what,
            format,
            0,
            sector_record(0, 8, "F", "C", 160, special, tag),
            "sector //sector 0 \n{\nheightfloor = 0;\nheightceiling = 8;\n"
            "texturefloor = \"F\";\ntextureceiling = \"C\";\n" +
                lines + "lightlevel = 160;\n}\n\n",
            kEngine};
}

// Every binary Doom-format sector keeps things on its lowering floors, no Hexen one does;
// the special is read back as the same 16 bits.
TEST(EngineProfile, SectorSpecialAndDropActors) {
    // Specials are signed 16-bit values: 0x8009 is 32777, and 32777 - 65536 = -32759, the number
    // expected. The secret type 9 is therefore still there in the low bits. The Hexen cases differ
    // from the Doom ones by having no dropactors key, with or without a tag.
    check_blocks(
        write_sector_record,
        {
            sector("Doom secret, untagged", kDoom, 9, 0,
                   "special = 9;\nid = 0;\ndropactors = true;\n"),
            sector("Doom, tagged", kDoom, 0, 3, "special = 0;\nid = 3;\ndropactors = true;\n"),
            sector("Doom, bit 15 set", kDoom, 0x8009 - 0x10000, 0,
                   "special = -32759;\nid = 0;\ndropactors = true;\n"),
            sector("Doom, -1", kDoom, -1, 0, "special = -1;\nid = 0;\ndropactors = true;\n"),
            sector("Hexen, tagged", kHexen, 0, 3, "special = 0;\nid = 3;\n"),
            sector("Hexen, negative", kHexen, -32768, 0, "special = -32768;\nid = 0;\n"),
        });
}

TEST(EngineProfile, DoomLinesCarryTheirTagAsArg0) {
    // A tag other than 0 is written twice, as id and as arg0, even on a line with no special. Tag
    // 0 still gives an id but no arg0. The flags 0x0205 are 0x0200, 4 and 1, and the pass-use key
    // of the high bit comes last.
    check_blocks(write_linedef_record,
                 {
                     doom_line("tag with special", 0, 11, 7, "id = 7;\nspecial = 11;\narg0 = 7;\n"),
                     doom_line("tag without special", 0, 0, 7, "id = 7;\narg0 = 7;\n"),
                     doom_line("no tag", 1, 11, 0, "id = 0;\nspecial = 11;\nblocking = true;\n"),
                     doom_line("pass use after the shared flags", 0x0205, 0, 0,
                               "id = 0;\nblocking = true;\ntwosided = true;\npassuse = true;\n"),
                 });
}

TEST(EngineProfile, DoomLineBitsAsTheEngineReadsThem) {
    // In 0x3601 the bits are 0x2000, 0x1000, 0x0400, 0x0200 and 1; 0x1000 gives no key, so four
    // keys remain. 0xFFFF includes 0x0800, which cuts the flags down to 0x01FF, and those nine
    // bits give the nine keys expected.
    check_blocks(
        write_linedef_record,
        {
            doom_line("3D middle texture", 0x0400, 0, 0, "id = 0;\nmidtex3d = true;\n"),
            doom_line("MBF21 blocks players", 0x2000, 0, 0, "id = 0;\nblockplayers = true;\n"),
            doom_line("MBF21 blocks land monsters: no key the namespace keeps", 0x1000, 0, 0,
                      "id = 0;\n"),
            doom_line("bits 14 and 15 mean nothing", 0xC000, 0, 0, "id = 0;\n"),
            doom_line("all above 0x0100 in bit order", 0x3601, 0, 0,
                      "id = 0;\nblocking = true;\npassuse = true;\nmidtex3d = true;\n"
                      "blockplayers = true;\n"),
            doom_line("0x0800 ignores every bit above 0x01FF", 0xFFFF, 0, 0,
                      "id = 0;\nblocking = true;\nblockmonsters = true;\n"
                      "twosided = true;\ndontpegtop = true;\ndontpegbottom = true;\n"
                      "secret = true;\nblocksound = true;\ndontdraw = true;\n"
                      "mapped = true;\n"),
        });
}

TEST(EngineProfile, DoomThingModesAsTheEngineReadsThem) {
    // The bits 0x10, 0x20 and 0x40 each take one mode away, so a thing with none of them has all
    // three. The last case has 0x0100 set, which masks the flags: 0x01F7 & 0x1F is 0x17, which
    // leaves the skills and "not in single" and drops the co-op, deathmatch and friend bits.
    check_blocks(write_thing_record,
                 {
                     doom_thing("every mode", 0x0007,
                                kSkills + "single = true;\ncoop = true;\ndm = true;\n"),
                     doom_thing("not in single", 0x0010, "coop = true;\ndm = true;\n"),
                     doom_thing("not in deathmatch", 0x0020, "single = true;\ncoop = true;\n"),
                     doom_thing("not in co-op", 0x0040, "single = true;\ndm = true;\n"),
                     doom_thing("friendly", 0x0088,
                                "ambush = true;\nsingle = true;\ncoop = true;\ndm = true;\n"
                                "friend = true;\n"),
                     doom_thing("bad editor bit keeps only the five low bits", 0x01F7,
                                kSkills + "coop = true;\ndm = true;\n"),
                 });
}

TEST(EngineProfile, HexenThingClassesAndExtensions) {
    // 0x7FF0 sets the eleven bits 4 to 14, and eleven keys come from them. The low four bits are
    // clear, so there is no skill or ambush key.
    check_blocks(
        write_thing_record,
        {{"every extra bit", kHexen, 0, hexen_thing_record(3, 0, 0, 0, 0, 1, 0x7FF0, 0, {}),
          "thing //thing 0 \n{\nid = 3;\nx = 0.0;\ny = 0.0;\nheight = 0.0;\nangle = 0;\n"
          "type = 1;\ndormant = true;\nclass1 = true;\nclass2 = true;\nclass3 = true;\n"
          "single = true;\ncoop = true;\ndm = true;\ntranslucent = true;\n"
          "invisible = true;\nfriend = true;\nstanding = true;\nspecial = 0;\n}\n\n",
          kEngine}});
}

TEST(EngineProfile, HexenActivationsWriteNoKeyTwice) {
    // Activation 3 gives two keys, impact and missilecross, and 6 gives playeruse with passuse,
    // each once. The last case shows that arguments of 0 are left out: of 0, 7, 0, 0, 3 only arg1
    // and arg4 are written.
    check_blocks(write_linedef_record,
                 {
                     hexen_line("flags 0", 0, 0, {}, "playercross = true;\n"),
                     hexen_line("impact", 3 << 10, 0, {}, "impact = true;\nmissilecross = true;\n"),
                     hexen_line("use through", (6 << 10) | 1, 0, {},
                                "blocking = true;\nplayeruse = true;\npassuse = true;\n"),
                     hexen_line("any other special as before", kUse, 200, {0, 7, 0, 0, 3},
                                "special = 200;\narg1 = 7;\narg4 = 3;\nplayeruse = true;\n"),
                 });
}

TEST(EngineProfile, HexenLineIdsMoveToId) {
    // The activation key is written last, behind the flags that come from arguments, so it is
    // appended to each expected text.
    const std::string use = "playeruse = true;\n";
    // For 121 the id has a low and a high byte: 7 + 256 * 1 = 263, and the three bits of 0x31
    // become three flag keys. The special itself is not written, though its arguments are. Special
    // 160 depends on bit 8 of arg1: with it arg4 is the id, without it arg4 extends arg0, 1 + 256
    // * 3 = 769. Whether the argument that held the id is kept differs too: 156, 190, 208 and 222
    // keep it, while 1, 5, 181 and 215 lose it.
    check_blocks(
        write_linedef_record,
        {
            hexen_line("121: no special; id, the arguments as stored, and flags", kUse, 121,
                       {7, 0x31, 9, 0, 1},
                       "id = 263;\narg0 = 7;\narg1 = 49;\narg2 = 9;\narg4 = 1;\n"
                       "zoneboundary = true;\nwrapmidtex = true;\nmidtex3d = true;\n" +
                           use),
            hexen_line("0: no special, the arguments as stored", kUse, 0, {0, 4, 0, 0, 2},
                       "arg1 = 4;\narg4 = 2;\n" + use),
            hexen_line("156: id from arg1, arguments kept", kUse, 156, {1, 9, 3},
                       "special = 156;\nid = 9;\narg0 = 1;\narg1 = 9;\narg2 = 3;\n" + use),
            hexen_line("190 with arg1 3: id from arg0, arguments kept", kUse, 190, {6, 3},
                       "special = 190;\nid = 6;\narg0 = 6;\narg1 = 3;\n" + use),
            hexen_line("190 otherwise: no id", kUse, 190, {6, 2},
                       "special = 190;\narg0 = 6;\narg1 = 2;\n" + use),
            hexen_line("208: arguments kept, arg3 becomes flags", kUse, 208, {5, 128, 1, 0xC2, 0},
                       "special = 208;\nid = 5;\narg0 = 5;\narg1 = 128;\narg2 = 1;\n"
                       "jumpover = true;\ncheckswitchrange = true;\nfirstsideonly = true;\n" +
                           use),
            hexen_line("1: id from arg3", kUse, 1, {1, 2, 3, 4},
                       "special = 1;\nid = 4;\narg0 = 1;\narg1 = 2;\narg2 = 3;\n" + use),
            hexen_line("5: id from arg4", kUse, 5, {1, 0, 3, 4, 9},
                       "special = 5;\nid = 9;\narg0 = 1;\narg2 = 3;\narg3 = 4;\n" + use),
            hexen_line("181: id from arg2", kUse, 181, {3, 4, 9},
                       "special = 181;\nid = 9;\narg0 = 3;\narg1 = 4;\n" + use),
            hexen_line("215: id from arg0", kUse, 215, {7, 9, 4},
                       "special = 215;\nid = 7;\narg1 = 9;\narg2 = 4;\n" + use),
            hexen_line("222: id from arg0, kept", kUse, 222, {1, 2, 3},
                       "special = 222;\nid = 1;\narg0 = 1;\narg1 = 2;\narg2 = 3;\n" + use),
            hexen_line("160 with bit 8: id from arg4", kUse, 160, {1, 8, 0, 0, 5},
                       "special = 160;\nid = 5;\narg0 = 1;\narg1 = 8;\n" + use),
            hexen_line("160 otherwise: arg4 is the high byte of arg0", kUse, 160, {1, 0, 2, 0, 3},
                       "special = 160;\narg0 = 769;\narg2 = 2;\n" + use),
        });
}

// A map's lines read twice: translucency specials reach every line carrying the id they name,
// before or after them in the map.
std::vector<std::string> linedef_blocks(const std::string& textmap) {
    std::vector<std::string> blocks;
    // A block is cut before its closing brace, and the search goes on from there, so the blocks
    // come in map order and blocks[i] is linedef i.
    for (std::size_t at = textmap.find("linedef //"); at != std::string::npos;) {
        std::size_t end = textmap.find("}\n\n", at);
        blocks.push_back(textmap.substr(at, end - at));
        at = textmap.find("linedef //", end);
    }
    return blocks;
}

std::string textmap_of(const MapData& map, bool hexen, const std::vector<std::string>& args) {
    const std::vector<TestLump> lumps =
        hexen ? hexen_map("MAP01", map, "b") : doom_map("MAP01", map);
    Conversion c = convert_bytes(build_wad(lumps), args);
    // A failed conversion is reported with its error text here, before lump 1 is asked for, so the
    // cause is in the log even if the lump is missing and at() throws.
    EXPECT_EQ(c.run.status, 0) << c.run.err;
    return parse_wad(c.output).lumps.at(1).data;
}

struct TranslucencyCase {
    std::string what;
    bool hexen;
    std::vector<std::string> lines;  // records
    std::vector<std::string> alphas; // per line: the alpha and renderstyle lines, or ""
};

TEST(EngineProfile, TranslucencyReachesEveryLineWithTheId) {
    // The alphas are amounts over 255 with four decimals: 168 / 255 = 0.6588, 50 / 255 = 0.1961
    // and 64 / 255 = 0.2510.
    const std::string translucent = "alpha = 0.6588;\nrenderstyle = \"translucent\";\n";
    const auto doom = [](int special, int tag) {
        return doom_linedef_record(0, 1, 0, special, tag, 0, 0xFFFF);
    };
    // The activation is the same on each line, so what differs between the blocks comes from the
    // special and its arguments.
    const auto hexen = [](int special, const std::vector<int>& args) {
        return hexen_linedef_record(0, 1, kUse, special, args, 0, 0xFFFF);
    };
    // In the Hexen case 121, 215 and 160 each set id 4, and the 208 with amount 64 names it. The
    // lines with 121 and 215 take its alpha, the one with 160 does not. The second 208 names id 0,
    // which reaches no line, not even itself.
    const std::vector<TranslucencyCase> cases = {
        {"260 names the lines tagged 5, before and after it",
         false,
         {doom(0, 5), doom(260, 5), doom(1, 6), doom(11, 5)},
         {translucent, translucent, "", translucent}},
        {"tag 0 and -1 name no other line",
         false,
         {doom(0, 0), doom(260, 0), doom(0, -1), doom(260, -1)},
         {"", "", "", ""}},
        {"the last amount wins; one additive special makes the id additive",
         false,
         {doom(0, 7), doom(287, 7), doom(412, 7)},
         {"alpha = 0.1961;\nrenderstyle = \"add\";\n", "alpha = 0.1961;\nrenderstyle = \"add\";\n",
          "alpha = 0.1961;\nrenderstyle = \"add\";\n"}},
        {"Hexen 208 names ids set by other specials, not by 160",
         true,
         {hexen(121, {4}), hexen(208, {4, 64}), hexen(160, {1, 8, 0, 0, 4}), hexen(215, {4}),
          hexen(208, {0, 200})},
         {"alpha = 0.2510;\nrenderstyle = \"translucent\";\n",
          "alpha = 0.2510;\nrenderstyle = \"translucent\";\n", "",
          "alpha = 0.2510;\nrenderstyle = \"translucent\";\n", ""}},
    };
    for (const TranslucencyCase& c : cases) {
        SCOPED_TRACE(c.what);
        MapData map = square_room(c.hexen);
        // The room's own walls are removed, so the lines of the case are numbers 0 and up and
        // match the blocks index by index.
        map.linedefs.clear();
        for (const std::string& line : c.lines)
            map.linedefs += line;
        const std::vector<std::string> engine =
            linedef_blocks(textmap_of(map, c.hexen, {"-engine"}));
        const std::vector<std::string> plain = linedef_blocks(textmap_of(map, c.hexen, {}));
        ASSERT_EQ(engine.size(), c.lines.size());
        for (std::size_t i = 0; i < engine.size(); ++i) {
            SCOPED_TRACE(i);
            // The text from the alpha key to the end of the renderstyle line is taken whole, so a
            // key between the two would also fail the comparison. Without an alpha the result is
            // an empty string, which is how the cases write "none".
            const std::size_t at = engine[i].find("alpha = ");
            const std::size_t end = engine[i].find('\n', engine[i].find("renderstyle"));
            const std::string found =
                at == std::string::npos ? "" : engine[i].substr(at, end + 1 - at);
            EXPECT_EQ(found, c.alphas[i]) << engine[i];
            // The default text is as it always was: only a Hexen 208 line has alpha, its own.
            const bool own = c.hexen && engine[i].find("special = 208;") != std::string::npos;
            EXPECT_EQ(plain[i].find("alpha = ") != std::string::npos, own) << plain[i];
        }
    }
}

// The engine holds amount / 255; four decimals give every amount back, under both targets, for
// Doom lines a translucency special names and for Hexen ones alike.
TEST(EngineProfile, AlphaOfEveryAmount) {
    for (Target target : {Target::Engine, Target::Translated}) {
        for (MapFormat format : {kDoom, kHexen}) {
            if (format == kHexen && target == Target::Translated)
                continue; // Hexen-format maps are never translated
            for (int amount = 0; amount < 256; ++amount) {
                SCOPED_TRACE(amount);
                MapContext map;
                map.format = format;
                map.target = target;
                // The table of ids is filled by hand, so a single record can be written without
                // the pass over the map's lines that would collect it.
                map.translucent_ids[5] = {static_cast<uint8_t>(amount), false};
                // Both records end up with id 5, the Doom one by its tag and the Hexen one by the
                // first argument of 121, so both find the entry set above.
                const std::string record =
                    format == kDoom ? doom_linedef_record(1, 2, 0, 0, 5, 0, 0xFFFF)
                                    : hexen_linedef_record(1, 2, kUse, 121, {5}, 0, 0xFFFF);
                TextWriter w;
                write_linedef_record(w, map, 1,
                                     reinterpret_cast<const unsigned char*>(record.data()));
                const std::string text(text_of(w));
                const std::size_t at = text.find("alpha = ");
                ASSERT_NE(at, std::string::npos) << text;
                // The 8 is the length of "alpha = "; the value runs from there up to the
                // semicolon.
                const std::string value = text.substr(at + 8, text.find(';', at) - at - 8);
                char expected[16];
                std::snprintf(expected, sizeof expected, "%.4f", amount / 255.0);
                EXPECT_EQ(value, expected);
                // Four decimals are off by at most 0.00005, which times 255 is about 0.013, far
                // below the 0.5 at which rounding would give another amount. For 168 the text
                // 0.6588 gives 167.994 and rounds back to 168.
                EXPECT_EQ(std::lround(std::stod(value) * 255), amount);
            }
        }
    }
}

// The engine reads a marker's own data, so -engine keeps it where the default leaves it out.
TEST(EngineProfile, MarkerDataIsKept) {
    struct MarkerCase {
        std::string marker;
        std::vector<std::string> names;
    };
    for (const MarkerCase& c : std::vector<MarkerCase>{
             {"MAP01", {"MAP01", "TEXTMAP", "ENDMAP"}},
             {"E1M10", {"E1M10", "TEXTMAP", "ENDMAP"}},
         }) {
        SCOPED_TRACE(c.marker);
        std::vector<TestLump> lumps = doom_map(c.marker, square_room(false));
        // The section name is what makes this a FraggleScript map. It says nothing of drowning, so
        // the note below is due as well as the copy of the data.
        lumps[0].data = "[scripts] legacy";
        Conversion engine = convert_bytes(build_wad(lumps), {"-engine"});
        // A marker's own [scripts] make a FraggleScript map, which turns drowning off.
        EXPECT_EQ(engine.run.status, 0) << engine.run.err;
        EXPECT_EQ(engine.run.err, "mapquill: note: " + c.marker +
                                      ": its FraggleScript turns drowning off in the binary map "
                                      "only; text maps keep it on\n");
        ParsedWad out = parse_wad(engine.output);
        // The checks below index the lump list, so a malformed wad or a different number of lumps
        // has to stop the test first.
        ASSERT_TRUE(out.well_formed);
        ASSERT_EQ(out.lumps.size(), c.names.size());
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(out.lumps[i].name, c.names[i]);
            if (c.names[i] == c.marker) {
                EXPECT_EQ(out.lumps[i].data, "[scripts] legacy");
            }
        }

        Conversion plain = convert_bytes(build_wad(lumps));
        const ParsedWad plain_out = parse_wad(plain.output);
        ASSERT_GE(plain_out.lumps.size(), 3u);
        // Counted from the end, because the default may copy the original marker in front of the
        // converted map. The last three lumps are marker, TEXTMAP and ENDMAP, so this is the
        // converted map's marker, and it must be empty.
        EXPECT_EQ(plain_out.lumps[plain_out.lumps.size() - 3].size, 0);
    }
}

} // namespace
