// The translation of Doom-format specials, checked against the facts: every row of both games'
// line tables, every generalized type by its decoding rules, every line-flag bit, the sector
// value classes and the thing-flag rules.
#include "targets/doom_translation.hpp"
#include "tests/support/block_case.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr Target kTranslated = Target::Translated;
// Not 0, so an argument filled from the line's tag stands out from one left at 0.
constexpr int16_t kTag = 5;

// Puts every compared field into one string, so that a single EXPECT_EQ checks the whole
// translation and a failure prints both sides in full.
std::string describe(const TranslatedLine& t) {
    std::ostringstream text;
    text << t.special << " (" << t.args[0] << ", " << t.args[1] << ", " << t.args[2] << ", "
         << t.args[3] << ", " << t.args[4] << ") activation " << int(t.activation) << " repeat "
         << t.repeat << " monster " << t.monster;
    return text.str();
}

// A row of the facts' line tables: type, special, (in the Doom table, the special's name),
// activation, repeat, monster, first-side-only, five arguments ("tag" for the line's tag).
std::map<int, TranslatedLine> read_line_table(const std::string& file, bool named) {
    // These are the words used in the tables' activation column. They are looked up with at(),
    // which throws on any other word, so a misspelt row stops the test instead of being read as
    // some default activation.
    const std::map<std::string, Activation> activations = {{"cross", kCross},
                                                           {"use", kUse},
                                                           {"monstercross", kMonsterCross},
                                                           {"impact+missilecross", kImpactMissile}};
    std::map<int, TranslatedLine> rows;
    // A missing file isn't reported here: getline fails at once and the map comes back empty,
    // which the caller's size checks catch.
    std::ifstream in(source_file("tests/data/" + file));
    std::string line;
    while (std::getline(in, line)) {
        // Only lines that start with a digit are rows; comments and column headings are passed
        // over. The cast is needed because isdigit is undefined for negative char values.
        if (line.empty() || line[0] == '#' || !std::isdigit(static_cast<unsigned char>(line[0])))
            continue;
        std::vector<std::string> fields = tab_fields(line);
        // Dropping the name column puts the fields of both tables at the same positions, so the
        // indexes below serve either file.
        if (named)
            fields.erase(fields.begin() + 2);
        // ASSERT_GE can't be used in a function that returns a value. EXPECT_GE reports the short
        // row but carries on, so the check after it is what keeps the indexes below within the
        // fields.
        EXPECT_GE(fields.size(), 11u) << line;
        if (fields.size() < 11)
            continue;
        TranslatedLine row;
        row.special = std::stoi(fields[1]);
        row.activation = activations.at(fields[2]);
        row.repeat = fields[3] == "1";
        row.monster = fields[4] == "1";
        // A TranslatedLine row has no place for this column here, so a table entry that set it
        // would otherwise be dropped without notice.
        EXPECT_EQ(fields[5], "0") << "no entry sets first-side-only: " << line;
        // Fields 6 to 10 are the five arguments. The word "tag" becomes kTag, the same tag the
        // tests pass to translate_doom_line.
        for (std::size_t i = 0; i < 5; ++i)
            row.args[i] = fields[6 + i] == "tag" ? kTag : std::stoi(fields[6 + i]);
        // A type listed twice keeps its last row, so the sizes checked by the caller count
        // different types, not lines.
        rows[std::stoi(fields[0])] = row;
    }
    return rows;
}

