/*
 * Fills line and side blocks by hand, runs them through their writers and compares the complete
 * text, so key order, spacing and the blank line after a block are all checked.
 */
#include "udmf/block_writers.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Starts each call with an empty TextWriter, so two writes in one test cannot mix, and copies the
// text out before that writer is destroyed.
template <typename Block>
std::string text(void (*write)(TextWriter&, const Block&), const Block& b) {
    TextWriter w;
    write(w, b);
    return std::string(text_of(w));
}

constexpr BoolKey kBlocking{"blocking"}, kLongest{"abcdefghijklmnopqrstuvw"};

// Keys passed through come first, as written; then the record's keys in the block's order.
TEST(BlockWriters, KeptKeysFirstThenEachOrder) {
    const RawKey kept[] = {{"comment", "\"a \\\"b\\\"\""}, {"user_x", "0x10"}};
    LineBlock line{};
    line.index = 7;
    line.order = LineOrder::IdFirst;
    line.id = 3;
    line.special = 80;
    set_arg(line.args, 2, 9);
    add_key(line.flags, kBlocking);
    add_key(line.flags, kLongest);
    line.side_front = 0;
    line.side_back = -1;
    line.v1 = 1;
    line.v2 = 2;
    line.kept = kept;
    // Only id and special trade places between the two orders, so both expectations can share the
    // rest of the block.
    const std::string tail = "arg2 = 9;\nblocking = true;\nabcdefghijklmnopqrstuvw = true;\n"
                             "sidefront = 0;\nsideback = -1;\nv1 = 1;\nv2 = 2;\n}\n\n";
    EXPECT_EQ(text(write_line_block, line),
              "linedef //linedef 7 \n{\ncomment = \"a \\\"b\\\"\";\nuser_x = 0x10;\nid = 3;\n"
              "special = 80;\n" +
                  tail);
    line.order = LineOrder::SpecialFirst;
    line.kept = {};
    EXPECT_EQ(text(write_line_block, line),
              "linedef //linedef 7 \n{\nspecial = 80;\nid = 3;\n" + tail);
}

TEST(BlockWriters, NamesEscapedWhereTheyMustBe) {
    SideBlock side{};
    side.index = 0;
    // Eight bytes, NUL-padded: five characters are written, and the quote and the backslash each
    // gain a backslash. The bottom texture stays unset and gets no line.
    side.top = texture_name(reinterpret_cast<const unsigned char*>("A\"B\\C\0\0\0"));
    side.middle = texture_name(reinterpret_cast<const unsigned char*>("EIGHTCHR"));
    side.sector = 65535;
    EXPECT_EQ(text(write_side_block, side),
              "sidedef //sidedef 0 \n{\ntexturetop = \"A\\\"B\\\\C\";\n"
              "texturemiddle = \"EIGHTCHR\";\nsector = 65535;\n}\n\n");
}

} // namespace
