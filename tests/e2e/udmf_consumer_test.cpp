// A real UDMF consumer reads every map we write: zdbsp parses each TEXTMAP and builds nodes.
#include "tests/support/harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

class UdmfConsumer : public ::testing::TestWithParam<std::string> {};

TEST_P(UdmfConsumer, ZdbspReadsEveryConvertedMap) {
    if (find_program("zdbsp").empty())
        GTEST_SKIP() << "zdbsp is not installed (Debian package zdbsp)";
    const std::string input =
        GetParam() == "sample" ? source_file("examples/sample.wad") : installed_wad(GetParam());
    if (input.empty())
        GTEST_SKIP() << GetParam() << " is not installed (Debian packages freedoom, freedm)";
    TempDir dir;
    RunResult convert = run_binary({"-i", input, "-o", dir.file("udmf.wad")});
    ASSERT_EQ(convert.status, 0) << convert.err;

    RunResult nodes = run_program("zdbsp", {"-o", dir.file("nodes.wad"), dir.file("udmf.wad")});
    std::string said = nodes.out + nodes.err;
    std::transform(said.begin(), said.end(), said.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(nodes.status, 0) << said;
    EXPECT_EQ(said.find("error"), std::string::npos) << said;
    EXPECT_NE(said.find("----"), std::string::npos) << said; // it did read maps
}

INSTANTIATE_TEST_SUITE_P(
    Wads, UdmfConsumer, ::testing::Values("freedoom1.wad", "freedoom2.wad", "freedm.wad", "sample"),
    [](const auto& info) { return info.param.substr(0, info.param.find('.')); });

} // namespace
