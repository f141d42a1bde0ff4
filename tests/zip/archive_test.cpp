// Zip archives in, the same archive out with each map WAD converted as it would be on its own.
#include "tests/support/harness.hpp"
#include "tests/support/node_fixtures.hpp"
#include "tests/support/wad_builder.hpp"
#include "tests/support/zip_builder.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds the value from the highest byte down, so bytes 50 4B 05 06 give 0x06054B50. The cast to
// unsigned char keeps bytes above 0x7F from being sign-extended into the higher bits. The index is
// not checked, so four bytes must exist from at onwards.
uint32_t u32(const std::string& b, std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return v;
}
uint16_t u16(const std::string& b, std::size_t at) {
    return uint16_t(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// The result always has size bytes. A stream that stops early leaves the rest zero, and the return
// code is not looked at, so read_zip's CRC comparison is what exposes data that did not inflate
// properly.
std::string inflate_raw(const std::string& data, std::size_t size) {
    std::string out(size, '\0');
    z_stream z{};
    // Negative window bits select raw deflate with no zlib header or trailer, which is how zip
    // entries hold their data.
    inflateInit2(&z, -15);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return out;
}

// An entry of an archive as its central directory and its local header give it.
struct ReadEntry {
    std::string name, comment, extra, stored, data; // stored: local header to the data's end
    uint16_t method = 0, time = 0, date = 0, needed = 0, flags = 0;
    uint32_t crc = 0, local_offset = 0;
    bool crc_right = false;
};
// The default state, with no entries and well_formed false, is also what read_zip returns when it
// finds no end record.
struct ReadZip {
    std::vector<ReadEntry> entries;
    std::string comment;
    bool well_formed = false; // no bytes before, between or after the parts
};

// Finds the end record from the back of the file, walks the central directory it points to, and
// follows each entry to its local header. While walking, it checks that the parts lie end to end.
// Offsets inside the archive are taken as they come, so this suits archives whose structure is
// expected to hold.
ReadZip read_zip(const std::string& b) {
    ReadZip zip;
    // The end record is 22 bytes plus the archive comment, so this is the last place it can start.
    std::size_t end = b.size() < 22 ? 0 : b.size() - 22;
    // A signature counts only if its comment length reaches exactly to the end of the file, which
    // keeps a chance match inside the comment from being taken. With the 14-byte comment "made by
    // a test", the record is found 36 bytes before the end.
    while (end > 0 && !(u32(b, end) == 0x06054B50 && end + 22 + u16(b, end + 20) == b.size()))
        --end;
    // The search stops at offset 0 without testing it, so the signature is tested again here. The
    // length test must come first, because u32 would read past a shorter string.
    if (b.size() < 22 || u32(b, end) != 0x06054B50)
        return zip;
    zip.comment = b.substr(end + 22);
    // The first local header is expected at offset 0, so bytes in front of it make the archive not
    // well formed.
    std::size_t at = u32(b, end + 16), expected_local = 0;
    zip.well_formed = true;
    for (int i = 0; i < u16(b, end + 10); ++i) {
        ReadEntry e;
        e.flags = u16(b, at + 8);
        e.method = u16(b, at + 10);
        e.time = u16(b, at + 12);
        e.date = u16(b, at + 14);
        e.crc = u32(b, at + 16);
        const uint32_t csize = u32(b, at + 20), size = u32(b, at + 24);
        const uint16_t n = u16(b, at + 28), x = u16(b, at + 30), c = u16(b, at + 32);
        e.local_offset = u32(b, at + 42);
        e.name = b.substr(at + 46, n);
        e.extra = b.substr(at + 46 + n, x);
        e.comment = b.substr(at + 46 + n + x, c);
        // A central header is 46 fixed bytes followed by name, extra field and comment. A ten-byte
        // name with neither of the others moves on by 56.
        at += 46 + n + x + c;
        const std::size_t local = e.local_offset;
        // The version needed comes from the local header, while the fields above come from the
        // central directory.
        e.needed = u16(b, local + 4);
        // The local header has its own name and extra lengths, which may differ from the central
        // ones, so the start of the data has to be worked out from them.
        const std::size_t data_at = local + 30 + u16(b, local + 26) + u16(b, local + 28);
        std::size_t data_end = data_at + csize;
        // Flag bit 3 means a data descriptor follows the data: CRC and two sizes in 12 bytes, or
        // 16 when the optional signature leads it.
        if (e.flags & 8)
            data_end += u32(b, data_end) == 0x08074B50 ? 16 : 12;
        e.stored = b.substr(local, data_end - local);
        const std::string raw = b.substr(data_at, csize);
        e.data = e.method == 8 ? inflate_raw(raw, size) : raw;
        e.crc_right =
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())) == e.crc;
        // Each local header must begin where the previous entry ended, so a gap, an overlap or a
        // directory in another order than the data clears the flag for good.
        zip.well_formed &= local == expected_local;
        expected_local = data_end;
        zip.entries.push_back(e);
    }
    // The last entry must end where the directory starts, and the directory must end where the end
    // record starts.
    zip.well_formed &= expected_local == u32(b, end + 16) && at == end;
    return zip;
}