TEST(DoomTranslation, EveryPlainTableRowOfBothGames) {
    const std::map<int, TranslatedLine> doom = read_line_table("doom_lines.tsv", true);
    const std::map<int, TranslatedLine> heretic_changes =
        read_line_table("heretic_lines.tsv", false);
    // Without these two checks a missing or shortened table would turn its types into expected
    // unknowns, and the failures below would point at the translation instead of the data.
    ASSERT_EQ(doom.size(), 352u);
    ASSERT_EQ(heretic_changes.size(), 15u);
    // The Heretic file lists only what differs. Its 15 rows are laid over a copy of the Doom
    // table, replacing a type or adding it, and the other rows hold for both games.
    std::map<int, TranslatedLine> heretic = doom;
    for (const auto& [type, row] : heretic_changes)
        heretic[type] = row;
    for (const auto& [game, table] :
         {std::pair{Game::Doom, doom}, std::pair{Game::Heretic, heretic}}) {
        // Type 0 has a rule of its own, tested below, and the generalized types begin at 0x2F80,
        // so this range is exactly what the plain tables decide.
        for (int type = 1; type < 0x2F80; ++type) {
            SCOPED_TRACE(type);
            // A type without a row is still checked, against an empty TranslatedLine, so a number
            // the translation wrongly knows fails as surely as one it gets wrong.
            auto row = table.find(type);
            // Numbers no table knows lose their special and arguments, the tag too.
            const TranslatedLine expected = row != table.end() ? row->second : TranslatedLine{};
            EXPECT_EQ(describe(translate_doom_line(game, uint16_t(type), kTag, 0)),
                      describe(expected));
        }
    }
}

TEST(DoomTranslation, SpecialZeroKeepsTheTagAndNegativeTypesAreUnknown) {
    // Special 0 is not the same as an unknown number: the line gets no special, yet its tag 5
    // still lands in arg0. The types below lose the tag as well.
    EXPECT_EQ(describe(translate_doom_line(Game::Doom, 0, kTag, 0)),
              describe(TranslatedLine{0, {kTag, 0, 0, 0, 0}}));
    // As signed 16-bit numbers these are all negative, 0xFFFF being -1. They lie past the last
    // generalized type, 0x7FFF, and must not be decoded by their low bits.
    for (uint16_t type : {0x8000, 0x9001, 0xFFFF})
        EXPECT_EQ(describe(translate_doom_line(Game::Doom, type, kTag, 0)),
                  describe(TranslatedLine{}));
}

// Monsters may not open secret doors: the monster flag of a secret use line goes, of plain
// table rows only, and not when the Doom game's mask bit takes the secret bit's company away.
TEST(DoomTranslation, SecretLineMonsterRule) {
    // The same type without the secret bit comes first as the baseline: monsters may use it, so
    // the two checks after it show that the secret bit alone takes the flag away.
    EXPECT_TRUE(translate_doom_line(Game::Doom, 1, kTag, 0).monster);
    EXPECT_FALSE(translate_doom_line(Game::Doom, 1, kTag, kSecretBit).monster);
    // Bit 0x0800 discards the flags above 0x01FF in the Doom game, but the secret bit lies below
    // that and still counts.
    EXPECT_FALSE(translate_doom_line(Game::Doom, 1, kTag, kSecretBit | 0x0800).monster);
    EXPECT_TRUE(translate_doom_line(Game::Doom, 4, kTag, kSecretBit).monster); // a cross line
    // A generalized monster-operated switch (lift, switch once) keeps it.
    EXPECT_TRUE(translate_doom_line(Game::Doom, 0x3422, kTag, kSecretBit).monster);
}

