// A real UDMF consumer reads every map we write: zdbsp parses each TEXTMAP and builds nodes.
#include "tests/support/harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

struct ConsumerCase {
    std::string wad;
    bool engine;
};

class UdmfConsumer : public ::testing::TestWithParam<ConsumerCase> {};

TEST_P(UdmfConsumer, ZdbspReadsEveryConvertedMap) {
    if (find_program("zdbsp").empty())
        GTEST_SKIP() << "zdbsp is not installed (Debian package zdbsp)";
    const std::string& wad = GetParam().wad;
    const std::string input =
        wad == "sample" ? source_file("examples/sample.wad") : installed_wad(wad);
    if (input.empty())
        GTEST_SKIP() << wad << " is not installed (Debian packages freedoom, freedm)";
    TempDir dir;
    std::vector<std::string> args = {"-i", input, "-o", dir.file("udmf.wad")};
    if (GetParam().engine)
        args.push_back("-engine");
    RunResult convert = run_binary(args);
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
    Wads, UdmfConsumer,
    ::testing::Values(ConsumerCase{"freedoom1.wad", false}, ConsumerCase{"freedoom2.wad", false},
                      ConsumerCase{"freedm.wad", false}, ConsumerCase{"sample", false},
                      ConsumerCase{"freedoom1.wad", true}, ConsumerCase{"freedoom2.wad", true},
                      ConsumerCase{"freedm.wad", true}, ConsumerCase{"sample", true}),
    [](const auto& info) {
        return info.param.wad.substr(0, info.param.wad.find('.')) +
               (info.param.engine ? "_engine" : "");
    });

} // namespace
