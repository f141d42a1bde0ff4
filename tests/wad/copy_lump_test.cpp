// Carried lumps take the path that measures fastest here (bench/copy_paths): large positioned
// reads straight into the output's buffer, never through the read-ahead window.
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"
#include "wad/copy_lump.hpp"

#include <gtest/gtest.h>

namespace {

TEST(CopyLump, LargeLumpsBypassTheReadAheadWindow) {
    TempDir dir;
    std::string bytes(5 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 4096);
    write_file(dir.file("in.bin"), "head" + bytes);
    InputFile in;
    OutputFile out;
    ASSERT_TRUE(open_input(in, dir.file("in.bin")));
    ASSERT_EQ(create_output(out, dir.file("out.bin")), 0);
    Console console;
    LumpEntry entry{4, static_cast<int32_t>(bytes.size()), make_name("BIG")};
    EXPECT_EQ(copy_lump(out, in, entry, console), int64_t(bytes.size()));
    EXPECT_EQ(in.window, nullptr) << "the lump went through the read-ahead window";
    ASSERT_TRUE(finish_output(out));
    close_input(in);
    EXPECT_TRUE(read_file(dir.file("out.bin")) == bytes);
    EXPECT_EQ(console.warnings, 0);
}

} // namespace