// The generalized ranges' stores, each field by its own formula from the facts' range tables.
TranslatedLine decode_generalized(uint16_t type) {
    // Fills in the special, its arguments and the monster flag. The activation, the repeat flag
    // and the rules for push triggers and walking monsters are left to the caller, since they
    // depend on the lowest three bits and not on the range.
    TranslatedLine t;
    t.args[0] = kTag;
    // Bits 3 and 4 hold the speed, 0 to 3, in every range, though each range turns it into units
    // in its own way.
    const int speed = (type >> 3) & 3;
    // The ranges are tested in rising order, so each branch needs only its upper end. Types below
    // 0x2F80 are not generalized and must not be passed in.
    if (type < 0x3000) {
        t.special = 284;
        t.monster = type & 0x20;
        // The speed doubles with each step, 8, 16, 32, 64, and is stored in both arg1 and arg2.
        // For 0x2FA5 the speed bits are 0, which gives 8 and 8, and bit 0x20 lets monsters trigger
        // it.
        t.args[1] = t.args[2] = 8 << speed;
        t.args[3] = (type & 0x40) ? 1 : 0;
        t.args[4] = 10;
    } else if (type < 0x3400) {
        t.special = 204;
        t.monster = type & 0x20;
        // The speeds here are no plain doubling, hence a table. For 0x3325 the speed and step bits
        // are 0, giving 2 and 4, and bits 8 and 9 are both set, giving arg3 = 3.
        t.args[1] = std::array{2, 4, 16, 32}[speed];
        t.args[2] = std::array{4, 8, 16, 24}[(type >> 6) & 3];
        t.args[3] = (type >> 8) & 3;
    } else if (type < 0x3800) {
        t.special = 203;
        t.monster = type & 0x20;
        // Type 0x37F6 has speed 2, so 16 << 2 = 64; its delay bits are 3, which picks 80; its
        // target bits are 3, and adding one gives 4.
        t.args[1] = 16 << speed;
        t.args[2] = std::array{8, 24, 40, 80}[(type >> 6) & 3];
        t.args[3] = ((type >> 8) & 3) + 1;
    } else if (type < 0x3C00) {
        // This range has no monster flag: bits 6 to 8 choose the lock, so bit 0x80 can't mean
        // monsters as it does in the next range. t.monster stays false.
        t.special = 202;
        t.args[1] = 16 << speed;
        t.args[2] = (type & 0x20) ? 1 : 0;
        t.args[3] = (type & 0x20) ? 0 : 34;
        // The lock number shares arg4 with a flag. For 0x3BFA the lock bits are 7, which picks
        // 101, and bit 0x200 adds 128, making 229.
        t.args[4] =
            std::array{100, 1, 2, 3, 4, 5, 6, 101}[(type >> 6) & 7] | ((type & 0x200) ? 128 : 0);
    } else if (type < 0x4000) {
        t.special = 202;
        // Here the monster flag is bit 0x80, since bits 5 and 6 choose the kind of door that goes
        // into arg2.
        t.monster = type & 0x80;
        t.args[1] = 16 << speed;
        // Type 0x3FFF has kind 3, so arg2 is 64 + 3 = 67. Its push trigger later adds 128, which
        // makes the 195 of the worked examples.
        t.args[2] = 64 + ((type >> 5) & 3);
        t.args[3] = std::array{8, 34, 69, 240}[(type >> 8) & 3];
    } else {
        t.special = type < 0x6000 ? 201 : 200;
        // Bit 0x20 means monsters only while the two change bits, 0x0C00, are clear. With a change
        // chosen the same bit belongs to the change's model, so it must not set the flag: 0x6027
        // is open to monsters, 0x5C6B is not, though both have the bit.
        t.monster = (type & 0x0C20) == 0x20;
        // Targets 0 to 5 become arg3 = 1 to 6 with no distance. Targets 6 and 7 are fixed
        // distances instead, 24 or 32 in arg2, and leave arg3 at 0.
        const int target = (type >> 7) & 7;
        t.args[1] = 8 << speed;
        t.args[2] = target == 6 ? 24 : target == 7 ? 32 : 0;
        t.args[3] = target <= 5 ? target + 1 : 0;
        // Packs three fields: change in bits 0 and 1, model in bits 2 and 3, and 16 for bit
        // 0x1000. For 0x5C6B that is 3 + 12 + 16 = 31. The model bits are copied even when bit
        // 0x20 was read as the monster flag, so 0x6027 gets 4.
        t.args[4] = ((type >> 10) & 3) | (((type >> 5) & 3) << 2) | ((type & 0x1000) ? 16 : 0);
    }
    return t;
}

// The facts' trigger table (doom_generalized.md, rule 3), by type & 7: walk, switch, gun and
// push, once and many times.
struct Trigger {
    // Used only in failure messages, to tell which trigger went wrong.
    const char* boom_name;
    Activation activation;
    bool repeat;
};
// The order is the index type & 7, so an odd index is the repeating form of the one before it.
// Push and switch share kUse and can't be told apart by the activation; the test separates them by
// the index, 6 and up being push.
constexpr Trigger kTriggers[8] = {
    {"walk once", kCross, false}, {"walk many", kCross, true},  {"switch once", kUse, false},
    {"switch many", kUse, true},  {"gun once", kImpact, false}, {"gun many", kImpact, true},
    {"push once", kUse, false},   {"push many", kUse, true},
};

