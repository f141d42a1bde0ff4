// A real UDMF consumer reads every map we write: zdbsp parses each TEXTMAP, builds its nodes and
// writes the map back out with everything it understood.
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace {

struct ConsumerCase {
    std::string wad;
    std::vector<std::string> options;
    std::string name;
};

void PrintTo(const ConsumerCase& c, std::ostream* os) {
    *os << c.name;
}

// What a map holds, as counts of vertices in use, lines, sides and sectors.
using MapCounts = std::map<std::string, std::array<std::size_t, 4>>;

// The vertices that lines use: a node builder prunes the others (the split points that the
// binary map's own node builder added), so these are the ones it must keep.
std::size_t vertices_in_use(const std::string& linedefs, std::size_t record_size) {
    std::set<int> used;
    for (std::size_t at = 0; at + record_size <= linedefs.size(); at += record_size)
        for (std::size_t field : {at, at + 2})
            used.insert(static_cast<unsigned char>(linedefs[field]) |
                        static_cast<unsigned char>(linedefs[field + 1]) << 8);
    return used.size();
}

// From the binary maps: a marker followed by THINGS, then the standard lumps in order.
MapCounts binary_counts(const ParsedWad& wad) {
    MapCounts counts;
    for (std::size_t i = 0; i + 10 < wad.lumps.size(); ++i) {
        if (wad.lumps[i + 1].name != "THINGS" || wad.lumps[i + 10].name != "BLOCKMAP")
            continue;
        const bool hexen = i + 11 < wad.lumps.size() && wad.lumps[i + 11].name == "BEHAVIOR";
        const std::size_t line_size = hexen ? 16 : 14;
        counts[wad.lumps[i].name] = {vertices_in_use(wad.lumps[i + 2].data, line_size),
                                     wad.lumps[i + 2].data.size() / line_size,
                                     wad.lumps[i + 3].data.size() / 30,
                                     wad.lumps[i + 8].data.size() / 26};
    }
    return counts;
}

// From the text maps zdbsp wrote: blocks counted by their keyword lines, for maps that got nodes.
MapCounts text_counts(const ParsedWad& wad, std::map<std::string, std::string>& namespaces) {
    MapCounts counts;
    for (std::size_t i = 0; i + 2 < wad.lumps.size(); ++i) {
        if (wad.lumps[i + 1].name != "TEXTMAP" || wad.lumps[i + 2].name != "ZNODES")
            continue;
        std::array<std::size_t, 4> found{};
        std::istringstream text(wad.lumps[i + 1].data);
        std::string line;
        std::getline(text, namespaces[wad.lumps[i].name]);
        while (std::getline(text, line)) {
            const char* kinds[] = {"vertex", "linedef", "sidedef", "sector"};
            for (std::size_t k = 0; k < 4; ++k)
                found[k] += line == kinds[k];
        }
        counts[wad.lumps[i].name] = found;
    }
    return counts;
}

class UdmfConsumer : public ::testing::TestWithParam<ConsumerCase> {};

TEST_P(UdmfConsumer, ZdbspBuildsEveryMapWithAllItsParts) {
    if (find_program("zdbsp").empty())
        GTEST_SKIP() << "zdbsp is not installed (Debian package zdbsp)";
    const std::string& wad = GetParam().wad;
    const std::string input =
        wad == "sample" ? source_file("examples/sample.wad") : installed_wad(wad);
    if (input.empty())
        GTEST_SKIP() << wad << " is not installed (Debian packages freedoom, freedm)";
    TempDir dir;
    std::vector<std::string> args = {"-i", input, "-o", dir.file("udmf.wad")};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    RunResult convert = run_binary(args);
    ASSERT_EQ(convert.status, 0) << convert.err;

    // -q keeps sides and sectors that no line uses, so that every count can be compared.
    RunResult nodes =
        run_program("zdbsp", {"-q", "-o", dir.file("nodes.wad"), dir.file("udmf.wad")});
    std::string said = nodes.out + nodes.err;
    std::transform(said.begin(), said.end(), said.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(nodes.status, 0) << said;
    EXPECT_EQ(said.find("error"), std::string::npos) << said;

    const MapCounts expected = binary_counts(parse_wad(read_file(input)));
    std::map<std::string, std::string> namespaces;
    const MapCounts built = text_counts(parse_wad(read_file(dir.file("nodes.wad"))), namespaces);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(built, expected);
    // Translated, every map is in the namespace that editors open.
    const bool translated = !GetParam().options.empty() && GetParam().options[0] == "-translate";
    for (const auto& [map, line] : namespaces)
        EXPECT_TRUE(line == "namespace = \"ZDoom\";" ||
                    (!translated && line == "namespace = \"ZDoomTranslated\";"))
            << map << ": " << line;
}

std::vector<ConsumerCase> consumer_cases() {
    std::vector<ConsumerCase> cases;
    const std::pair<std::vector<std::string>, std::string> options[] = {
        {{}, ""},
        {{"-engine"}, "_engine"},
        {{"-translate", "doom"}, "_translated"},
        {{"-translate", "strife"}, "_strife"}};
    for (const std::string wad : {"freedoom1.wad", "freedoom2.wad", "freedm.wad", "sample"})
        for (const auto& [with, suffix] : options)
            cases.push_back({wad, with, wad.substr(0, wad.find('.')) + suffix});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Wads, UdmfConsumer, ::testing::ValuesIn(consumer_cases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
