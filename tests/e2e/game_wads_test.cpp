// Whole game WADs from the distribution's packages, converted and checked lump by lump.
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

namespace {

// The search resumes one character after each hit, so overlapping matches count separately.
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The test's own reading of a game WAD, independent of the converter's name tests: these WADs
// name their maps E1M1-E4M9 or MAP01-MAP32, each followed by the ten Doom-format lumps.
const std::vector<std::string> kDoomMapLumps = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                                "SEGS",   "SSECTORS", "NODES",    "SECTORS",
                                                "REJECT", "BLOCKMAP"};

// The name alone is not enough: the ten lumps must follow in exactly this order, and a marker too
// close to the end of the directory fails the bounds check. The caller relies on this when it
// reads the ten lumps after the marker without checking again.
bool is_game_map_marker(const std::vector<ParsedLump>& lumps, std::size_t i) {
    const std::string& name = lumps[i].name;
    auto digit = [](char c, char low, char high) { return c >= low && c <= high; };
    const bool episode_map = name.size() == 4 && name[0] == 'E' && digit(name[1], '1', '4') &&
                             name[2] == 'M' && digit(name[3], '1', '9');
    // The digit tests let through 00 to 39. MAP00 is excluded by name, and the text comparison
    // rejects 33 to 39; it orders like numbers because both sides have two digits.
    const bool numbered_map = name.size() == 5 && name.starts_with("MAP") &&
                              digit(name[3], '0', '3') && digit(name[4], '0', '9') &&
                              name != "MAP00" && name.substr(3) <= "32";
    if (!episode_map && !numbered_map)
        return false;
    for (std::size_t k = 0; k < kDoomMapLumps.size(); ++k)
        if (i + 1 + k >= lumps.size() || lumps[i + 1 + k].name != kDoomMapLumps[k])
            return false;
    return true;
}

// The parameter is the WAD's file name, which installed_wad turns into a path, or into an empty
// string when the WAD is not installed.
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
    // The closing number equals the input's lump count, so the lumps absorbed into maps have to be
    // counted as handled too.
    EXPECT_TRUE(c.run.out.ends_with("close files\n" + std::to_string(in.numlumps) + "\n"));
    const ParsedWad out = parse_wad(c.output);
    ASSERT_TRUE(out.well_formed);

    // Maps each binary lump to the text that opens its blocks and to its record size in bytes. A
    // THINGS lump of 50 bytes must give 50 / 10 = 5 thing blocks.
    const std::vector<std::pair<std::string, std::pair<std::string, std::size_t>>> kinds = {
        {"THINGS", {"thing //thing ", 10}},       {"LINEDEFS", {"linedef //linedef ", 14}},
        {"SIDEDEFS", {"sidedef //sidedef ", 30}}, {"VERTEXES", {"vertex //vertex ", 4}},
        {"SECTORS", {"sector //sector ", 26}},
    };
    // The input index i and the output index o advance at different rates: an ordinary lump moves
    // both by one, while a map takes eleven input lumps and gives three output lumps.
    std::size_t o = 0, maps = 0;
    for (std::size_t i = 0; i < in.lumps.size(); ++i) {
        const ParsedLump& lump = in.lumps[i];
        if (is_game_map_marker(in.lumps, i)) {
            ++maps;
            ASSERT_LT(o + 2, out.lumps.size());
            EXPECT_EQ(out.lumps[o].name, lump.name);
            EXPECT_EQ(out.lumps[o].size, 0);
            ASSERT_EQ(out.lumps[o + 1].name, "TEXTMAP");
            const std::string& textmap = out.lumps[o + 1].data;
            for (std::size_t k = 1; k <= 10; ++k) {
                for (const auto& [name, block] : kinds) {
                    if (in.lumps[i + k].name == name) {
                        // The leading newline restricts matches to the start of a line.
                        EXPECT_EQ(count_of(textmap, "\n" + block.first),
                                  in.lumps[i + k].data.size() / block.second)
                            << lump.name << " " << name;
                    }
                }
            }
            EXPECT_EQ(out.lumps[o + 2].name, "ENDMAP");
            o += 3;
            // Skips the ten map lumps; the loop's own step then passes the marker.
            i += 10;
            continue;
        }
        ASSERT_LT(o, out.lumps.size());
        EXPECT_EQ(out.lumps[o].name, lump.name);
        EXPECT_TRUE(out.lumps[o].data == lump.data) << lump.name;
        ++o;
    }
    // Catches surplus lumps at the end of the output, which the loop over the input would not
    // reach.
    EXPECT_EQ(o, out.lumps.size());
    // Guards against a marker test that never matches, which would leave the map checks unused.
    EXPECT_GT(maps, 0u);
}

// The engine targets copy text maps as they are, so their own output converts into itself.
TEST_P(GameWad, EngineTargetsConvertTheirOwnOutputIntoItself) {
    const std::string path = installed_wad(GetParam());
    if (path.empty())
        GTEST_SKIP() << GetParam() << " is not installed (Debian packages freedoom, freedm)";
    for (const std::vector<std::string>& target :
         {std::vector<std::string>{"-engine"}, {"-translate", "doom"}}) {
        SCOPED_TRACE(target[0]);
        TempDir dir;
        std::vector<std::string> first = {"-i", path, "-o", dir.file("once.wad")};
        std::vector<std::string> second = {"-i", dir.file("once.wad"), "-o", dir.file("twice.wad")};
        // Both runs get the same switches; only then is the second expected to be an exact copy of
        // the first.
        first.insert(first.end(), target.begin(), target.end());
        second.insert(second.end(), target.begin(), target.end());
        ASSERT_EQ(run_binary(first).status, 0);
        const RunResult again = run_binary(second);
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_TRUE(read_file(dir.file("once.wad")) == read_file(dir.file("twice.wad")));
    }
}

INSTANTIATE_TEST_SUITE_P(Freedoom, GameWad,
                         ::testing::Values("freedoom1.wad", "freedoom2.wad", "freedm.wad"),
                         [](const auto& info) {
                             // Test names may not contain a dot, so the extension is cut off:
                             // freedoom1.wad becomes freedoom1.
                             return info.param.substr(0, info.param.find('.'));
                         });

} // namespace
