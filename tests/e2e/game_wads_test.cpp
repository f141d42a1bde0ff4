// Whole game WADs from the distribution's packages, converted and checked lump by lump.
#include "driver/convert.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

namespace {

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class GameWad : public ::testing::TestWithParam<std::string> {};

TEST_P(GameWad, EveryLumpCarriedAndEveryMapConverted) {
    const std::string path = installed_wad(GetParam());
    if (path.empty())
        GTEST_SKIP() << GetParam() << " is not installed (Debian packages freedoom, freedm)";
    const ParsedWad in = parse_wad(read_file(path));
    ASSERT_TRUE(in.well_formed);
    Conversion c = convert_bytes(read_file(path));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    EXPECT_EQ(c.run.err, "");
    EXPECT_TRUE(c.run.out.ends_with("close files\n" + std::to_string(in.numlumps) + "\n"));
    const ParsedWad out = parse_wad(c.output);
    ASSERT_TRUE(out.well_formed);

    const std::vector<std::pair<std::string, std::pair<std::string, std::size_t>>> kinds = {
        {"THINGS", {"thing //thing ", 10}},       {"LINEDEFS", {"linedef //linedef ", 14}},
        {"SIDEDEFS", {"sidedef //sidedef ", 30}}, {"VERTEXES", {"vertex //vertex ", 4}},
        {"SECTORS", {"sector //sector ", 26}},
    };
    std::size_t o = 0, maps = 0;
    for (std::size_t i = 0; i < in.lumps.size(); ++i) {
        const ParsedLump& lump = in.lumps[i];
        if (passes_marker_test(lump.name)) {
            ++maps;
            ASSERT_LT(o + 2, out.lumps.size());
            EXPECT_EQ(out.lumps[o].name, lump.name);
            EXPECT_EQ(out.lumps[o].size, 0);
            ASSERT_EQ(out.lumps[o + 1].name, "TEXTMAP");
            const std::string& textmap = out.lumps[o + 1].data;
            for (std::size_t k = 1; k <= 10; ++k) {
                for (const auto& [name, block] : kinds) {
                    if (in.lumps[i + k].name == name) {
                        EXPECT_EQ(count_of(textmap, "\n" + block.first),
                                  in.lumps[i + k].data.size() / block.second)
                            << lump.name << " " << name;
                    }
                }
            }
            EXPECT_EQ(out.lumps[o + 2].name, "ENDMAP");
            o += 3;
            i += 10;
            continue;
        }
        if (is_map_lump_name(lump.name) || is_map_name(lump.name))
            continue;
        ASSERT_LT(o, out.lumps.size());
        EXPECT_EQ(out.lumps[o].name, lump.name);
        EXPECT_TRUE(out.lumps[o].data == lump.data) << lump.name;
        ++o;
    }
    EXPECT_EQ(o, out.lumps.size());
    EXPECT_GT(maps, 0u);
}

INSTANTIATE_TEST_SUITE_P(Freedoom, GameWad,
                         ::testing::Values("freedoom1.wad", "freedoom2.wad", "freedm.wad"),
                         [](const auto& info) {
                             return info.param.substr(0, info.param.find('.'));
                         });

} // namespace
