/*
 * Checks the text of linedef blocks for Hexen and Doom records, without choosing a profile. Tables
 * of cases go through check_blocks, covering argument handling per special, flag bits, activations
 * and the signs of numbers. A last test bypasses the tables and calls the writer directly for all
 * 256 values of one argument, comparing its alpha with a separately computed decimal.
 */
#include "tests/support/block_case.hpp"
#include "tests/support/wad_builder.hpp"

#include <cstdio>

namespace {

// Fixes the record index at 3; a case with another index has to spell out its whole block.
const std::string kHead = "linedef //linedef 3 \n{\n";
// Sides 0 and none, vertices 1 and 2.
const std::string kTail = "sidefront = 0;\nsideback = -1;\nv1 = 1;\nv2 = 2;\n}\n\n";

// Vertices and sides are fixed to agree with kTail: 0xFFFF as the back side is what becomes
// sideback = -1.
std::string hexen(int flags, int special, const std::vector<int>& args) {
    return hexen_linedef_record(1, 2, flags, special, args, 0, 0xFFFF);
}

BlockCase hexen_case(const std::string& what, int flags, int special, const std::vector<int>& args,
                     const std::string& lines) {
    return {what, kHexen, 3, hexen(flags, special, args), kHead + lines + kTail};
}

// Activation 1 (player use) keeps the flag word non-zero without adding shared flags.
constexpr int kUse = 1 << 10;

TEST(LinedefBlocks, HexenSpecials) {
    // Specials with their own rule may write zeros or replace themselves. For 5, arg4 is written
    // as 0 although the record holds 9. For 208, the special gives way to alpha, arg1 / 256, so
    // 128 gives 0.50, and arg2 chooses between translucent and add. For 121, 0x10 or 0x20 in arg1
    // replaces the special with one key, and 0x30 holds both bits but writes only wrapmidtex.
    check_blocks(
        write_linedef_record,
        {
            hexen_case("no special, flags 0: playercross twice", 0, 0, {},
                       "playercross = true;\nplayercross = true;\n"),
            hexen_case("1 writes three arguments even when 0", kUse, 1, {},
                       "special = 1;\narg0 = 0;\narg1 = 0;\narg2 = 0;\nplayeruse = true;\n"),
            hexen_case("5 writes four arguments and arg4 0", kUse, 5, {1, 2, 3, 4, 9},
                       "special = 5;\narg0 = 1;\narg1 = 2;\narg2 = 3;\narg3 = 4;\narg4 = 0;\n"
                       "playeruse = true;\n"),
            hexen_case("121 with 0x30: wrapmidtex wins", kUse, 121, {7, 0x30},
                       "wrapmidtex = true;\nplayeruse = true;\n"),
            hexen_case("121 with 0x20", kUse, 121, {7, 0x20},
                       "midtex3d = true;\nplayeruse = true;\n"),
            hexen_case("121 otherwise", kUse, 121, {7, 5, 9},
                       "special = 121;\nid = 7;\nextraflags = 5;\nplayeruse = true;\n"),
            hexen_case("181", kUse, 181, {3, 4, 9, 9, 9},
                       "special = 181;\narg0 = 3;\narg1 = 4;\narg2 = 0;\nplayeruse = true;\n"),
            hexen_case("208 with arg1 0", kUse, 208, {5},
                       "alpha = 0.00;\nrenderstyle = \"translucent\";\nplayeruse = true;\n"),
            hexen_case("208 additive", kUse, 208, {5, 128, 1},
                       "alpha = 0.50;\nrenderstyle = \"add\";\nplayeruse = true;\n"),
            hexen_case("215", kUse, 215, {7, 9, 4},
                       "special = 215;\nid = 7;\narg0 = 0;\narg1 = 9;\nplayeruse = true;\n"),
            hexen_case("222", kUse, 222, {1, 2, 3},
                       "special = 222;\nid = 0;\nscrollbits = 2;\nplayeruse = true;\n"),
            hexen_case("any other: only non-zero arguments", kUse, 200, {0, 7, 0, 0, 3},
                       "special = 200;\narg1 = 7;\narg4 = 3;\nplayeruse = true;\n"),
            hexen_case("any other, all arguments 255", kUse, 255, {255, 255, 255, 255, 255},
                       "special = 255;\narg0 = 255;\narg1 = 255;\narg2 = 255;\narg3 = 255;\n"
                       "arg4 = 255;\nplayeruse = true;\n"),
        });
}

TEST(LinedefBlocks, HexenFlagsAndActivation) {
    // The activation is the three-bit number in bits 10 to 12. In 0xE3FF it is 0, hence
    // playercross; the nine low bits give the shared keys, 0x0200 gives repeatspecial, and the top
    // three bits give the keys after playercross. Repeated keys are part of the expected text, so
    // removing duplicates in the writer would fail these cases. Only a side turns 0xFFFF into -1;
    // vertex 65535 stays as it is.
    check_blocks(
        write_linedef_record,
        {
            hexen_case("activation 0 with a flag: playercross once", 0x0004, 0, {},
                       "twosided = true;\nplayercross = true;\n"),
            hexen_case("activation 2", 2 << 10, 0, {}, "monstercross = true;\n"),
            hexen_case("activation 3", 3 << 10, 0, {}, "impact = true;\n"),
            hexen_case("activation 4", 4 << 10, 0, {}, "playerpush = true;\n"),
            hexen_case("activation 5", 5 << 10, 0, {}, "missilecross = true;\n"),
            hexen_case("activation 6 with blocking: blocking twice", (6 << 10) | 1, 0, {},
                       "blocking = true;\nblocking = true;\n"),
            hexen_case("activation 7: two lines", 7 << 10, 0, {},
                       "missilecross = true;\nimpact = true;\n"),
            hexen_case("shared bits in order, repeat, high bits", 0xE3FF, 0, {},
                       "blocking = true;\nblockmonsters = true;\ntwosided = true;\n"
                       "dontpegtop = true;\ndontpegbottom = true;\nsecret = true;\n"
                       "blocksound = true;\ndontdraw = true;\nmapped = true;\n"
                       "repeatspecial = true;\nplayercross = true;\nmonsteractivate = true;\n"
                       "blockplayers = true;\nblockeverything = true;\n"),
            {"sides and vertices unsigned, 0xFFFF as -1", kHexen, 0,
             hexen_linedef_record(65535, 40000, kUse, 0, {}, 0xFFFF, 65534),
             "linedef //linedef 0 \n{\nplayeruse = true;\nsidefront = -1;\nsideback = 65534;\n"
             "v1 = 65535;\nv2 = 40000;\n}\n\n"},
        });
}

TEST(LinedefBlocks, Doom) {
    auto doom = [](int flags, int special, int tag) {
        return doom_linedef_record(1, 2, flags, special, tag, 0, 0xFFFF);
    };
    // The id is written even for tag 0, but special only when it is not 0. Tag and special are
    // signed, so they can come out as -2 and -1, while vertex 65535 stays positive. A Doom line
    // has no activation, so zero flags add no key here.
    check_blocks(
        write_linedef_record,
        {
            {"flags 0: no flag lines at all", kDoom, 3, doom(0, 0, 0), kHead + "id = 0;\n" + kTail},
            {"tag, special, shared bits", kDoom, 3, doom(0x01FF, 11, 7),
             kHead +
                 "id = 7;\nspecial = 11;\nblocking = true;\nblockmonsters = true;\n"
                 "twosided = true;\ndontpegtop = true;\ndontpegbottom = true;\n"
                 "secret = true;\nblocksound = true;\ndontdraw = true;\nmapped = true;\n" +
                 kTail},
            {"signed tag and special", kDoom, 3, doom(0, -1, -2),
             kHead + "id = -2;\nspecial = -1;\n" + kTail},
            {"bits above the shared ones write nothing", kDoom, 3, doom(0xFE00, 0, 0),
             kHead + "id = 0;\n" + kTail},
            {"two-sided", kDoom, 9, doom_linedef_record(65535, 0, 4, 0, 0, 12, 13),
             "linedef //linedef 9 \n{\nid = 0;\ntwosided = true;\nsidefront = 12;\n"
             "sideback = 13;\nv1 = 65535;\nv2 = 0;\n}\n\n"},
        });
}

// Exact decimal of arg / 256, rounded to two places with a half going up.
std::string alpha_by_decimal_rounding(int arg) {
    char exact[32];
    // Ten places hold the value exactly, since a multiple of 1/256 needs at most eight, so
    // snprintf does no rounding of its own.
    std::snprintf(exact, sizeof exact, "%.10Lf", static_cast<long double>(arg) / 256.0L);
    // Erasing index 1 relies on a single digit before the point, which holds for arguments 0 to
    // 255.
    std::string digits = std::string(exact).erase(1, 1); // "0.1250000000" -> "01250000000"
    // The units digit and two decimals read as one number of hundredths: "012" is 12.
    int hundredths = std::stoi(digits.substr(0, 3));
    // The third decimal alone decides. For 255 the digits start 0996, so 99 goes up to 100 and is
    // shown as 1.00.
    if (digits[3] >= '5')
        ++hundredths;
    char shown[16];
    std::snprintf(shown, sizeof shown, "%d.%02d", hundredths / 100, hundredths % 100);
    return shown;
}

TEST(LinedefBlocks, AlphaOfEveryArgumentRoundsHalfUp) {
    // Pins the helper itself before the loop relies on it. Exact halves occur at 32, 96, 160 and
    // 224, but rounding halves to even would differ only at 32 and 160, giving 0.12 and 0.62.
    EXPECT_EQ(alpha_by_decimal_rounding(32), "0.13");
    EXPECT_EQ(alpha_by_decimal_rounding(160), "0.63");
    for (int arg = 0; arg < 256; ++arg) {
        // Adds the argument to any failure message, since the expectation below is the same line
        // for all 256 values.
        SCOPED_TRACE(arg);
        TextWriter w;
        // The record stays in a named string because the writer is given a raw pointer into it.
        // The argument under test is arg1; arg2 is not given, which selects the translucent style.
        const std::string record = hexen(kUse, 208, {0, arg});
        MapContext map;
        map.format = kHexen;
        write_linedef_record(w, map, 3, reinterpret_cast<const unsigned char*>(record.data()));
        EXPECT_EQ(text_of(w), kHead + "alpha = " + alpha_by_decimal_rounding(arg) +
                                  ";\nrenderstyle = \"translucent\";\nplayeruse = true;\n" + kTail);
    }
}

} // namespace
