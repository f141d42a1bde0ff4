// The Strife game under -translate strife and -engine -game strife, and Heretic's line flags
// under -engine: the facts' check values, every row of Strife's line table, thing words and
// line flags, LASERB01, the notes and the hint.
#include "targets/doom_translation.hpp"
#include "tests/support/block_case.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <fstream>
#include <map>
#include <sstream>

namespace {

// Checks how maps come out when the game is Strife, at three depths. Small builders pair one raw
// linedef, thing or sector record with its expected text block, and check_blocks takes those pairs
// together with a record writer. The line table is compared type by type with what
// translate_doom_line returns. Rules that span several records, such as teleport destinations and
// shared sidedefs, go through whole WADs run by convert_bytes, after which the tests search the
// TEXTMAP or compare the error output. The tests share constants and builders but no changing
// state, so they need no order among themselves.
constexpr Target kEngine = Target::Engine, kTranslated = Target::Translated;

// The caller passes just the middle of the block, from id to the last flag or activation key, in
// the order the writer emits them. The header and the side and vertex keys are the same for each
// case and are added here.
BlockCase strife_line(const std::string& what, Target target, int flags, int special, int tag,
                      const std::string& lines, Game game = Game::Strife) {
    // The third value, 1, is the block's number and has to agree with "linedef 1" in the expected
    // header. The back side 0xFFFF means no sidedef and is expected as sideback = -1.
    return {what,
            kDoom,
            1,
            doom_linedef_record(1, 2, flags, special, tag, 0, 0xFFFF),
            "linedef //linedef 1 \n{\n" + lines +
                "sidefront = 0;\nsideback = -1;\nv1 = 1;\nv2 = 2;\n}\n\n",
            target,
            game};
}

// Position, angle and type are fixed at the top of the expected block, so keys must start with the
// skill keys and end with the game modes. The type goes both into the record and into the text, so
// the two cannot drift apart.
BlockCase strife_thing(const std::string& what, Target target, int type, int flags,
                       const std::string& keys) {
    return {what,
            kDoom,
            0,
            doom_thing_record(8, 16, 90, type, flags),
            "thing //thing 0 \n{\nx = 8.0;\ny = 16.0;\nangle = 90;\ntype = " +
                std::to_string(type) + ";\n" + keys + "}\n\n",
            target,
            Game::Strife};
}

// The special's key stands between the ceiling texture and id, which is why it is passed as a
// whole line. dropactors = true is expected in these blocks whatever the raw special holds.
BlockCase strife_sector(const std::string& what, Target target, int raw, const std::string& key) {
    return {what,
            kDoom,
            0,
            sector_record(0, 8, "F", "C", 160, raw, 0),
            "sector //sector 0 \n{\nheightfloor = 0;\nheightceiling = 8;\ntexturefloor = \"F\";\n"
            "textureceiling = \"C\";\n" +
                key + "id = 0;\ndropactors = true;\nlightlevel = 160;\n}\n\n",
            target,
            Game::Strife};
}

// Thing bit 0x0001 stands for skills 1 and 2, 0x0002 for skill 3 and 0x0004 for skills 4 and 5, so
// this full list belongs to words with all of 0x0007 set.
const std::string kSkills =
    "skill1 = true;\nskill2 = true;\nskill3 = true;\nskill4 = true;\nskill5 = true;\n";
// The modes of a thing without bit 0x0010. That bit takes away single and leaves coop and dm, so
// cases that set it spell out their two modes instead.
const std::string kModes = "single = true;\ncoop = true;\ndm = true;\n";

// The facts' check values 1-6 and 8-14, 16-19, under -translate strife; rows 7, 15 and 20 need a
// whole map (below).
TEST(Strife, CheckValues) {
    // The words are sums of single bits: 0x000A is 0x0008 (standing) plus 0x0002 (skill 3), and
    // 0x0302 is 0x0200 (invisible) plus 0x0100 (translucent) plus 0x0002. In 0x0092 the bit 0x0080
    // adds no key, while 0x0010 removes single.
    check_blocks(
        write_thing_record,
        {
            strife_thing("1: stands still", kTranslated, 3002, 0x000A,
                         "skill3 = true;\nstanding = true;\n" + kModes),
            strife_thing("2: ambush from 0x0020, still in deathmatch", kTranslated, 3002, 0x0022,
                         "skill3 = true;\nambush = true;\n" + kModes),
            strife_thing("3: an ally, still in coop", kTranslated, 3002, 0x0042,
                         "skill3 = true;\nstrifeally = true;\n" + kModes),
            strife_thing("4: shadows, no bad-editor rule", kTranslated, 3002, 0x0302,
                         "skill3 = true;\ntranslucent = true;\ninvisible = true;\n" + kModes),
            strife_thing("5: not single, 0x0080 ignored", kTranslated, 3002, 0x0092,
                         "skill3 = true;\ncoop = true;\ndm = true;\n"),
            strife_thing("6: every bit", kTranslated, 3002, 0xFFFF,
                         kSkills +
                             "standing = true;\nambush = true;\nstrifeally = true;\n"
                             "translucent = true;\ninvisible = true;\ncoop = true;\ndm = true;\n"),
        });
    // An argument of 0 is not written, so type 1 with tag 0 shows arg1 and arg2 but no arg0. Type
    // 11 passes its own number and the tag on: special 84 with arg1 = 11 and arg2 = 7. The flag
    // words split the same way as thing words: 0x1C00 is 0x1000 (translucent), 0x0800
    // (transparent) and 0x0400 (blockfloaters).
    check_blocks(
        write_linedef_record,
        {
            strife_line("8: railing, transparent", kTranslated, 0x0A01, 0, 0,
                        "id = 0;\nblocking = true;\njumpover = true;\ntransparent = true;\n"),
            strife_line("9: both translucency bits", kTranslated, 0x1C00, 0, 0,
                        "id = 0;\nblockfloaters = true;\ntransparent = true;\n"
                        "translucent = true;\n"),
            strife_line("10: type 11 runs a script", kTranslated, 0, 11, 7,
                        "id = 7;\nspecial = 84;\narg1 = 11;\narg2 = 7;\nrepeatspecial = true;\n"
                        "playeruse = true;\n"),
            strife_line("11: a secret railing door, plain use, no monsters", kTranslated, 0x0220, 1,
                        0,
                        "id = 0;\nspecial = 12;\narg1 = 16;\narg2 = 150;\nsecret = true;\n"
                        "jumpover = true;\nrepeatspecial = true;\nplayeruse = true;\n"),
            strife_line("12: glass", kTranslated, 0, 182, 0,
                        "id = 0;\nspecial = 49;\nimpact = true;\nmissilecross = true;\n"
                        "monsteractivate = true;\n"),
            strife_line("13: Boom's generalized types do not translate", kTranslated, 0x0001, 24576,
                        5, "id = 5;\nblocking = true;\n"),
            strife_line("14: no TranslucentLine", kTranslated, 0, 260, 3, "id = 3;\n"),
        });
    // Where the low five bits hold 4, 5 or 18, the result has 100 added to them, and the bits
    // above move up by three. For 0x0FF2 the low part 18 gives 118, the rest 0x0FE0 is 4064 and
    // becomes 32512, and the sum is 32630. A low part of 1 stays 1. Under -engine the raw 0x8001
    // is written as a signed 16-bit number, 32769 - 65536 = -32767.
    check_blocks(
        write_sector_record,
        {
            strife_sector("16", kTranslated, 0x0004, "special = 104;\n"),
            strife_sector("17: 0x1000 dropped", kTranslated, 0x1005, "special = 105;\n"),
            strife_sector("18: every high bit", kTranslated, 0x0FF2, "special = 32630;\n"),
            strife_sector("19: bit 15, noted elsewhere", kTranslated, 0x8001, "special = 1;\n"),
            // -engine writes the raw value, which the engine translates alike.
            strife_sector("19 under -engine", kEngine, 0x8001, "special = -32767;\n"),
        });
}

// Under -engine the thing and line-flag rows are the same keys; the special stays raw.
TEST(Strife, EngineCounterparts) {
    // Repeats the flag words of rows 1 to 5 with the other target. The expected keys are the same
    // strings, since a thing's option bits do not depend on whether specials get translated.
    std::vector<BlockCase> things;
    for (const auto& [flags, keys] : std::vector<std::pair<int, std::string>>{
             {0x000A, "skill3 = true;\nstanding = true;\n" + kModes},
             {0x0022, "skill3 = true;\nambush = true;\n" + kModes},
             {0x0042, "skill3 = true;\nstrifeally = true;\n" + kModes},
             {0x0302, "skill3 = true;\ntranslucent = true;\ninvisible = true;\n" + kModes},
             {0x0092, "skill3 = true;\ncoop = true;\ndm = true;\n"},
         })
        things.push_back(
            strife_thing("flags " + std::to_string(flags), kEngine, 3002, flags, keys));
    check_blocks(write_thing_record, things);
    // Here the type and tag go out untouched: type 260 with tag 3 becomes special = 260 and arg0 =
    // 3, with no activation keys such as playeruse. Bit 0x0200 must still read as jumpover,
    // although other games take it as passuse.
    check_blocks(
        write_linedef_record,
        {
            strife_line("8", kEngine, 0x0A01, 0, 0,
                        "id = 0;\nblocking = true;\njumpover = true;\ntransparent = true;\n"),
            strife_line("9", kEngine, 0x1C00, 0, 0,
                        "id = 0;\nblockfloaters = true;\ntransparent = true;\n"
                        "translucent = true;\n"),
            strife_line("11: no passuse", kEngine, 0x0220, 1, 0,
                        "id = 0;\nspecial = 1;\nsecret = true;\njumpover = true;\n"),
            strife_line("14: the raw type, no alpha", kEngine, 0, 260, 3,
                        "id = 3;\nspecial = 260;\narg0 = 3;\n"),
            strife_line("0x2000 means nothing", kEngine, 0x2000, 0, 0, "id = 0;\n"),
        });
}

// Every option bit alone and the facts' pairs, under both targets.
TEST(Strife, ThingWords) {
    // A word without any of the bits 0x0007 yields no skill key at all, so most single-bit rows
    // hold one key and the modes. 0x0080 and 0xFC00 show that the remaining bits are dropped
    // silently. Combined words fix the order of the keys: standing, ambush, strifeally,
    // translucent, invisible.
    const std::vector<std::pair<int, std::string>> words = {
        {0x0001, "skill1 = true;\nskill2 = true;\n" + kModes},
        {0x0002, "skill3 = true;\n" + kModes},
        {0x0004, "skill4 = true;\nskill5 = true;\n" + kModes},
        {0x0008, "standing = true;\n" + kModes},
        {0x0010, "coop = true;\ndm = true;\n"},
        {0x0020, "ambush = true;\n" + kModes},
        {0x0040, "strifeally = true;\n" + kModes},
        {0x0080, kModes},
        {0x0100, "translucent = true;\n" + kModes},
        {0x0200, "invisible = true;\n" + kModes},
        {0x0028, "standing = true;\nambush = true;\n" + kModes},
        {0x0300, "translucent = true;\ninvisible = true;\n" + kModes},
        {0xFC00, kModes},
        {0xFFFF, kSkills +
                     "standing = true;\nambush = true;\nstrifeally = true;\ntranslucent = true;\n"
                     "invisible = true;\ncoop = true;\ndm = true;\n"},
    };
    std::vector<BlockCase> cases;
    // Both targets run over the same table of 14 words, which makes 28 cases. A difference between
    // the targets in reading thing bits therefore shows up as a failure under one of them.
    for (Target target : {kEngine, kTranslated})
        for (const auto& [flags, keys] : words)
            cases.push_back(
                strife_thing("flags " + std::to_string(flags), target, 3001, flags, keys));
    check_blocks(write_thing_record, cases);
}

// Sets one bit at a time on a line without a type or tag, so that nothing but the flag can add a
// key. Three combined words follow, for bits that could affect each other or the activation of a
// special.
TEST(Strife, LineFlags) {
    // The index is the bit number: jumpover at index 9 belongs to 1 << 9 = 0x0200. The last three
    // entries are empty because bits 13 to 15 write nothing, and they must stay so that the loop
    // can index up to 15.
    const std::vector<std::string> keys = {"blocking",
                                           "blockmonsters",
                                           "twosided",
                                           "dontpegtop",
                                           "dontpegbottom",
                                           "secret",
                                           "blocksound",
                                           "dontdraw",
                                           "mapped",
                                           "jumpover",
                                           "blockfloaters",
                                           "transparent",
                                           "translucent",
                                           "",
                                           "",
                                           ""};
    std::vector<BlockCase> cases;
    for (Target target : {kEngine, kTranslated})
        for (int bit = 0; bit < 16; ++bit)
            cases.push_back(
                strife_line("bit " + std::to_string(bit), target, 1 << bit, 0, 0,
                            "id = 0;\n" + (keys[bit].empty() ? "" : keys[bit] + " = true;\n")));
    // 0x1801 is 0x1000, 0x0800 and 0x0001. The bit 0x0800 has a meaning of its own here and must
    // not switch off the higher bit beside it, so three keys are expected.
    cases.push_back(strife_line("0x0800 with 0x1000: no mask", kTranslated, 0x1801, 0, 0,
                                "id = 0;\nblocking = true;\ntransparent = true;\n"
                                "translucent = true;\n"));
    // With a use special present, 0x0200 might be taken for passuse. The expected block has
    // jumpover together with playeruse and no passuse, and no repeatspecial, since type 103 works
    // once.
    cases.push_back(strife_line("0x0200 on a use line", kTranslated, 0x0200, 103, 4,
                                "id = 4;\nspecial = 11;\narg0 = 4;\narg1 = 16;\njumpover = true;\n"
                                "playeruse = true;\n"));
    // The tag is 0, so arg0 is left out while arg1 = 16 stays. The secret bit adds its own key and
    // leaves the activation at playeruse alone.
    cases.push_back(strife_line("0x0020 on a use line", kTranslated, 0x0020, 31, 0,
                                "id = 0;\nspecial = 11;\narg1 = 16;\nsecret = true;\n"
                                "playeruse = true;\n"));
    check_blocks(write_linedef_record, cases);
}

// Heretic under -engine reads the bits up to 0x0400 as Doom does, and nothing above.
TEST(Strife, HereticLineFlagsUnderEngine) {
    // 0x0A00 is 0x0800 plus 0x0200: the first adds no key and does not hide the second, which
    // gives passuse. The closing Doom case uses the same 0x2000 as the Heretic one before it, and
    // so shows that the game decides whether blockplayers is written.
    check_blocks(write_linedef_record,
                 {
                     strife_line("0x0800 with 0x0200: no mask", kEngine, 0x0A00, 0, 0,
                                 "id = 0;\npassuse = true;\n", Game::Heretic),
                     strife_line("0x0800 with 0x0400", kEngine, 0x0C00, 0, 0,
                                 "id = 0;\nmidtex3d = true;\n", Game::Heretic),
                     strife_line("0x1000", kEngine, 0x1000, 0, 0, "id = 0;\n", Game::Heretic),
                     strife_line("0x2000", kEngine, 0x2000, 0, 0, "id = 0;\n", Game::Heretic),
                     strife_line("the same under the Doom game", kEngine, 0x2000, 0, 0,
                                 "id = 0;\nblockplayers = true;\n", Game::Doom),
                 });
}

// Every row of strife_lines.tsv, and every other type but 0 nothing: no generalized ranges.
TEST(Strife, EveryRowOfTheLineTable) {
    // Turns the table's words into activation values. The lookup below uses at(), which throws on
    // an unknown word, so a misspelled or new word fails the test instead of passing as some
    // default.
    const std::map<std::string, Activation> activations = {{"cross", kCross},
                                                           {"use", kUse},
                                                           {"monstercross", kMonsterCross},
                                                           {"impact+missilecross", kImpactMissile}};
    // Any value other than 0 would do for telling a copied tag from an argument that is simply 0.
    // The word "tag" in an argument column is replaced by this number.
    constexpr int16_t tag = 5;
    std::map<int, TranslatedLine> rows;
    // A file that cannot be opened gives no lines and no error here. The row count after the loop
    // is what catches that.
    std::ifstream in(source_file("tests/data/strife_lines.tsv"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = tab_fields(line);
        // The eleven fields are the type, the special, the activation, the repeat and monster
        // marks, and five arguments at indexes 6 to 10. The assertion ends the test before a short
        // line could be indexed past its end.
        ASSERT_EQ(f.size(), 11u) << line;
        TranslatedLine row;
        row.special = std::stoi(f[1]);
        row.activation = activations.at(f[2]);
        row.repeat = f[3] == "1";
        row.monster = f[4] == "1";
        for (std::size_t i = 0; i < 5; ++i)
            row.args[i] = f[6 + i] == "tag" ? tag : std::stoi(f[6 + i]);
        // A type listed twice would overwrite its earlier row, leaving the map one entry short of
        // the expected count.
        rows[std::stoi(f[0])] = row;
    }
    ASSERT_EQ(rows.size(), 231u);
    // The counter is an int because a uint16_t would wrap from 0xFFFF to 0 and the loop would
    // never end. The value is narrowed only for the call.
    for (int type = 1; type <= 0xFFFF; ++type) {
        const auto row = rows.find(type);
        // A type without a row must give exactly a default TranslatedLine, arguments included, so
        // a tag of 5 left behind in one of them counts as a failure too.
        const TranslatedLine expected = row != rows.end() ? row->second : TranslatedLine{};
        const TranslatedLine t = translate_doom_line(Game::Strife, uint16_t(type), tag, 0);
        const bool same = t.special == expected.special && t.activation == expected.activation &&
                          t.repeat == expected.repeat && t.monster == expected.monster &&
                          std::equal(t.args, t.args + 5, expected.args);
        // Stops at the first wrong type, because a broken table could otherwise print tens of
        // thousands of failures. ADD_FAILURE does not end the test, so the check after the loop
        // still runs.
        if (!same) {
            ADD_FAILURE() << "type " << type << ": special " << t.special;
            break;
        }
    }
    // Type 0 is kept out of the loop because it differs from the other types without a row: it has
    // no special, yet the tag is still carried in the first argument.
    EXPECT_EQ(translate_doom_line(Game::Strife, 0, tag, 0).args[0], tag);
}

// Returns a copy of the first TEXTMAP lump's data, or an empty string if there is none. On an
// empty result a search for expected text fails, but a check that some text is absent passes, so
// such a check needs a positive one beside it.
std::string textmap_of(const std::string& wad) {
    for (const ParsedLump& lump : parse_wad(wad).lumps)
        if (lump.name == "TEXTMAP")
            return lump.data;
    return {};
}

// A square room in one untagged sector, its four walls given; more lines besides.
std::string room(const std::string& things, const std::vector<std::string>& extra_lines,
                 const std::string& sidedefs, int sector_special = 0) {
    // The walls run 0, 1, 2, 3 and back to 0 with the room on their front side, and they all share
    // sidedef 0. Lines in extra_lines are therefore numbered from 4, which the tests' expected
    // headers rely on.
    std::string lines = doom_linedef_record(0, 1, 1, 0, 0, 0, 0xFFFF) +
                        doom_linedef_record(1, 2, 1, 0, 0, 0, 0xFFFF) +
                        doom_linedef_record(2, 3, 1, 0, 0, 0, 0xFFFF) +
                        doom_linedef_record(3, 0, 1, 0, 0, 0, 0xFFFF);
    for (const std::string& l : extra_lines)
        lines += l;
    MapData m;
    m.things = things;
    m.linedefs = lines;
    // The room's own sidedef takes number 0, so those the caller appends start at 1. Extra lines
    // must name them by these numbers.
    m.sidedefs = sidedef_record(0, 0, "-", "-", "WALL", 0) + sidedefs;
    m.vertexes = vertex_record(0, 0) + vertex_record(0, 256) + vertex_record(256, 256) +
                 vertex_record(256, 0);
    m.sectors = sector_record(0, 128, "F", "C", 160, sector_special, 0);
    return build_wad(doom_map("MAP01", m));
}

// Rows 7 and 15: a tag-0 teleport aims at the destination in the untagged sector.
TEST(Strife, TeleportPassCheckValues) {
    // The extra line is a diagonal with type 39 and tag 0, and the thing of type 14 is its
    // destination. Since sector 0 has no tag to aim at, the link has to be made through a new
    // thing id.
    const std::string wad = room(doom_thing_record(64, 64, 0, 14, 0x0007),
                                 {doom_linedef_record(0, 2, 0, 39, 0, 0, 0xFFFF)}, "");
    const Conversion out = convert_bytes(wad, {"-translate", "strife"});
    EXPECT_EQ(out.run.status, 0);
    const std::string text = textmap_of(out.output);
    EXPECT_NE(
        text.find("id = 1;\nx = 64.0;\ny = 64.0;\nangle = 0;\ntype = 14;\n" + kSkills + kModes),
        std::string::npos)
        << text;
    // The other half of the link: arg0 = 1 must equal the id given to the destination above. The
    // line is number 4 because four walls come before it.
    EXPECT_NE(text.find("linedef //linedef 4 \n{\nid = 0;\nspecial = 70;\narg0 = 1;\n"
                        "playercross = true;\nmonsteractivate = true;\n"),
              std::string::npos)
        << text;
}

// Row 20 and the rule behind it: a LASERB01 sidedef shared by lines front and back is written
// once per use, 102 rows lower each time, the copies right after it; uses counted in line
// order, front before back.
TEST(Strife, LaserSidedefOncePerUse) {
    // Its own offset of 7 is the base for the copies: the first use expects 7 + 102 = 109, the
    // second 211, and so on to 517 for the fifth.
    const std::string laser = sidedef_record(0, 7, "-", "-", "LASERB01", 0);
    const std::string plain = sidedef_record(0, 3, "-", "-", "WALL2", 0);
    const std::string wad = room(
        doom_thing_record(64, 64, 0, 1, 7),
        {doom_linedef_record(0, 2, 4, 0, 0, 1, 2), doom_linedef_record(1, 3, 4, 0, 0, 2, 1),
         doom_linedef_record(0, 2, 4, 0, 0, 1, 0xFFFF), doom_linedef_record(1, 3, 4, 0, 0, 1, 1)},
        laser + plain);
    for (const std::vector<std::string>& target : std::vector<std::vector<std::string>>{
             {"-translate", "strife"}, {"-engine", "-game", "strife"}}) {
        SCOPED_TRACE(target[0]);
        const Conversion out = convert_bytes(wad, target);
        EXPECT_EQ(out.run.status, 0) << out.run.err;
        const std::string text = textmap_of(out.output);
        for (const auto& [number, offset] :
             std::vector<std::pair<int, int>>{{1, 109}, {2, 211}, {3, 313}, {4, 415}, {5, 517}})
            EXPECT_NE(text.find("sidedef //sidedef " + std::to_string(number) +
                                " \n{\ntexturemiddle = \"LASERB01\";\noffsety = " +
                                std::to_string(offset) + ";\n"),
                      std::string::npos)
                << number << "\n"
                << text;
        // The five laser sidedefs take numbers 1 to 5, so the plain one moves from 2 to 6. Its
        // offset must stay 3, and it is not copied although two lines use it.
        EXPECT_NE(text.find("sidedef //sidedef 6 \n{\ntexturemiddle = \"WALL2\";\noffsety = 3;\n"),
                  std::string::npos)
            << text;
        for (const std::string sides : {"sidefront = 1;\nsideback = 6;\nv1 = 0;\nv2 = 2;",
                                        "sidefront = 6;\nsideback = 2;\nv1 = 1;\nv2 = 3;",
                                        "sidefront = 3;\nsideback = -1;\nv1 = 0;\nv2 = 2;",
                                        "sidefront = 4;\nsideback = 5;\nv1 = 1;\nv2 = 3;"})
            EXPECT_NE(text.find(sides), std::string::npos) << sides << "\n" << text;
        // Converted again, nothing changes.
        EXPECT_EQ(convert_bytes(out.output, target).output, out.output);
    }
    // The Doom game has no such rule.
    const std::string doom = textmap_of(convert_bytes(wad, {"-engine"}).output);
    EXPECT_EQ(doom.find("offsety = 109;"), std::string::npos);
    // Also proves that a text map was produced at all, without which the absence of 109 just above
    // would mean nothing.
    EXPECT_NE(doom.find("offsety = 7;"), std::string::npos);
}

TEST(Strife, NotesPerGame) {
    // Bit 15 of a sector's special: kill-monsters without death mode.
    const std::string killing = room(doom_thing_record(64, 64, 0, 1, 7), {}, "", int16_t(0x8001));
    // The whole error output is compared, so an additional note would fail too. Under -engine the
    // same sector is silent, because its raw special is written and nothing gets lost.
    EXPECT_EQ(convert_bytes(killing, {"-translate", "strife"}).run.err,
              "mapquill: note: MAP01: 1 sector's special has bit 15 set, which kills monsters in "
              "the Strife game's binary map without its death mode; no ZDoom key says that "
              "(sector 0)\n");
    EXPECT_EQ(convert_bytes(killing, {"-engine", "-game", "strife"}).run.err, "");
    // MBF21's 0x1000 line bit: a note for Doom under -engine, nothing for Heretic or Strife.
    const std::string land = room(doom_thing_record(64, 64, 0, 1, 7),
                                  {doom_linedef_record(0, 2, 0x1000, 0, 0, 0, 0xFFFF)}, "");
    // The wording is not tested here, just that there is a note. It shows that the silence for the
    // other two games comes from the game and not from a line that never triggers it.
    EXPECT_NE(convert_bytes(land, {"-engine"}).run.err, "");
    EXPECT_EQ(convert_bytes(land, {"-engine", "-game", "heretic"}).run.err, "");
    EXPECT_EQ(convert_bytes(land, {"-engine", "-game", "strife"}).run.err, "");
}

// A hint, never a guess: a Strife IWAD or a GAMEINFO naming one, under -engine without -game.
TEST(Strife, HintForStrifeInputs) {
    const std::string hint =
        "; give -game strife to convert its maps as the Strife game loads them\n";
    const std::string map = room(doom_thing_record(64, 64, 0, 1, 7), {}, "");
    // ENDSTRF and an empty MAP33 marker are the lumps put in for recognition. The map's own lumps
    // are appended later, so the WAD also has something to convert.
    std::vector<TestLump> iwad = {{"ENDSTRF", "x"}, {"MAP33", ""}};
    // The comment line and the mixed case are deliberate: the name must be found after a comment,
    // and the note prints it in lower case.
    std::vector<TestLump> gameinfo = {{"GAMEINFO", "// x\nIWAD = \"Strife1.WAD\"\n"}};
    for (const ParsedLump& lump : parse_wad(map).lumps) {
        iwad.push_back({lump.name, lump.data});
        gameinfo.push_back({lump.name, lump.data});
    }
    const Conversion a = convert_bytes(build_wad(iwad, "IWAD"), {"-engine"});
    EXPECT_EQ(a.run.err, "mapquill: note: the input holds the lumps of a Strife IWAD" + hint);
    const Conversion b = convert_bytes(build_wad(gameinfo), {"-engine"});
    EXPECT_EQ(b.run.err, "mapquill: note: its GAMEINFO names strife1.wad, a Strife IWAD" + hint);
    // Nothing else changes, and with a game given there is no hint.
    EXPECT_EQ(b.output, convert_bytes(build_wad(gameinfo), {"-engine", "-game", "doom"}).output);
    EXPECT_EQ(convert_bytes(build_wad(gameinfo), {"-engine", "-game", "doom"}).run.err, "");
    // Naming a game through -translate silences the hint just as -game does.
    EXPECT_EQ(convert_bytes(build_wad(gameinfo), {"-translate", "doom"}).run.err, "");
}

} // namespace

namespace {

// A ZDoomTranslated text map is translated with the Strife game's table; a Strife-namespace one
// stays copied.
TEST(Strife, TextMaps) {
    // Special 11 with arg0 = 7 is the text form of type 11 with tag 7, so the Strife table must
    // give the same 84, 11 and 7 as for a binary line.
    auto text_map = [](const std::string& space) {
        return build_wad(
            {{"MAP01", ""},
             {"TEXTMAP", "namespace = \"" + space +
                             "\";\nvertex { x = 0; y = 0; }\nvertex { x = 64; y = 0; }\n"
                             "sector { }\nsidedef { sector = 0; }\nlinedef { v1 = 0; "
                             "v2 = 1; sidefront = 0; special = 11; arg0 = 7; }\n"},
             {"ENDMAP", ""}});
    };
    const Conversion strife = convert_bytes(text_map("ZDoomTranslated"), {"-translate", "strife"});
    EXPECT_EQ(strife.run.status, 0);
    EXPECT_NE(textmap_of(strife.output).find("special = 84;\narg1 = 11;\narg2 = 7;\n"),
              std::string::npos)
        << textmap_of(strife.output);
    // The first output is already in its final form, so a second run must leave it alone and not
    // translate special 84 once more.
    EXPECT_EQ(convert_bytes(strife.output, {"-translate", "strife"}).output, strife.output);
    const Conversion copied = convert_bytes(text_map("Strife"), {"-translate", "strife"});
    EXPECT_EQ(copied.run.err, "mapquill: note: MAP01: already a text map; copied as it is\n");
}

} // namespace