std::string sample() {
    return read_file(source_file("examples/sample.wad"));
}

TEST(Archives, TheSampleInAnArchive) {
    const std::string zip = build_zip({zip_entry("sample.wad", sample())}, "made by a test");
    const Conversion wad = convert_bytes(sample());
    const Conversion archive = convert_bytes(zip);
    EXPECT_EQ(archive.run.status, 0) << archive.run.err;
    EXPECT_EQ(archive.run.err, "");
    // The entry's own console output is that of the WAD converted alone, framed by a line naming
    // the entry and the closing count.
    EXPECT_EQ(archive.run.out,
              "entry sample.wad\n" + wad.run.out + "archive: 1 entries, 1 converted\n");
    const ReadZip out = read_zip(archive.output);
    ASSERT_TRUE(out.well_formed);
    ASSERT_EQ(out.entries.size(), 1u);
    EXPECT_EQ(out.entries[0].data, wad.output);
    EXPECT_TRUE(out.entries[0].crc_right);
    EXPECT_EQ(out.entries[0].method, 8);
    // Version 2.0, the one the zip format asks for when an entry is deflated.
    EXPECT_EQ(out.entries[0].needed, 20);
    EXPECT_EQ(out.comment, "made by a test");
}

// Freedoom 2's first three maps as WADs of their own, beside entries of every other kind.
std::string map_wad(const std::string& iwad, const std::string& marker) {
    // The WAD header holds the lump count at offset 4 and the directory's offset at 8. Each
    // directory record is 16 bytes: offset, size, then an eight-byte name.
    const uint32_t count = u32(iwad, 4), directory = u32(iwad, 8);
    std::vector<TestLump> lumps;
    for (uint32_t i = 0; i < count; ++i) {
        // Going through c_str() cuts the name at its first NUL. A name that fills all eight bytes
        // ends at the substring's own terminator.
        const std::string name = iwad.substr(directory + 16 * i + 8, 8).c_str();
        // Copying starts at the marker and goes on until 11 lumps are held, the marker and the ten
        // after it. If the marker is absent, the list stays empty.
        if (name == marker || (!lumps.empty() && lumps.size() < 11))
            lumps.push_back({name, iwad.substr(u32(iwad, directory + 16 * i),
                                               u32(iwad, directory + 16 * i + 4))});
    }
    return build_wad(lumps);
}