TEST(DoomTranslation, EveryGeneralizedTypeOfBothGames) {
    for (Game game : {Game::Doom, Game::Heretic}) {
        // The counter is an int and runs over all 20608 types from 0x2F80 to 0x7FFF. The same
        // result is expected of both games, since generalized types don't go through the games'
        // tables.
        for (int type = 0x2F80; type <= 0x7FFF; ++type) {
            SCOPED_TRACE(type);
            // Starts from the range's own formula, then applies the trigger and the two rules
            // below. The activation must be set before rule 6, which looks at it, and the special
            // must be known before rule 5, which treats 202 apart.
            TranslatedLine expected = decode_generalized(uint16_t(type));
            const Trigger& trigger = kTriggers[type & 7];
            expected.activation = trigger.activation;
            expected.repeat = trigger.repeat;
            // Rule 5: a push trigger opens a door from its own side (arg2 bit 128) and aims
            // every other special at no tag.
            if ((type & 7) >= 6 && expected.special == 202)
                expected.args[2] |= 128;
            else if ((type & 7) >= 6)
                expected.args[0] = 0;
            // Rule 6: monsters walking over it make it anycross.
            if (expected.monster && expected.activation == kCross)
                expected.activation = kAnyCross;
            EXPECT_EQ(describe(translate_doom_line(game, uint16_t(type), kTag, 0)),
                      describe(expected))
                << trigger.boom_name;
        }
    }
    // The ranges end where the facts say: the types just outside them are unknown.
    for (int type : {0x2F7F, 0x8000})
        EXPECT_EQ(describe(translate_doom_line(Game::Doom, uint16_t(type), kTag, 0)),
                  describe(TranslatedLine{}));
}

TEST(DoomTranslation, GeneralizedWorkedExamples) {
    struct Example {
        uint16_t type;
        // The literals below give the special, the five arguments, the activation, repeat and
        // monster, in this order.
        TranslatedLine line;
    };
    // Results written out as numbers, so they also check the formulas of decode_generalized, which
    // the test above relies on. The list has the first type of each range and several with many
    // bits set, among them 0x3FFF and 0x7FFF, the last types of their ranges.
    const std::vector<Example> examples = {
        {0x2F80, {284, {5, 8, 8, 0, 10}, kCross, false, false}},
        {0x2FA5, {284, {5, 8, 8, 0, 10}, kImpact, true, true}},
        {0x3000, {204, {5, 2, 4, 0, 0}, kCross, false, false}},
        {0x3325, {204, {5, 2, 4, 3, 0}, kImpact, true, true}},
        {0x3400, {203, {5, 16, 8, 1, 0}, kCross, false, false}},
        {0x37F6, {203, {0, 64, 80, 4, 0}, kUse, false, true}},
        {0x3800, {202, {5, 16, 0, 34, 100}, kCross, false, false}},
        {0x3BFA, {202, {5, 128, 1, 0, 229}, kUse, false, false}},
        {0x3C00, {202, {5, 16, 64, 8, 0}, kCross, false, false}},
        {0x3CA3, {202, {5, 16, 65, 8, 0}, kUse, true, true}},
        {0x3FFF, {202, {5, 128, 195, 240, 0}, kUse, true, true}},
        {0x4000, {201, {5, 8, 0, 1, 0}, kCross, false, false}},
        {0x5C6B, {201, {5, 16, 0, 1, 31}, kUse, true, false}},
        {0x6000, {200, {5, 8, 0, 1, 0}, kCross, false, false}},
        {0x6027, {200, {0, 8, 0, 1, 4}, kUse, true, true}},
        {0x7FFF, {200, {0, 64, 32, 0, 31}, kUse, true, false}},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.type);
        // The tag is 5, so a leading 5 among the expected arguments is the line's tag. A leading 0
        // shows a push trigger, as in 0x37F6.
        EXPECT_EQ(describe(translate_doom_line(Game::Doom, e.type, 5, 0)), describe(e.line));
    }
}

