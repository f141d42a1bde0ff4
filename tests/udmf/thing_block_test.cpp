/*
 * Compares the text write_thing_record makes from Hexen and Doom thing records with blocks spelled
 * out in full. Each row pairs a binary record with its expected block, and check_blocks takes the
 * rows along with the writer. The two builders hold position, angle and type fixed, so most rows
 * differ only in flags and in the keys these produce.
 */
#include "tests/support/block_case.hpp"
#include "tests/support/wad_builder.hpp"

namespace {

// Expected for flag bits 0x0007. Bit 0x0002 alone gives skill3, so the other two bits account for
// the remaining four keys.
const std::string kSkills =
    "skill1 = true;\nskill2 = true;\nskill3 = true;\nskill4 = true;\nskill5 = true;\n";

// The keys passed in lines follow type, so they must be given in the writer's order.
BlockCase hexen_case(const std::string& what, int flags, int special, const std::vector<int>& args,
                     const std::string& lines) {
    return {what, kHexen, 2, hexen_thing_record(0, -32768, 16, -8, 45, 3001, flags, special, args),
            "thing //thing 2 \n{\nid = 0;\nx = -32768.0;\ny = 16.0;\nheight = -8.0;\nangle = 45;\n"
            "type = 3001;\n" +
                lines + "}\n\n"};
}

BlockCase doom_case(const std::string& what, int flags, const std::string& lines) {
    return {what, kDoom, 4, doom_thing_record(-64, -1, 270, -5, flags),
            "thing //thing 4 \n{\nx = -64.0;\ny = -1.0;\nangle = 270;\ntype = -5;\n" + lines +
                "}\n\n"};
}

// Zero arguments are left out, while a zero special is still written. 0xF8E0 is the complement of
// 0x071F, the bits that the other rows use.
TEST(ThingBlocks, Hexen) {
    check_blocks(
        write_thing_record,
        {
            hexen_case("all skills, no modes", 0x0007, 0, {}, kSkills + "special = 0;\n"),
            hexen_case("every mode bit", 0x0718, 0, {},
                       "ambush = true;\ndormant = true;\nsingle = true;\ncoop = true;\n"
                       "dm = true;\nspecial = 0;\n"),
            hexen_case("bits that produce nothing", 0xF8E0, 0, {}, "special = 0;\n"),
            hexen_case("special and non-zero arguments, unsigned", 0x0002, 80, {0, 200, 0, 255},
                       "skill3 = true;\nspecial = 80;\narg1 = 200;\narg3 = 255;\n"),
            {"thing id and height signed", kHexen, 0,
             hexen_thing_record(-1, 0, 0, 32767, -90, 1, 0, 255, {1, 2, 3, 4, 5}),
             "thing //thing 0 \n{\nid = -1;\nx = 0.0;\ny = 0.0;\nheight = 32767.0;\nangle = -90;\n"
             "type = 1;\nspecial = 255;\narg0 = 1;\narg1 = 2;\narg2 = 3;\narg3 = 4;\narg4 = 5;\n"
             "}\n\n"},
        });
}

// Any of the low four bits brings single, which is why 0x0010 alone lacks it and 0x0017 has all
// three modes.
TEST(ThingBlocks, Doom) {
    check_blocks(
        write_thing_record,
        {
            doom_case("0x0007", 0x0007, kSkills + "single = true;\n"),
            doom_case("0x0017", 0x0017, kSkills + "single = true;\ndm = true;\ncoop = true;\n"),
            doom_case("0x0010 alone", 0x0010, "dm = true;\ncoop = true;\n"),
            doom_case("0x0008: ambush counts as a low bit", 0x0008,
                      "ambush = true;\nsingle = true;\n"),
            doom_case("0x0002", 0x0002, "skill3 = true;\nsingle = true;\n"),
            doom_case("flags 0", 0, ""),
            doom_case("bits 0x0020 and above produce nothing", 0xFFE0, ""),
        });
}

} // namespace
