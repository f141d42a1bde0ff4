// The -engine profile: the same writers with the keys that say what the engine makes of a
// binary map.
#include "tests/support/wad_builder.hpp"
#include "tests/udmf/block_case.hpp"

namespace {

constexpr Profile kEngine = Profile::Engine;

// Expected when the three low thing flags are all set (0x0007); a thing with none of them set gets
// no skill line.
const std::string kSkills =
    "skill1 = true;\nskill2 = true;\nskill3 = true;\nskill4 = true;\nskill5 = true;\n";
// Matches the records built below: front side 0, back side 0xFFFF written as -1, vertices 1 and 2.
const std::string kLineTail = "sidefront = 0;\nsideback = -1;\nv1 = 1;\nv2 = 2;\n}\n\n";

// Varies only the flags; position, angle and type are fixed, so `lines` holds just the keys that
// the flags produce, in the order they are written.
BlockCase doom_thing(const std::string& what, int flags, const std::string& lines) {
    return {what,
            kDoom,
            0,
            doom_thing_record(8, 16, 90, 3001, flags),
            "thing //thing 0 \n{\nx = 8.0;\ny = 16.0;\nangle = 90;\ntype = 3001;\n" + lines +
                "}\n\n",
            kEngine};
}

// The tag is the Doom record's own field, and `lines` covers all that comes before the sides: id,
// special, arg0 and flag keys.
BlockCase doom_line(const std::string& what, int flags, int special, int tag,
                    const std::string& lines) {
    return {what,
            kDoom,
            1,
            doom_linedef_record(1, 2, flags, special, tag, 0, 0xFFFF),
            "linedef //linedef 1 \n{\n" + lines + kLineTail,
            kEngine};
}

// Takes up to five arguments in place of a tag, so an id can appear in `lines` only when the
// writer derives it from them.
BlockCase hexen_line(const std::string& what, int flags, int special, const std::vector<int>& args,
                     const std::string& lines) {
    return {what,
            kHexen,
            1,
            hexen_linedef_record(1, 2, flags, special, args, 0, 0xFFFF),
            "linedef //linedef 1 \n{\n" + lines + kLineTail,
            kEngine};
}

// Activation value 1 in the bits from 10 up, which adds playeruse and none of the low flag keys.
constexpr int kUse = 1 << 10;

TEST(EngineProfile, DoomSectorSpecialUnderTheSpecialKey) {
    const std::string head = "sector //sector 0 \n{\nheightfloor = 0;\nheightceiling = 8;\n"
                             "texturefloor = \"F\";\ntextureceiling = \"C\";\n";
    // A special of -1 is written as 0, not as a negative number. The tag decides dropactors: tag 3
    // adds the key, tag 0 leaves it out, while id is written for both.
    check_blocks(
        write_sector_block,
        {{"secret", kDoom, 0, sector_record(0, 8, "F", "C", 160, 9, 0),
          head + "special = 9;\nid = 0;\nlightlevel = 160;\n}\n\n", kEngine},
         {"negative special", kDoom, 0, sector_record(0, 8, "F", "C", 160, -1, 3),
          head + "special = 0;\nid = 3;\ndropactors = true;\nlightlevel = 160;\n}\n\n", kEngine}});
}

// The tag is written twice, as id and as arg0, even when the special is 0. Tag 0 still gives an id
// line but no arg0. In the last case 0x0205 is 0x0200 + 4 + 1, giving passuse after blocking and
// twosided.
TEST(EngineProfile, DoomLinesCarryTheirTagAsArg0) {
    check_blocks(write_linedef_block,
                 {
                     doom_line("tag with special", 0, 11, 7, "id = 7;\nspecial = 11;\narg0 = 7;\n"),
                     doom_line("tag without special", 0, 0, 7, "id = 7;\narg0 = 7;\n"),
                     doom_line("no tag", 1, 11, 0, "id = 0;\nspecial = 11;\nblocking = true;\n"),
                     doom_line("pass use after the shared flags", 0x0205, 0, 0,
                               "id = 0;\nblocking = true;\ntwosided = true;\npassuse = true;\n"),
                 });
}

// Bits 0x10, 0x20 and 0x40 take a mode away, so a thing with none of them gets single, dm and
// coop. Bit 0x100 makes the writer ignore the bits above the low five: 0x01F7 is cut to 0x17,
// which leaves the skills and "not in single". The 0x20, 0x40 and 0x80 bits are dropped, so dm and
// coop stay and friend is absent.
TEST(EngineProfile, DoomThingModesAsTheEngineReadsThem) {
    check_blocks(write_thing_block,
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

// 0x7FF0 sets bits 4 to 14, eleven bits for the eleven keys from dormant to standing. The low four
// bits are clear, so no skill or ambush key appears, and special is written although it is 0.
TEST(EngineProfile, HexenThingClassesAndExtensions) {
    check_blocks(
        write_thing_block,
        {{"every extra bit", kHexen, 0, hexen_thing_record(3, 0, 0, 0, 0, 1, 0x7FF0, 0, {}),
          "thing //thing 0 \n{\nid = 3;\nx = 0.0;\ny = 0.0;\nheight = 0.0;\nangle = 0;\n"
          "type = 1;\ndormant = true;\nclass1 = true;\nclass2 = true;\nclass3 = true;\n"
          "single = true;\ncoop = true;\ndm = true;\ntranslucent = true;\n"
          "invisible = true;\nfriend = true;\nstanding = true;\nspecial = 0;\n}\n\n",
          kEngine}});
}

// Activation 0 gives a single playercross even when the whole flag word is 0. Activations 3 and 6
// each expand to two keys, and with activation 6 the blocking key comes only from bit 0, so it
// appears once.
TEST(EngineProfile, HexenActivationsWriteNoKeyTwice) {
    check_blocks(write_linedef_block,
                 {
                     hexen_line("flags 0", 0, 0, {}, "playercross = true;\n"),
                     hexen_line("impact", 3 << 10, 0, {}, "impact = true;\nmissilecross = true;\n"),
                     hexen_line("use through", (6 << 10) | 1, 0, {},
                                "blocking = true;\nplayeruse = true;\npassuse = true;\n"),
                     hexen_line("any other special as before", kUse, 200, {0, 7, 0, 0, 3},
                                "special = 200;\narg1 = 7;\narg4 = 3;\nplayeruse = true;\n"),
                 });
}

// The argument that holds a line's id depends on the special. Once moved to id it is usually no
// longer written as an argument, but 208 and 222 keep arg0 as well.
TEST(EngineProfile, HexenLineIdsMoveToId) {
    const std::string use = "playeruse = true;\n";
    // In 121 the id is arg0 plus 256 times arg4, 7 + 256 = 263, and arg1 0x31 splits into 0x01,
    // 0x10 and 0x20, one key each; the special itself is dropped. In 208, arg3 0xC2 is 0x02 + 0x40
    // + 0x80 and becomes three keys instead of an argument. For 160, bit 8 in arg1 makes arg4 the
    // id; without it arg0 becomes 1 + 3 * 256 = 769 and no id is written.
    check_blocks(
        write_linedef_block,
        {
            hexen_line("121: id and flags only", kUse, 121, {7, 0x31, 9, 9, 1},
                       "id = 263;\nzoneboundary = true;\nwrapmidtex = true;\nmidtex3d = true;\n" +
                           use),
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

} // namespace
