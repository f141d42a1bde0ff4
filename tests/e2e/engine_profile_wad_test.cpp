// The -engine switch on a whole game WAD: the same console output, the node lumps added, and
// TEXTMAPs that differ from the default ones only in the keys the profile is about.
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace {

struct Block {
    std::string header;
    // A set, so the order of assignments within a block does not count as a difference.
    std::set<std::string> lines;
};

// A line containing " //" opens a block, and later assignments go to the newest one. Assignments
// above the first header, such as a namespace line, are dropped and so never compared.
std::vector<Block> blocks_of(const std::string& textmap) {
    std::vector<Block> blocks;
    std::istringstream in(textmap);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(" //") != std::string::npos)
            blocks.push_back({line, {}});
        else if (!blocks.empty() && line.find(" = ") != std::string::npos)
            blocks.back().lines.insert(line);
    }
    return blocks;
}

std::string key_of(const std::string& line) {
    return line.substr(0, line.find(" = "));
}

TEST(EngineProfileWad, Freedoom2DiffersOnlyInTheProfileKeys) {
    const std::string path = installed_wad("freedoom2.wad");
    if (path.empty())
        GTEST_SKIP() << "freedoom2.wad is not installed (Debian package freedoom)";
    TempDir dir;
    RunResult plain = run_binary({"-i", path, "-o", dir.file("plain.wad")});
    RunResult engine = run_binary({"-i", path, "-o", dir.file("engine.wad"), "-engine"});
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(engine.status, 0);
    // The same lines, but for the count of output lumps, which the node lumps raise.
    auto without_count = [](std::string out) {
        const std::size_t at = out.find("numlumps ");
        return at == std::string::npos ? out : out.erase(at, out.find('\n', at) - at);
    };
    EXPECT_EQ(without_count(engine.out), without_count(plain.out));
    EXPECT_NE(engine.out, plain.out);

    const ParsedWad a = parse_wad(read_file(dir.file("plain.wad")));
    ParsedWad b = parse_wad(read_file(dir.file("engine.wad")));
    // The binary map's own tree, blockmap and reject table, which the default target drops.
    std::erase_if(b.lumps, [](const ParsedLump& lump) {
        return lump.name == "ZNODES" || lump.name == "BLOCKMAP" || lump.name == "REJECT";
    });
    ASSERT_EQ(a.lumps.size(), b.lumps.size());
    const std::set<std::string> allowed = {
        "type", "special", "arg0",   "passuse", "midtex3d",    "blockplayers", "single",
        "coop", "dm",      "friend", "alpha",   "renderstyle", "dropactors"};
    std::size_t changed_blocks = 0;
    for (std::size_t i = 0; i < a.lumps.size(); ++i) {
        ASSERT_EQ(a.lumps[i].name, b.lumps[i].name);
        if (a.lumps[i].name != "TEXTMAP") {
            EXPECT_TRUE(a.lumps[i].data == b.lumps[i].data) << a.lumps[i].name;
            continue;
        }
        const std::vector<Block> x = blocks_of(a.lumps[i].data), y = blocks_of(b.lumps[i].data);
        ASSERT_EQ(x.size(), y.size());
        for (std::size_t k = 0; k < x.size(); ++k) {
            ASSERT_EQ(x[k].header, y[k].header);
            std::vector<std::string> differing;
            std::set_symmetric_difference(x[k].lines.begin(), x[k].lines.end(), y[k].lines.begin(),
                                          y[k].lines.end(), std::back_inserter(differing));
            for (const std::string& line : differing)
                EXPECT_TRUE(allowed.count(key_of(line))) << x[k].header << ": " << line;
            changed_blocks += !differing.empty();
        }
    }
    EXPECT_GT(changed_blocks, 10000u); // the things alone, in every map
}

} // namespace