TEST(Archives, MapWadsBesideOtherEntries) {
    const std::string freedoom2 = installed_wad("freedoom2.wad");
    if (freedoom2.empty())
        GTEST_SKIP() << "freedoom2.wad is not installed (Debian package freedoom)";
    const std::string iwad = read_file(freedoom2);
    const std::string textures = build_wad({{"TEXTURE1", "t"}, {"PNAMES", "p"}});
    const std::string udmf =
        build_wad({{"MAP07", ""}, {"TEXTMAP", "namespace = \"ZDoom\";\n"}, {"ENDMAP", ""}});
    ZipEntry readme = zip_entry("readme.txt", "hello", false);
    readme.comment = "a stored entry";
    ZipEntry map02 = zip_entry("maps/MAP02.wad", map_wad(iwad, "MAP02"));
    // The input entry carries a data descriptor. Its converted form must not, which the test of
    // flag bit 8 below checks.
    map02.descriptor = true;
    // The length is given because the fourth byte is NUL, and the string would otherwise end after
    // three. The bytes form one extra field: a two-byte tag, the length 5 and five bytes of
    // content.
    map02.extra = std::string("UT\x05\x00\x03\x01\x02\x03\x04", 9);
    const std::vector<ZipEntry> entries = {
        readme,
        zip_entry("maps/", "", false),
        zip_entry("maps/map01.wad", map_wad(iwad, "MAP01")),
        map02,
        zip_entry("maps/map03.wad", map_wad(iwad, "MAP03"), false),
        zip_entry("textures.wad", textures),
        zip_entry("udmf.wad", udmf),
        zip_entry("decorate.txt", std::string(5000, 'd')),
    };
    const std::string zip = build_zip(entries, "archive comment");
    const ReadZip in = read_zip(zip);
    // Checks the builder's archive first, since every comparison below takes its expected values
    // from it.
    ASSERT_TRUE(in.well_formed);
    for (const std::vector<std::string>& target :
         std::vector<std::vector<std::string>>{{}, {"-engine"}, {"-translate", "doom"}}) {
        SCOPED_TRACE(target.empty() ? "default" : target[0]);
        const Conversion archive = convert_bytes(zip, target);
        EXPECT_EQ(archive.run.status, 0) << archive.run.err;
        const ReadZip out = read_zip(archive.output);
        ASSERT_TRUE(out.well_formed);
        EXPECT_EQ(out.comment, "archive comment");
        // This has to stop the test on a mismatch, because the loop indexes both lists by the same
        // i.
        ASSERT_EQ(out.entries.size(), entries.size());
        std::string expected_out;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const ReadEntry& before = in.entries[i];
            const ReadEntry& after = out.entries[i];
            SCOPED_TRACE(before.name);
            EXPECT_EQ(after.name, before.name);
            EXPECT_EQ(after.comment, before.comment);
            EXPECT_EQ(after.extra, before.extra);
            EXPECT_EQ(after.time, before.time);
            EXPECT_EQ(after.date, before.date);
            EXPECT_TRUE(after.crc_right);
            // Matches the three map WADs in either case, but not the "maps/" directory entry,
            // which must be copied like the other entries.
            if (before.name.starts_with("maps/map") || before.name.starts_with("maps/MAP")) {
                const Conversion alone = convert_bytes(before.data, target);
                EXPECT_EQ(after.data, alone.output);
                EXPECT_EQ(after.method, 8);
                EXPECT_EQ(after.flags & 8, 0);
                expected_out += "entry " + before.name + "\n" + alone.run.out;
            } else {
                // Compares everything from the local header to the end of the data, so an entry
                // that was inflated and deflated again would fail even with equal contents.
                EXPECT_EQ(after.stored, before.stored);
            }
        }
        // The count of 8 includes the directory entry and the stored text, not only the WADs.
        EXPECT_EQ(archive.run.out, expected_out + "archive: 8 entries, 3 converted\n");

        // Other zip readers, where installed, check the archive too, so the result does not rest
        // on read_zip alone.
        TempDir dir;
        write_file(dir.file("out.pk3"), archive.output);
        if (!find_program("unzip").empty()) {
            const RunResult tested = run_program("unzip", {"-tq", dir.file("out.pk3")});
            EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
        }
        if (!find_program("python3").empty()) {
            // testzip() returns the name of the first bad entry or None, so the script exits with
            // 0 only when no entry is bad.
            const RunResult tested = run_program(
                "python3", {"-c",
                            "import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1])."
                            "testzip() is not None)",
                            dir.file("out.pk3")});
            EXPECT_EQ(tested.status, 0) << tested.err;
        }
    }
}