TEST(DoomTranslation, SectorValueClasses) {
    struct SectorCase {
        Game game;
        // Written as an unsigned word for reading; the call casts it to int16_t, so values with
        // bit 15 set arrive negative.
        int raw;
        int64_t result;
        int16_t key; // the closest value the 16-bit key holds
    };
    // In the table's range the low five bits are looked up and the Boom bits move up by three. For
    // 0x00A5 the type 5 becomes 69, bit 0x20 becomes 256 and bit 0x80 becomes 1024, together 1349.
    // The Heretic rows use another table but move the bits alike: 0x0049 has bit 0x40, which gives
    // 512.
    const std::vector<SectorCase> cases = {
        {Game::Doom, 0x0009, 1024, 1024},     // secret
        {Game::Doom, 0x0029, 256, 256},       // 9 with a Boom bit loses its secret
        {Game::Doom, 0x0089, 1024, 1024},     // ... unless Boom's own secret bit is set
        {Game::Doom, 0x00A5, 1349, 1349},     // type, damage and secret bits
        {Game::Doom, 0x001A, 26, 26},         // past the table: kept
        {Game::Doom, 0x0006, 0, 0},           // inside the table, unlisted
        {Game::Doom, 0x0015, 1, 1},           // 21 Light_Phased
        {Game::Doom, 0x3FF5, 130817, -255},   // MBF21 bits: 0x10000 needs 0x8000 in the key
        {Game::Doom, 0x2000, 0x10000, 0},     // 0x10000 alone cannot be written
        {Game::Doom, 0x8001, -65535, 1},      // bit 15: no lookup, sign bits
        {Game::Doom, 0x9001, -32767, -32767}, // bit 15 with 0x1000: exact
        {Game::Doom, 0x4009, 1024, 1024},     // bit 14 is dropped
        {Game::Heretic, 0x0004, 84, 84},
        {Game::Heretic, 0x0007, 85, 85},
        {Game::Heretic, 0x0014, 225, 225}, // Carry_East5
        {Game::Heretic, 0x0034, 52, 52},   // past the table: kept
        {Game::Heretic, 0x0049, 512, 512}, // 9 with the damage bit: only the Boom bits
        {Game::Heretic, 0x00C9, 1024 + 512, 1024 + 512},
        {Game::Heretic, 0x1001, 65, 65}, // bits 0xF000 are dropped
        {Game::Heretic, 0x8001, -65535, 1},
    };
    for (const SectorCase& c : cases) {
        SCOPED_TRACE(c.raw);
        const int64_t result = translate_doom_sector(c.game, static_cast<int16_t>(c.raw));
        EXPECT_EQ(result, c.result);
        // In every row the key is the low half of the result read as a signed number: 130817 is
        // 0x1FF01, and its low half 0xFF01 is -255. Extending the sign brings bit 0x10000 back,
        // which is why that bit survives only together with 0x8000.
        EXPECT_EQ(sector_special_key(result), c.key);
    }
}

// Makes a case for a one-sided line between vertices 1 and 2; the back side 0xFFFF comes out as
// sideback = -1. The text in lines goes between the opening brace and the side keys, so it must
// list its keys in the order they are written, each ending with a newline.
BlockCase translated_line(const std::string& what, Game game, int flags, int special, int tag,
                          const std::string& lines) {
    return {what,
            kDoom,
            1,
            doom_linedef_record(1, 2, flags, special, tag, 0, 0xFFFF),
            "linedef //linedef 1 \n{\n" + lines +
                "sidefront = 0;\nsideback = -1;\nv1 = 1;\nv2 = 2;\n}\n\n",
            kTranslated,
            game};
}

