/*
 * Pairs binary vertex, sector and sidedef records with the exact block text expected for them, and
 * passes each table to check_blocks with the writer under test. A case gives the map format and
 * the record's index, which reappears in the block's header comment. The tables concentrate on the
 * ends of number ranges, on keys that depend on the format, and on names that are cut, escaped or
 * left out.
 */
#include "tests/support/block_case.hpp"
#include "tests/support/wad_builder.hpp"

namespace {

TEST(GeometryBlocks, Vertices) {
    // Coordinates are signed 16-bit values written with a decimal part, while the index is
    // unsigned, so 65535 must not turn into -1.
    check_blocks(write_vertex_record,
                 {{"origin", kDoom, 0, vertex_record(0, 0),
                   "vertex //vertex 0 \n{\nx = 0.0;\ny = 0.0;\n}\n\n"},
                  {"extremes", kHexen, 65535, vertex_record(-32768, 32767),
                   "vertex //vertex 65535 \n{\nx = -32768.0;\ny = 32767.0;\n}\n\n"}});
}

TEST(GeometryBlocks, Sectors) {
    const std::string head = "sector //sector 7 \n{\nheightfloor = -8;\nheightceiling = 256;\n";
    // The format picks the key: type for Doom, special for Hexen. A special of -1 becomes 0 in
    // both, yet a negative tag or light level keeps its sign. The Hexen cases show dropactors for
    // tags 5 and -2, so the test is for non-zero, not positive.
    check_blocks(
        write_sector_record,
        {{"doom, untagged", kDoom, 7, sector_record(-8, 256, "FLAT1", "F_SKY1", 192, 9, 0),
          head + "texturefloor = \"FLAT1\";\ntextureceiling = \"F_SKY1\";\ntype = 9;\nid = 0;\n"
                 "lightlevel = 192;\n}\n\n"},
         {"hexen, tagged", kHexen, 7, sector_record(-8, 256, "FLAT1", "F_SKY1", 192, 9, 5),
          head + "texturefloor = \"FLAT1\";\ntextureceiling = \"F_SKY1\";\nspecial = 9;\nid = 5;\n"
                 "dropactors = true;\nlightlevel = 192;\n}\n\n"},
         {"special -1, negative tag", kHexen, 7, sector_record(-8, 256, "-", "", -1, -1, -2),
          head + "texturefloor = \"-\";\ntextureceiling = \"\";\nspecial = 0;\nid = -2;\n"
                 "dropactors = true;\nlightlevel = -1;\n}\n\n"},
         {"doom special -1", kDoom, 7, sector_record(-8, 256, "-", "-", 0, -1, 0),
          head + "texturefloor = \"-\";\ntextureceiling = \"-\";\ntype = 0;\nid = 0;\n"
                 "lightlevel = 0;\n}\n\n"},
         {"8-character names, no terminator", kDoom, 7,
          sector_record(-8, 256, "ABCDEFGH", "12345678", 0, 0, 0),
          head + "texturefloor = \"ABCDEFGH\";\ntextureceiling = \"12345678\";\ntype = 0;\n"
                 "id = 0;\nlightlevel = 0;\n}\n\n"},
         {"quotes and backslashes escaped", kDoom, 7,
          sector_record(-8, 256, "A\"B", "C\\D", 0, 0, 0),
          head + "texturefloor = \"A\\\"B\";\ntextureceiling = \"C\\\\D\";\ntype = 0;\n"
                 "id = 0;\nlightlevel = 0;\n}\n\n"}});
}

TEST(GeometryBlocks, Sidedefs) {
    std::string after_nul = sidedef_record(0, 0, "-", "-", "-", 1);
    // The top name starts at byte 4, after two 16-bit offsets. The explicit length 8 is needed
    // because a plain literal would end at its NUL.
    after_nul.replace(4, 8, std::string("AB\0CDEFG", 8)); // bytes after a NUL are not the name
    // The record stores upper, lower, middle, but the block writes top, middle, bottom. Zero
    // offsets are left out, whereas sector 0 is written. In the escaping case the top name is two
    // backslashes, long enough to be kept and doubled to four; the lone quote is a one-character
    // name and is dropped.
    check_blocks(
        write_sidedef_record,
        {{"no textures, no offsets", kDoom, 0, sidedef_record(0, 0, "-", "-", "-", 3),
          "sidedef //sidedef 0 \n{\nsector = 3;\n}\n\n"},
         {"one-character names are left out too", kDoom, 1, sidedef_record(0, -4, "A", "", "B", 0),
          "sidedef //sidedef 1 \n{\noffsety = -4;\nsector = 0;\n}\n\n"},
         {"top, middle, bottom order", kDoom, 2,
          sidedef_record(-16, 8, "UPPER", "LOWER", "MIDDLE12", 65535),
          "sidedef //sidedef 2 \n{\ntexturetop = \"UPPER\";\ntexturemiddle = \"MIDDLE12\";\n"
          "texturebottom = \"LOWER\";\noffsetx = -16;\noffsety = 8;\nsector = 65535;\n}\n\n"},
         {"name cut at its NUL", kDoom, 3, after_nul,
          "sidedef //sidedef 3 \n{\ntexturetop = \"AB\";\nsector = 1;\n}\n\n"},
         {"escaping", kDoom, 4, sidedef_record(0, 0, "\\\\", "-", "\"", 0),
          "sidedef //sidedef 4 \n{\ntexturetop = \"\\\\\\\\\";\nsector = 0;\n}\n\n"}});
}

} // namespace
