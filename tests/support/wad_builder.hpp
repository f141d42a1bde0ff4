// Small WADs built in memory, for tests, the fuzz corpus and the bundled sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestLump {
    std::string name;
    std::string data;
};

// A directory entry written as given, for damaged inputs.
struct RawEntry {
    int32_t offset;
    int32_t size;
    std::string name; // up to 8 bytes, may hold anything
};

std::string le16(int value);
std::string le32(int64_t value);
std::string name8(const std::string& name);

// Header, then the lumps' data back to back, then the directory.
std::string build_wad(const std::vector<TestLump>& lumps, const std::string& magic = "PWAD");
// Header with the given fields, then body, then the entries, which refer into the file as given.
std::string build_raw_wad(int32_t numlumps, int32_t directory_offset, const std::string& body,
                          const std::vector<RawEntry>& entries);

// Binary map records.
std::string vertex_record(int x, int y);
std::string sector_record(int floor, int ceiling, const std::string& floor_texture,
                          const std::string& ceiling_texture, int light, int special, int tag);
std::string sidedef_record(int x_offset, int y_offset, const std::string& upper,
                           const std::string& lower, const std::string& middle, int sector);
std::string doom_linedef_record(int v1, int v2, int flags, int special, int tag, int front,
                                int back);
std::string hexen_linedef_record(int v1, int v2, int flags, int special,
                                 const std::vector<int>& args, int front, int back);
std::string doom_thing_record(int x, int y, int angle, int type, int flags);
std::string hexen_thing_record(int tid, int x, int y, int height, int angle, int type, int flags,
                               int special, const std::vector<int>& args);

struct MapData {
    std::string things, linedefs, sidedefs, vertexes, sectors;
};

// Marker, the ten standard lumps (node lumps holding a few bytes); Hexen adds BEHAVIOR.
std::vector<TestLump> doom_map(const std::string& marker, const MapData& map);
std::vector<TestLump> hexen_map(const std::string& marker, const MapData& map,
                                const std::string& behavior);
// One square room with a player start, in either format.
MapData square_room(bool hexen);

// A parsed output WAD.
struct ParsedLump {
    std::string name;
    int32_t offset;
    int32_t size;
    std::string data;
};
struct ParsedWad {
    std::string magic;
    int32_t numlumps = 0;
    int32_t directory_offset = 0;
    std::vector<ParsedLump> lumps;
    bool well_formed = false; // header and every entry inside the file
};
ParsedWad parse_wad(const std::string& bytes);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