TEST(DoomTranslation, LineFlagBitsOfBothGames) {
    // Indexed by bit number; an empty name means the bit writes no key. Bit 11 is 0x0800, which
    // acts as a mask in the Doom game and has no key of its own.
    const std::vector<std::string> doom_keys = {"blocking",
                                                "blockmonsters",
                                                "twosided",
                                                "dontpegtop",
                                                "dontpegbottom",
                                                "secret",
                                                "blocksound",
                                                "dontdraw",
                                                "mapped",
                                                "passuse",
                                                "midtex3d",
                                                "",
                                                "blocklandmonsters",
                                                "blockplayers",
                                                "",
                                                ""};
    std::vector<BlockCase> cases;
    // One bit at a time for both games, 32 cases in all. With special and tag 0, id is the only
    // other key before the side keys, so an unwanted flag key shows up at once.
    for (int bit = 0; bit < 16; ++bit) {
        for (Game game : {Game::Doom, Game::Heretic}) {
            // The Heretic table knows no bit above 0x0400.
            const std::string key = game == Game::Heretic && bit > 10 ? "" : doom_keys[bit];
            cases.push_back(translated_line("bit " + std::to_string(bit), game, 1 << bit, 0, 0,
                                            "id = 0;\n" + (key.empty() ? "" : key + " = true;\n")));
        }
    }
    // 0x3E21 without the bits above 0x01FF is 0x0021, which leaves blocking (0x0001) and secret
    // (0x0020). Passuse, midtex3d and the two MBF21 blocking bits were set and must vanish.
    cases.push_back(translated_line("Doom: 0x0800 drops every bit above 0x01FF", Game::Doom, 0x3E21,
                                    0, 0, "id = 0;\nblocking = true;\nsecret = true;\n"));
    // 0x0E01 is 0x0800 + 0x0400 + 0x0200 + 0x0001. In Heretic the 0x0800 bit writes nothing and
    // takes nothing away, so the other three keep their keys.
    cases.push_back(translated_line("Heretic: 0x0800 is no mask", Game::Heretic, 0x0E01, 0, 0,
                                    "id = 0;\nblocking = true;\npassuse = true;\n"
                                    "midtex3d = true;\n"));
    check_blocks(write_linedef_record, cases);
}

TEST(DoomTranslation, LineBlocks) {
    // Whole blocks, to pin the order of the keys and which are left out: arguments of 0 and flags
    // that are off are not written. The door with tag 0 therefore has no arg0, while the switch
    // with tag 4 shows it twice, as id and as arg0. An activation can take two keys, as the gun
    // line does with impact and missilecross.
    check_blocks(
        write_linedef_record,
        {
            translated_line("door: use, repeat, monster", Game::Doom, 0, 1, 0,
                            "id = 0;\nspecial = 12;\narg1 = 16;\narg2 = 150;\n"
                            "repeatspecial = true;\nplayeruse = true;\nmonsteractivate = true;\n"),
            translated_line("secret door: no monster", Game::Doom, 0x0020, 1, 0,
                            "id = 0;\nspecial = 12;\narg1 = 16;\narg2 = 150;\nsecret = true;\n"
                            "repeatspecial = true;\nplayeruse = true;\n"),
            translated_line("use-through switch", Game::Doom, 0x0200, 103, 4,
                            "id = 4;\nspecial = 11;\narg0 = 4;\narg1 = 16;\npassuse = true;\n"
                            "playeruse = true;\n"),
            translated_line("gun line: impact and missiles", Game::Doom, 0, 46, 3,
                            "id = 3;\nspecial = 11;\narg0 = 3;\narg1 = 16;\n"
                            "repeatspecial = true;\nimpact = true;\nmissilecross = true;\n"
                            "monsteractivate = true;\n"),
            translated_line("set-up special: player cross once", Game::Doom, 0, 48, 0,
                            "id = 0;\nspecial = 100;\narg0 = 64;\nplayercross = true;\n"),
            translated_line("no special: the tag stays in arg0", Game::Doom, 0, 0, 7,
                            "id = 7;\narg0 = 7;\n"),
            translated_line("unknown number: nothing", Game::Doom, 0, 1027, 7, "id = 7;\n"),
            translated_line("tag -1", Game::Doom, 0, 2, -1,
                            "id = -1;\nspecial = 11;\narg0 = -1;\narg1 = 16;\n"
                            "playercross = true;\n"),
            translated_line("generalized monster walk: anycross", Game::Doom, 0, 0x3420, 2,
                            "id = 2;\nspecial = 203;\narg0 = 2;\narg1 = 16;\narg2 = 8;\n"
                            "arg3 = 1;\nanycross = true;\nmonsteractivate = true;\n"),
            translated_line("Heretic 99 scrolls", Game::Heretic, 0, 99, 0,
                            "id = 0;\nspecial = 101;\narg0 = 64;\nplayercross = true;\n"),
            translated_line("Doom 99 is a locked door", Game::Doom, 0, 99, 6,
                            "id = 6;\nspecial = 13;\narg0 = 6;\narg1 = 64;\narg3 = 130;\n"
                            "repeatspecial = true;\nplayeruse = true;\n"),
        });
}