// Status 1 means the archive was refused and no output exists. Status 2 means an output was
// written with a warning about the entry.
TEST(Archives, DamagedArchives) {
    const std::string wad = sample();
    ZipEntry bad_crc = zip_entry("maps/a.wad", wad);
    bad_crc.crc_delta = 1;
    ZipEntry bad_size = zip_entry("maps/a.wad", wad);
    bad_size.size_delta = -3;
    ZipEntry unknown = zip_entry("maps/a.wad", wad);
    unknown.method = 14;
    ZipEntry encrypted = zip_entry("maps/a.wad", wad);
    encrypted.extra_flags = 1;
    ZipEntry renamed = zip_entry("maps/a.wad", wad);
    renamed.local_name = "maps/b.wad";
    const std::string good = build_zip({zip_entry("maps/a.wad", wad), zip_entry("b.txt", "bb")});
    std::string overlapping = good;
    // The second central header names the first entry's local header.
    const std::size_t second = overlapping.find("PK\x01\x02", overlapping.find("PK\x01\x02") + 4);
    // Offset 42 of a central header is the local header's offset. Zero makes b.txt point at the
    // header of maps/a.wad, the first in the file.
    overlapping.replace(second + 42, 4, std::string(4, '\0'));
    std::string zip64 = good;
    // With no archive comment, the end record is the last 22 bytes, and the directory's offset
    // sits 16 bytes into it. All ones there is the marker that sends a reader to the ZIP64
    // records.
    zip64.replace(zip64.size() - 22 + 16, 4, "\xFF\xFF\xFF\xFF");
    // Data that inflates to a WAD header and then breaks off.
    std::string garbage = build_zip({zip_entry("maps/a.wad", wad)});
    // The data ends at 30 header bytes plus the ten-byte name plus the compressed size, read at
    // offset 18. The 16 bytes overwritten begin 24 before that end, so the early part still
    // inflates and the headers stay intact.
    garbage.replace(30 + 10 + u32(garbage, 18) - 24, 16, std::string(16, '\xFF'));

    struct Case {
        std::string what;
        std::string zip;
        int status;
        std::string err; // contained in standard error
    };
    // Cutting 30 bytes in the first case removes the whole 22-byte end record and 8 bytes of the
    // directory before it.
    for (const Case& c : std::vector<Case>{
             {"cut short", good.substr(0, good.size() - 30), 1,
              "mapquill: cannot read the archive: no end of central directory record ends the "
              "file\n"},
             {"CRC wrong", build_zip({bad_crc}), 2,
              "mapquill: warning: maps/a.wad: its CRC-32 does not match"},
             {"size lying", build_zip({bad_size}), 2, "mapquill: warning: maps/a.wad: inflates to"},
             {"overlapping", overlapping, 2,
              "mapquill: warning: b.txt: overlaps the entry before it; left out\n"},
             {"unknown method", build_zip({unknown}), 2,
              "mapquill: warning: maps/a.wad: stored by method 14"},
             {"encrypted", build_zip({encrypted}), 2,
              "mapquill: warning: maps/a.wad: encrypted; copied as it is stored\n"},
             {"no WAD", build_zip({zip_entry("maps/a.wad", "not a wad at all")}), 2,
              "mapquill: warning: maps/a.wad: named like a WAD but holds none"},
             {"cannot be inflated", garbage, 2,
              "mapquill: warning: maps/a.wad: its data cannot be inflated; copied as it is "
              "stored\n"},
             {"local header disagrees", build_zip({renamed}), 2,
              "mapquill: warning: maps/a.wad: its local header disagrees"},
             {"ZIP64", zip64, 1, "mapquill: ZIP64 archives are not supported yet\n"},
             {"damaged WAD inside",
              build_zip({zip_entry("maps/a.wad", wad.substr(0, wad.size() - 20))}), 2,
              "mapquill: warning: maps/a.wad: directory: only"},
         }) {
        SCOPED_TRACE(c.what);
        const Conversion out = convert_bytes(c.zip);
        EXPECT_EQ(out.run.status, c.status);
        EXPECT_NE(out.run.err.find(c.err), std::string::npos) << out.run.err;
        EXPECT_EQ(out.output_exists, c.status != 1);
        // Holds for the overlapping case as well: leaving an entry out must not leave a gap or a
        // stale count in the output.
        if (c.status == 2) {
            EXPECT_TRUE(read_zip(out.output).well_formed);
        }
    }
}

// Warnings and notes about a converted entry's maps name the entry first.
TEST(Archives, MessagesNameTheEntry) {
    MapData room = square_room(false);
    room.linedefs += doom_linedef_record(0, 2, 0x1000, 0, 0, 0, 0xFFFF);
    std::vector<TestLump> lumps = doom_map("MAP07", room);
    lumps[3].data += "x"; // SIDEDEFS with an incomplete record
    const Conversion out =
        convert_bytes(build_zip({zip_entry("maps/map07.wad", build_wad(lumps))}), {"-engine"});
    // Notes alone leave the exit status at 0.
    EXPECT_EQ(out.run.status, 0) << out.run.err;
    EXPECT_NE(out.run.err.find("mapquill: note: maps/map07.wad: MAP07: "), std::string::npos)
        << out.run.err;
}

} // namespace

namespace {

// What a WAD run prints on standard error, as an archive's entry prints it: naming the entry.
std::string as_entry_err(const std::string& err, const std::string& entry) {
    std::string out;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        for (const std::string prefix : {"mapquill: note: ", "mapquill: warning: "})
            if (line.starts_with(prefix))
                line = prefix + entry + ": " + line.substr(prefix.size());
        out += line + "\n";
    }
    return out;
}

