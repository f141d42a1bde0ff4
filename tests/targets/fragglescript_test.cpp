// How a map's FraggleScript text is read: which sections it has and what "drown" says.
#include "targets/fragglescript.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ScriptCase {
    std::string what;
    std::string text;
    bool has_scripts;
    // Empty means no drown setting was read under level info, which is a different answer from
    // false: "drown = 0" there gives false, while a drown line under [scripts] leaves this empty.
    std::optional<bool> drown;
};

TEST(FraggleScript, Sections) {
    const std::vector<ScriptCase> cases = {
        {"no text", "", false, std::nullopt},
        {"a script section", "[scripts]\nscript 1 { }\n", true, std::nullopt},
        {"case and leading spaces do not count", "   [SCRIPTS]", true, std::nullopt},
        {"control characters read as spaces", "\t[Scripts]\r\n", true, std::nullopt},
        {"a comment is no section", "// [scripts]\n# [scripts]\n; [scripts]\n", false,
         std::nullopt},
        {"level info turns drowning on", "[level info]\ndrown = 1\n[scripts]\n", true, true},
        {"and off", "[level info]\n  Drown=0  \n", false, false},
        {"the last setting counts", "[level info]\ndrown = 1\ndrown = 0", false, false},
        {"drown outside level info means nothing", "[scripts]\ndrown = 1\n", true, std::nullopt},
        {"a script line starting with spaces opens nothing", "[scripts]\n [level info]\ndrown = 1",
         true, std::nullopt},
        {"a later section ends the script", "[scripts]\n[level info]\ndrown = 1", true, true},
        {"other keys are not drown", "[level info]\ndrowning = 1\ndrown2 = 1\n", false,
         std::nullopt},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Fed in pieces of one byte, too: lines run across reads.
        for (std::size_t piece : {c.text.size() + 1, std::size_t(1)}) {
            // The reader carries what was read so far from call to call, so each piece size starts
            // with a fresh one.
            FraggleReader reader;
            // A step of size + 1 hands over the whole text in one call, a step of 1 makes one call
            // per byte. Empty text makes no call, so that case finishes an unused reader.
            for (std::size_t at = 0; at < c.text.size(); at += piece)
                read_fraggle_text(reader, std::string_view(c.text).substr(at, piece));
            // Some texts have no final newline, as where "drown = 0" comes last, so only this call
            // can tell that their last line is complete.
            const FraggleScript found = finish_fraggle_text(reader);
            EXPECT_EQ(found.has_scripts, c.has_scripts);
            EXPECT_EQ(found.drown, c.drown);
        }
    }
}

} // namespace