TEST(DoomTranslation, ThingFlagRules) {
    // The three low flag bits cover five skills, so the flags 0x0007 switch on all of these.
    const std::string skills =
        "skill1 = true;\nskill2 = true;\nskill3 = true;\nskill4 = true;\nskill5 = true;\n";
    // Only the flags change from case to case; the position, angle and type are fixed. As with
    // translated_line, the keys given must be in the order they are written.
    auto thing = [](const std::string& what, int flags, const std::string& lines) {
        return BlockCase{what,
                         kDoom,
                         0,
                         doom_thing_record(8, 16, 90, 3001, flags),
                         "thing //thing 0 \n{\nx = 8.0;\ny = 16.0;\nangle = 90;\ntype = 3001;\n" +
                             lines + "}\n\n",
                         kTranslated};
    };
    // The mode bits work in reverse, a set bit taking a mode away, so a thing with no mode bits
    // appears in all three. In 0x01F1 the bad-editor bit 0x0100 cancels 0x0020, 0x0040 and 0x0080:
    // co-op and deathmatch stay and friend is not written, but 0x0010 still removes single.
    check_blocks(
        write_thing_record,
        {
            thing("every mode by default", 0x0007,
                  skills + "single = true;\ncoop = true;\ndm = true;\n"),
            thing("ambush", 0x0008, "ambush = true;\nsingle = true;\ncoop = true;\ndm = true;\n"),
            thing("not in single", 0x0010, "coop = true;\ndm = true;\n"),
            thing("not in deathmatch", 0x0020, "single = true;\ncoop = true;\n"),
            thing("not in co-op", 0x0040, "single = true;\ndm = true;\n"),
            thing("friend", 0x0080, "single = true;\ncoop = true;\ndm = true;\nfriend = true;\n"),
            thing("bad editor: 0x20-0x80 ignored, 0x10 honoured", 0x01F1,
                  "skill1 = true;\nskill2 = true;\ncoop = true;\ndm = true;\n"),
            thing("bits from 0x0200 up mean nothing", 0xFE00,
                  "single = true;\ncoop = true;\ndm = true;\n"),
        });
}

// Every flags word of a Doom thing, against the facts' rules (doom_things.md): skills and
// ambush from the four low bits; every mode unless a "not in" bit says otherwise; with the
// bad-editor bit 0x0100, the bits 0x0020-0x0080 count for nothing.
TEST(DoomTranslation, EveryThingFlagsWord) {
    // Both targets must give the same keys, as the thing flags do not depend on the target chosen.
    for (Target target : {Target::Engine, Target::Translated}) {
        // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and never end the
        // loop.
        for (int flags = 0; flags <= 0xFFFF; ++flags) {
            const bool bad_editor = flags & 0x0100;
            // Built in the order in which the keys are written, since the whole block is compared
            // as one string; moving one of the steps below would break every word that has both
            // keys.
            std::string keys;
            if (flags & 0x0001)
                keys += "skill1 = true;\nskill2 = true;\n";
            if (flags & 0x0002)
                keys += "skill3 = true;\n";
            if (flags & 0x0004)
                keys += "skill4 = true;\nskill5 = true;\n";
            if (flags & 0x0008)
                keys += "ambush = true;\n";
            // Tested without bad_editor, unlike the two modes after it: bit 0x0010 counts even
            // when the bad-editor bit is set.
            if (!(flags & 0x0010))
                keys += "single = true;\n";
            if (bad_editor || !(flags & 0x0040))
                keys += "coop = true;\n";
            if (bad_editor || !(flags & 0x0020))
                keys += "dm = true;\n";
            // The reverse of the two modes above: here a set bit adds the key, so the bad-editor
            // bit has to suppress it rather than force it.
            if (!bad_editor && (flags & 0x0080))
                keys += "friend = true;\n";
            // A fresh writer and context for each word, so that the text compared holds just one
            // block.
            TextWriter w;
            MapContext map;
            map.target = target;
            const std::string record = doom_thing_record(8, 16, 90, 3001, flags);
            write_thing_record(w, map, 0, reinterpret_cast<const unsigned char*>(record.data()));
            const std::string expected =
                "thing //thing 0 \n{\nx = 8.0;\ny = 16.0;\nangle = 90;\ntype = 3001;\n" + keys +
                "}\n\n";
            if (text_of(w) != expected) {
                // Reports by hand and stops at the first wrong word. A single broken rule fails
                // for thousands of words, and one message for each target is enough; break leaves
                // the inner loop only, so the other target is still checked.
                ADD_FAILURE() << "flags " << flags << ":\n" << text_of(w);
                break;
            }
        }
    }
}

