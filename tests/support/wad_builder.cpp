/*
 * Builds WADs and their map records as byte strings, and parses finished WADs back into lumps. The
 * record functions each give one record, which callers append to the strings of a MapData;
 * doom_map and hexen_map set these out as a map's lumps, and build_wad works out the directory and
 * passes it to build_raw_wad, which writes the fields it is given unchecked. All numbers go
 * through le16 and le32, so the bytes are little-endian on any host. parse_wad goes the other way
 * and reports bad input through well_formed instead of throwing.
 */
#include "tests/support/wad_builder.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

// Keeps the low 16 bits, so -1 and 0xFFFF both give FF FF; 300, which is 0x012C, gives 2C 01.
std::string le16(int value) {
    auto u = static_cast<uint16_t>(value);
    return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

// The 64-bit parameter takes both negative numbers and unsigned ones such as 0x80000000; the low
// 32 bits are written.
std::string le32(int64_t value) {
    auto u = static_cast<uint32_t>(value);
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((u >> (8 * i)) & 0xFF);
    return bytes;
}

// Longer names are cut at 8 bytes and shorter ones padded with zeros, so a name of exactly 8 has
// no terminator.
std::string name8(const std::string& name) {
    std::string bytes = name.substr(0, 8);
    bytes.resize(8, '\0');
    return bytes;
}

std::string build_wad(const std::vector<TestLump>& lumps, const std::string& magic) {
    std::string body;
    std::vector<RawEntry> entries;
    for (const TestLump& lump : lumps) {
        // Data starts after the 12-byte header. Lumps of 3 and 5 bytes get offsets 12 and 15, and
        // the directory lands at 20.
        entries.push_back({static_cast<int32_t>(12 + body.size()),
                           static_cast<int32_t>(lump.data.size()), lump.name});
        body += lump.data;
    }
    std::string wad = build_raw_wad(static_cast<int32_t>(lumps.size()),
                                    static_cast<int32_t>(12 + body.size()), body, entries);
    // magic must have four characters: a shorter one would shift everything behind it and put the
    // offsets out.
    wad.replace(0, 4, magic.substr(0, 4));
    return wad;
}

std::string build_raw_wad(int32_t numlumps, int32_t directory_offset, const std::string& body,
                          const std::vector<RawEntry>& entries) {
    // The entries are appended straight after body whatever directory_offset says, which is how a
    // test gets a header that disagrees with the file.
    std::string wad = "PWAD" + le32(numlumps) + le32(directory_offset) + body;
    for (const RawEntry& entry : entries)
        wad += le32(entry.offset) + le32(entry.size) + name8(entry.name);
    return wad;
}

std::string vertex_record(int x, int y) {
    return le16(x) + le16(y);
}

std::string sector_record(int floor, int ceiling, const std::string& floor_texture,
                          const std::string& ceiling_texture, int light, int special, int tag) {
    return le16(floor) + le16(ceiling) + name8(floor_texture) + name8(ceiling_texture) +
           le16(light) + le16(special) + le16(tag);
}

std::string sidedef_record(int x_offset, int y_offset, const std::string& upper,
                           const std::string& lower, const std::string& middle, int sector) {
    return le16(x_offset) + le16(y_offset) + name8(upper) + name8(lower) + name8(middle) +
           le16(sector);
}

std::string doom_linedef_record(int v1, int v2, int flags, int special, int tag, int front,
                                int back) {
    return le16(v1) + le16(v2) + le16(flags) + le16(special) + le16(tag) + le16(front) + le16(back);
}

static std::string five_args(const std::vector<int>& args) {
    std::string bytes;
    // Missing arguments become 0 and those past the fifth are ignored, so {} stands for five
    // zeros.
    for (std::size_t i = 0; i < 5; ++i)
        bytes += static_cast<char>(i < args.size() ? args[i] : 0);
    return bytes;
}

std::string hexen_linedef_record(int v1, int v2, int flags, int special,
                                 const std::vector<int>& args, int front, int back) {
    return le16(v1) + le16(v2) + le16(flags) + static_cast<char>(special) + five_args(args) +
           le16(front) + le16(back);
}

std::string doom_thing_record(int x, int y, int angle, int type, int flags) {
    return le16(x) + le16(y) + le16(angle) + le16(type) + le16(flags);
}

std::string hexen_thing_record(int tid, int x, int y, int height, int angle, int type, int flags,
                               int special, const std::vector<int>& args) {
    return le16(tid) + le16(x) + le16(y) + le16(height) + le16(angle) + le16(type) + le16(flags) +
           static_cast<char>(special) + five_args(args);
}

std::vector<TestLump> doom_map(const std::string& marker, const MapData& map) {
    // The lump order is the standard one for a binary map. SEGS, SSECTORS, NODES and BLOCKMAP hold
    // short placeholder texts, not records.
    return {{marker, ""},
            {"THINGS", map.things},
            {"LINEDEFS", map.linedefs},
            {"SIDEDEFS", map.sidedefs},
            {"VERTEXES", map.vertexes},
            {"SEGS", "segs"},
            {"SSECTORS", "ssec"},
            {"NODES", "nodes"},
            {"SECTORS", map.sectors},
            {"REJECT", std::string(1, '\0')}, // nothing rejected
            {"BLOCKMAP", "blockmap"}};
}

std::vector<TestLump> hexen_map(const std::string& marker, const MapData& map,
                                const std::string& behavior) {
    std::vector<TestLump> lumps = doom_map(marker, map);
    // BEHAVIOR goes last, after BLOCKMAP; its presence is what marks a map as Hexen format.
    lumps.push_back({"BEHAVIOR", behavior});
    return lumps;
}

MapData square_room(bool hexen) {
    MapData map;
    // The corners run clockwise, so the front of each line, its right side, faces into the room.
    map.vertexes = vertex_record(0, 0) + vertex_record(0, 256) + vertex_record(256, 256) +
                   vertex_record(256, 0);
    map.sectors = sector_record(0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0);
    for (int i = 0; i < 4; ++i) {
        map.sidedefs += sidedef_record(0, 0, "-", "-", "STARTAN3", 0);
        map.linedefs += hexen ? hexen_linedef_record(i, (i + 1) % 4, 1, 0, {}, i, 0xFFFF)
                              : doom_linedef_record(i, (i + 1) % 4, 1, 0, 0, i, 0xFFFF);
    }
    map.things = hexen ? hexen_thing_record(0, 128, 128, 0, 90, 1, 0x0707, 0, {})
                       : doom_thing_record(128, 128, 90, 1, 7);
    return map;
}

static int32_t field32(const std::string& bytes, std::size_t at) {
    uint32_t u = 0;
    // The cast to unsigned char stops a byte of 0x80 or more from being sign-extended over the
    // higher bits. The caller must make sure that four bytes are there.
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<int32_t>(u);
}

// Each failed check returns what was read so far with well_formed still false, so a caller can
// look at the header or the earlier lumps of a damaged file.
ParsedWad parse_wad(const std::string& bytes) {
    ParsedWad wad;
    if (bytes.size() < 12)
        return wad;
    wad.magic = bytes.substr(0, 4);
    wad.numlumps = field32(bytes, 4);
    wad.directory_offset = field32(bytes, 8);
    const int64_t size = static_cast<int64_t>(bytes.size());
    // The sum is done in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32 bits and
    // pass the check.
    if (wad.numlumps < 0 || wad.directory_offset < 12 ||
        wad.directory_offset + 16 * int64_t(wad.numlumps) > size)
        return wad;
    for (int32_t i = 0; i < wad.numlumps; ++i) {
        std::size_t at = static_cast<std::size_t>(wad.directory_offset) + 16 * std::size_t(i);
        ParsedLump lump;
        lump.offset = field32(bytes, at);
        lump.size = field32(bytes, at + 4);
        lump.name = bytes.substr(at + 8, 8);
        // Drops the zero padding; a full 8-byte name has no zero, find gives npos, and the whole
        // name is kept.
        lump.name = lump.name.substr(0, lump.name.find('\0'));
        if (lump.offset < 0 || lump.size < 0 || int64_t(lump.offset) + lump.size > size)
            return wad;
        lump.data = bytes.substr(static_cast<std::size_t>(lump.offset),
                                 static_cast<std::size_t>(lump.size));
        wad.lumps.push_back(lump);
    }
    wad.well_formed = true;
    return wad;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file throws, so it can't be taken for an empty one.
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}
