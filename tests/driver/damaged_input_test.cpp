/*
 * Builds WADs whose header, directory or lump ranges reach outside the file, passes them through
 * convert_bytes, and checks the output WAD together with the console text and exit status. The
 * first tests damage the header and directory; the later ones damage single lumps that are copied,
 * converted to text or carried along with a map. Two case tables drive loops in which only the
 * damage varies. The common rule is that bytes inside the file are used and the rest is dropped
 * with a warning, and a run that warned ends with status 2 but still yields an output WAD.
 */
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

namespace {

// A header alone makes a complete empty WAD: the magic, a count of 0 and a directory offset of 12,
// the byte just after the header.
const std::string kEmptyPwad = "PWAD" + le32(0) + le32(12);

// The three numbers part ways on damaged input. The first echoes the header's count even when it
// is negative, the second counts the lumps written, and the last counts the directory entries
// handled. A header that promises 3 entries with one present gives 3, 1 and 1.
std::string stdout_for(int numlumps_shown, int output_lumps, int entries_done,
                       const std::string& walk = "") {
    return "open input file and create output file\n" + std::to_string(numlumps_shown) + "\n" +
           walk + "write lumps\nnumlumps " + std::to_string(output_lumps) +
           "\nwrite header\nclose files\n" + std::to_string(entries_done) + "\n";
}

struct HeaderCase {
    std::string what;
    std::string input;
    int numlumps_shown;
    std::string warnings;
};

TEST(DamagedInput, BrokenHeadersGiveAnEmptyPwad) {
    const std::string w = "mapquill: warning: ";
    // The six-byte input needs an explicit length because its literal contains a zero byte. Its
    // count reads as 1 once the missing bytes are taken as zero, and its directory offset as 0.
    // One 16-byte entry cannot fit in 6 bytes, hence the second warning.
    const std::vector<HeaderCase> cases = {
        {"empty file", "", 0, w + "header: only 0 of 12 bytes present; the rest taken as zero\n"},
        {"six bytes", std::string("PWAD\x01\x00", 6), 1,
         w + "header: only 6 of 12 bytes present; the rest taken as zero\n" + w +
             "directory: only 0 of 1 entries lie inside the file (offset 0, file size 6)\n"},
        {"negative count", build_raw_wad(-3, 12, "", {}), -3,
         w + "header: negative lump count -3\n"},
        {"negative directory offset", build_raw_wad(2, -16, "", {{12, 0, "A"}, {12, 0, "B"}}), 2,
         w + "header: negative directory offset -16\n"},
        {"directory beyond the end", build_raw_wad(1, 4000, "", {}), 1,
         w + "directory: only 0 of 1 entries lie inside the file (offset 4000, file size 12)\n"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion = convert_bytes(c.input);
        EXPECT_EQ(conversion.output, kEmptyPwad);
        EXPECT_EQ(conversion.run.out, stdout_for(c.numlumps_shown, 0, 0));
        EXPECT_EQ(conversion.run.err, c.warnings);
        EXPECT_EQ(conversion.run.status, 2);
    }
}

TEST(DamagedInput, DirectoryCutShortIsReadAsFarAsItGoes) {
    // Three entries promised, one present.
    std::string input = build_raw_wad(3, 16, "data", {{12, 4, "PLAYPAL"}});
    // The data fills bytes 12 to 15 and the single entry bytes 16 to 31, so the file has 32 bytes
    // where three entries would need 64.
    Conversion c = convert_bytes(input);
    EXPECT_EQ(c.run.out, stdout_for(3, 1, 1));
    EXPECT_EQ(c.run.err, "mapquill: warning: directory: only 1 of 3 entries lie inside the file "
                         "(offset 16, file size 32)\n");
    ParsedWad out = parse_wad(c.output);
    ASSERT_EQ(out.lumps.size(), 1u);
    EXPECT_EQ(out.lumps[0].data, "data");
    EXPECT_EQ(c.run.status, 2);
}

struct LumpCase {
    std::string what;
    int32_t offset, size; // of a lump named PLAYPAL
    std::string copied;   // the output lump's data
    std::string warning;
};

// A lump may run into the directory: offset 30 lies in the entry's name field at 28..35, which
// leaves "AYPAL" and a zero byte. In the 32-bit case offset and size add up to 4294967264, which
// as a signed 32-bit sum would wrap to -32 and seem to end inside the file. Size 0 claims no
// bytes, so even offset -77 draws no warning.
TEST(DamagedInput, CopiedLumpsKeepOnlyTheirBytesInsideTheFile) {
    // File: 12-byte header, "abcdefgh" at 12..19, one directory entry at 20..35.
    const std::vector<LumpCase> cases = {
        {"negative size", 12, -5, "", "PLAYPAL: negative size -5"},
        {"runs past the end", 30, 100, std::string("AYPAL\0", 6),
         "PLAYPAL: only 6 of 100 bytes lie inside the file (offset 30, file size 36)"},
        {"starts past the end", 500, 4, "",
         "PLAYPAL: only 0 of 4 bytes lie inside the file (offset 500, file size 36)"},
        {"negative offset", -2, 4, "",
         "PLAYPAL: only 0 of 4 bytes lie inside the file (offset -2, file size 36)"},
        {"offset plus size beyond 32 bits", 0x7FFFFFF0, 0x7FFFFFF0, "",
         "PLAYPAL: only 0 of 2147483632 bytes lie inside the file (offset 2147483632, file size "
         "36)"},
        {"size 0 anywhere", -77, 0, "", ""},
        {"wholly inside", 14, 3, "cde", ""},
    };
    for (const LumpCase& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion =
            convert_bytes(build_raw_wad(1, 20, "abcdefgh", {{c.offset, c.size, "PLAYPAL"}}));
        ParsedWad out = parse_wad(conversion.output);
        ASSERT_TRUE(out.well_formed);
        ASSERT_EQ(out.lumps.size(), 1u);
        EXPECT_EQ(out.lumps[0].data, c.copied);
        // Even a lump cut down to nothing keeps its directory entry, which points just behind the
        // header.
        EXPECT_EQ(out.lumps[0].offset, 12);
        EXPECT_EQ(conversion.run.err,
                  c.warning.empty() ? "" : "mapquill: warning: " + c.warning + "\n");
        EXPECT_EQ(conversion.run.status, c.warning.empty() ? 0 : 2);
    }
}

TEST(DamagedInput, RecordLumpsConvertOnlyWholeRecordsInsideTheFile) {
    // THINGS claims 1000 bytes at the end of the file, where two records and 3 bytes remain.
    const std::string things = doom_thing_record(1, 2, 0, 1, 0) + doom_thing_record(3, 4, 0, 2, 0);
    // The three 16-byte entries follow the header directly, so the records appended behind them
    // start at byte 60, where both lumps point.
    const int32_t data_offset = 12 + 3 * 16;
    std::string input =
        build_raw_wad(
            3, 12, "",
            {{0, 0, "MAP01"}, {data_offset, 1000, "THINGS"}, {data_offset, 8, "BEHAVIOR"}}) +
        things + "xyz";
    Conversion c = convert_bytes(input);
    ParsedWad out = parse_wad(c.output);
    ASSERT_TRUE(out.well_formed);
    const std::string textmap = out.lumps[1].data;
    // The space after the number ends it, so thing 10 could not satisfy a search for thing 1.
    EXPECT_NE(textmap.find("thing //thing 1 "), std::string::npos);
    EXPECT_EQ(textmap.find("thing //thing 2 "), std::string::npos);
    EXPECT_NE(c.run.err.find("THINGS: only"), std::string::npos) << c.run.err;
    EXPECT_EQ(c.run.status, 2);
}

TEST(DamagedInput, CarriedBehaviorKeepsOnlyItsBytesInsideTheFile) {
    std::vector<TestLump> lumps = hexen_map("MAP01", square_room(true), "ACS0");
    std::string input = build_wad(lumps);
    // Point BEHAVIOR (the last entry) 2 bytes before the end and claim 50 bytes.
    const std::size_t entry = input.size() - 16;
    // Only the entry's offset and size are replaced. Its name stays and the file keeps its length,
    // so input.size() still gives the offset expected in the warning below. The two bytes left
    // inside the file are the last two of that name.
    input.replace(entry, 8, le32(static_cast<int32_t>(input.size()) - 2) + le32(50));
    Conversion c = convert_bytes(input);
    ParsedWad out = parse_wad(c.output);
    ASSERT_TRUE(out.well_formed);
    ASSERT_EQ(out.lumps.size(), 4u);
    EXPECT_EQ(out.lumps[2].name, "BEHAVIOR");
    EXPECT_EQ(out.lumps[2].size, 2);
    EXPECT_EQ(c.run.err, "mapquill: warning: MAP01: BEHAVIOR: only 2 of 50 bytes lie inside the "
                         "file "
                         "(offset " +
                             std::to_string(input.size() - 2) + ", file size " +
                             std::to_string(input.size()) + ")\n");
    EXPECT_EQ(c.run.status, 2);
}

} // namespace