// A tag-0 teleport aims at destinations in untagged sectors: they get id 1 and the line arg0
// 1, but only when such a destination exists.
TEST(DoomTranslation, TeleportDestinationsInUntaggedSectors) {
    struct TeleportCase {
        std::string what;
        int sector_tag;
        int destination_type;
        int line_tag;
        bool destination_id, line_aimed;
        // By default the destination stands inside the room, which spans 0 to 256 both ways, and
        // off the diagonal that the teleport line follows. The last case moves it to x = 512,
        // outside.
        int x = 64, y = 192;
    };
    // The columns after the name are sector tag, destination type, line tag, then whether the
    // thing gets id 1 and whether the line gets arg0 = 1. The two results are separate: with line
    // tag 3 the destination still gets its id, but the line keeps aiming at its own tag.
    const std::vector<TeleportCase> cases = {
        {"destination in an untagged sector", 0, 14, 0, true, true},
        {"TeleportDest2", 0, 9044, 0, true, true},
        {"destination in a tagged sector", 3, 14, 0, false, false},
        {"no destination at all", 0, 3001, 0, false, false},
        {"a tagged teleport keeps its tag", 0, 14, 3, true, false},
        {"destination outside every sector", 0, 14, 0, false, false, 512, 192},
    };
    for (const TeleportCase& c : cases) {
        SCOPED_TRACE(c.what);
        MapData map = square_room(false);
        // Replaces the room's sector so that its tag can be set; it stays sector 0, to which the
        // room's four sidedefs refer.
        map.sectors = sector_record(0, 128, "F", "C", 160, 0, c.sector_tag);
        map.things += doom_thing_record(c.x, c.y, 0, c.destination_type, 7);
        // Two-sided, across the room: the destination sees sector 0 on either side of it.
        map.linedefs += doom_linedef_record(0, 2, 4, 97, c.line_tag, 0, 0);
        Conversion conversion =
            convert_bytes(build_wad(doom_map("MAP01", map)), {"-translate", "doom"});
        // An ASSERT, since without a converted file there are no lumps to look at below.
        ASSERT_EQ(conversion.run.status, 0) << conversion.run.err;
        // Lump 0 is the map marker and lump 1 the text of the map; at() throws if the output has
        // fewer lumps.
        const std::string textmap = parse_wad(conversion.output).lumps.at(1).data;
        // The text is kept from this block to the end of the map. If the block is missing, find
        // gives npos and substr throws, so the test can't pass by searching nothing.
        const std::string line = textmap.substr(textmap.find("linedef //linedef 4 "));
        const std::string thing = textmap.substr(textmap.find("thing //thing 1 "));
        EXPECT_EQ(line.find("arg0 = 1;\n") != std::string::npos, c.line_aimed) << line;
        // The opening brace is part of the search, so the id must be the first key of a block and
        // not the end of some longer text.
        EXPECT_EQ(thing.find("{\nid = 1;\n") != std::string::npos, c.destination_id) << thing;
        // The player start stands in the same room and must get no id in any of the cases: only
        // teleport destinations are given one.
        EXPECT_EQ(textmap.find("thing //thing 0 \n{\nid"), std::string::npos); // the player
    }
}

} // namespace