// Builds a one-sector triangle as a text map in the given namespace. Its first line has a special
// and an argument.
std::string text_map_wad(const std::string& space, bool behavior) {
    std::vector<TestLump> lumps = {
        {"MAP01", ""},
        {"TEXTMAP", "namespace = \"" + space +
                        "\";\nthing { x = 32; y = 32; type = 1; }\nvertex { x = 0; y = 0; }\n"
                        "vertex { x = 64; y = 0; }\nvertex { x = 0; y = 64; }\nsector { }\n"
                        "sidedef { sector = 0; }\nlinedef { v1 = 0; v2 = 1; sidefront = 0; "
                        "special = 1; arg0 = 3; }\nlinedef { v1 = 1; v2 = 2; sidefront = 0; }\n"
                        "linedef { v1 = 2; v2 = 0; sidefront = 0; }\n"}};
    // BEHAVIOR has to go in before ENDMAP, which closes the map's lumps.
    if (behavior)
        lumps.push_back({"BEHAVIOR", "ACS"});
    lumps.push_back({"ENDMAP", ""});
    return build_wad(lumps);
}

// Each WAD entry converts exactly when its WAD alone would have a map converted: a binary map
// under every target, a text map in a translated namespace under -translate; and then it reads
// as that WAD converted alone, console and status included.
TEST(Archives, EntriesConvertAsTheirWadsWould) {
    const std::string binary = wad_of(two_rooms());
    // The engine target's output serves as an input below: its map is already text, so only
    // -translate converts it again.
    const std::string engine_output = convert_bytes(binary, {"-engine"}).output;
    std::vector<TestLump> both;
    // The text map's marker becomes MAP02, and the binary WAD's lumps follow it, giving one WAD
    // with a map of each kind.
    for (const ParsedLump& lump : parse_wad(text_map_wad("Doom", false)).lumps)
        both.push_back({lump.name == "MAP01" ? "MAP02" : lump.name, lump.data});
    for (const ParsedLump& lump : parse_wad(binary).lumps)
        both.push_back({lump.name, lump.data});
    // The two flags state the expected outcome: binary_map converts under every target,
    // translated_text only under -translate. A WAD with neither is copied as stored.
    struct Entry {
        std::string name, wad;
        bool binary_map, translated_text;
        bool deflate = true;
    };
    const std::vector<Entry> entries = {
        {"maps/binary.wad", binary, true, false},
        {"maps/MAP01.wad", engine_output, false, true, false},
        {"maps/map02.wad", engine_output, false, true},
        {"maps/both.wad", build_wad(both), true, true},
        {"maps/behavior.wad", text_map_wad("ZDoomTranslated", true), false, true},
        {"maps/heretic.wad", text_map_wad("heretic", false), false, true},
        {"maps/zdoom.wad", text_map_wad("ZDoom", false), false, false},
        {"textures.wad", build_wad({{"TEXTURE1", "t"}}), false, false},
    };
    std::vector<ZipEntry> zipped;
    for (const Entry& e : entries)
        zipped.push_back(zip_entry(e.name, e.wad, e.deflate));
    const std::string zip = build_zip(zipped);
    const ReadZip in = read_zip(zip);
    for (const std::vector<std::string>& target : std::vector<std::vector<std::string>>{
             {}, {"-engine"}, {"-translate", "doom"}, {"-translate", "heretic"}}) {
        // Only the -translate targets have two arguments.
        const bool translates = target.size() == 2;
        // The last argument is used because the first would give both -translate runs the same
        // label.
        SCOPED_TRACE(target.empty() ? "default" : target.back());
        const Conversion archive = convert_bytes(zip, target);
        const ReadZip out = read_zip(archive.output);
        ASSERT_TRUE(out.well_formed);
        ASSERT_EQ(out.entries.size(), entries.size());
        std::string expected_out, expected_err;
        int converted = 0, status = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(entries[i].name);
            if (entries[i].binary_map || (translates && entries[i].translated_text)) {
                const Conversion alone = convert_bytes(entries[i].wad, target);
                EXPECT_EQ(out.entries[i].data, alone.output);
                expected_out += "entry " + entries[i].name + "\n" + alone.run.out;
                expected_err += as_entry_err(alone.run.err, entries[i].name);
                // The archive's status is expected to be the highest among its converted entries.
                status = std::max(status, alone.run.status);
                ++converted;
            } else {
                EXPECT_EQ(out.entries[i].stored, in.entries[i].stored);
            }
        }
        EXPECT_EQ(archive.run.out, expected_out + "archive: " + std::to_string(entries.size()) +
                                       " entries, " + std::to_string(converted) + " converted\n");
        // Compared whole, so a copied entry that printed any message would fail here.
        EXPECT_EQ(archive.run.err, expected_err);
        EXPECT_EQ(archive.run.status, status);
    }
}

} // namespace
