// Converted game WADs converted again with -translate: the default's and -engine's text maps
// become ZDoom maps, and -engine's load as the binary original does under -translate.
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Despite the name, keys holds whole assignment lines such as "id = 1;", so a changed value counts
// as a difference too.
struct Block {
    std::string kind;
    std::vector<std::string> keys; // sorted
};

// Finds each " //" and takes the text before it on that line as the kind, so "thing //thing 0"
// gives "thing". The lines between the braces become the keys, sorted because has and
// loads_differently depend on that order.
std::vector<Block> blocks_of(const std::string& textmap) {
    std::vector<Block> blocks;
    for (std::size_t at = textmap.find(" //"); at != std::string::npos;
         at = textmap.find(" //", at + 1)) {
        // On the first line of the text rfind finds nothing and returns npos; adding 1 wraps that
        // to 0, the start of the text.
        const std::size_t start = textmap.rfind('\n', at) + 1;
        Block block{textmap.substr(start, at - start), {}};
        const std::size_t end = textmap.find("}\n", at);
        for (std::size_t line = textmap.find("{\n", at) + 2; line < end;
             line = textmap.find('\n', line) + 1)
            block.keys.push_back(textmap.substr(line, textmap.find('\n', line) - line));
        std::sort(block.keys.begin(), block.keys.end());
        blocks.push_back(block);
        // Resumes the search behind the closing brace, so a " //" inside the block does not start
        // another one.
        at = end;
    }
    return blocks;
}

// Keyed by the name of the lump before each TEXTMAP, which is the map's marker. The loop starts at
// 1 so that this lump exists; if a name repeats, the later map wins.
std::map<std::string, std::string> textmaps_of(const std::string& wad) {
    std::map<std::string, std::string> maps;
    const std::vector<ParsedLump> lumps = parse_wad(wad).lumps;
    for (std::size_t i = 1; i < lumps.size(); ++i)
        if (lumps[i].name == "TEXTMAP")
            maps[lumps[i - 1].name] = lumps[i].data;
    return maps;
}

bool has(const Block& b, const std::string& key) {
    return std::binary_search(b.keys.begin(), b.keys.end(), key);
}

// Where loading a text map differs from loading the binary map: the secret-door rule that keeps
// monsters from secret use lines is the binary loader's only, and so is giving destinations of
// tag-0 teleports id 1.
bool loads_differently(const Block& text, const Block& binary) {
    // extra holds lines found only in the text map's result, missing those found only in the
    // binary's.
    std::vector<std::string> extra, missing;
    std::set_difference(text.keys.begin(), text.keys.end(), binary.keys.begin(), binary.keys.end(),
                        std::back_inserter(extra));
    std::set_difference(binary.keys.begin(), binary.keys.end(), text.keys.begin(), text.keys.end(),
                        std::back_inserter(missing));
    // The line may gain monsteractivate and nothing else, and only if the binary's version is a
    // secret line used by the player.
    if (text.kind == "linedef")
        return missing.empty() && extra == std::vector<std::string>{"monsteractivate = true;"} &&
               has(binary, "secret = true;") && has(binary, "playeruse = true;");
    // The reverse case: the binary loader's result has id 1, the text map's lacks it, and nothing
    // else may differ.
    if (text.kind == "thing")
        return extra.empty() && missing == std::vector<std::string>{"id = 1;"};
    return false;
}

class TextMapWad : public ::testing::TestWithParam<std::string> {};

TEST_P(TextMapWad, ConvertedOutputsTranslateAgain) {
    // The sample comes from the source tree, so this case does not depend on an installed package.
    const std::string path =
        GetParam() == "sample.wad" ? source_file("examples/sample.wad") : installed_wad(GetParam());
    if (path.empty())
        GTEST_SKIP() << GetParam() << " is not installed (Debian packages freedoom, freedm)";
    const std::string original = read_file(path);
    const std::vector<std::string> translate = {"-translate", "doom"};
    const Conversion binary = convert_bytes(original, translate);
    for (const std::vector<std::string>& first :
         std::vector<std::vector<std::string>>{{}, {"-engine"}}) {
        SCOPED_TRACE(first.empty() ? "default" : "-engine");
        const Conversion once = convert_bytes(original, first);
        const Conversion again = convert_bytes(once.output, translate);
        ASSERT_EQ(again.run.status, 0) << again.run.err;
        for (const auto& [map, text] : textmaps_of(again.output))
            EXPECT_TRUE(text.starts_with("namespace = \"ZDoom\";")) << map;
        // A translated output must pass through the same translation unchanged.
        EXPECT_EQ(convert_bytes(again.output, translate).output, again.output);
        // Only -engine's output is compared with the direct translation; the default's is checked
        // for success, namespace and stability.
        if (first.empty())
            continue;
        const std::map<std::string, std::string> from_binary = textmaps_of(binary.output);
        for (const auto& [map, text] : textmaps_of(again.output)) {
            SCOPED_TRACE(map);
            // Blocks are compared by index, so both conversions must write them in the same order
            // and number.
            const std::vector<Block> a = blocks_of(text), b = blocks_of(from_binary.at(map));
            ASSERT_EQ(a.size(), b.size());
            int differing = 0;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (a[i].keys != b[i].keys) {
                    ++differing;
                    EXPECT_TRUE(loads_differently(a[i], b[i]))
                        << a[i].kind << " " << i << ": " << ::testing::PrintToString(a[i].keys)
                        << " against " << ::testing::PrintToString(b[i].keys);
                }
            // Accepted differences do not fail the test, but their count is printed so that a
            // sudden rise can be noticed.
            if (differing > 0)
                std::printf("%s: %d blocks differ as the loaders do\n", map.c_str(), differing);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Installed, TextMapWad,
                         ::testing::Values("sample.wad", "freedoom1.wad", "freedoom2.wad",
                                           "freedm.wad"),
                         [](const auto& info) {
                             return info.param.substr(0, info.param.find('.'));
                         });

} // namespace
