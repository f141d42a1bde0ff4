// Writes a map for the benchmark of the teleport-destination search: LINES long lines side by
// side, all spanning one height, and beside each a thing of TYPE at that height (14, a teleport
// destination, for the search; any other type for an ordinary map of the same size).
// Run: make_teleport_wad PATH TYPE [LINES]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void put16(std::string& bytes, uint32_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& bytes, uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

void put_name(std::string& bytes, const std::string& name) {
    std::string padded = name;
    padded.resize(8, '\0');
    bytes += padded;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_teleport_wad PATH TYPE [LINES]\n");
        return 1;
    }
    const uint32_t type = static_cast<uint32_t>(std::atoi(argv[2]));
    const uint32_t lines = argc > 3 ? static_cast<uint32_t>(std::atoi(argv[3])) : 30000;
    std::string things, linedefs, sidedefs, vertexes, sectors;
    // Lines two units apart from x = -30000 east, each from y = -1000 up to 1000.
    for (uint32_t i = 0; i < lines; ++i) {
        const uint32_t x = static_cast<uint32_t>(-30000 + 2 * int32_t(i)) & 0xFFFF;
        put16(vertexes, x);
        put16(vertexes, static_cast<uint32_t>(-1000) & 0xFFFF);
        put16(vertexes, x);
        put16(vertexes, 1000);
        put16(linedefs, 2 * i);
        put16(linedefs, 2 * i + 1);
        put16(linedefs, 4); // two-sided
        put16(linedefs, 0);
        put16(linedefs, 0);
        put16(linedefs, 0);
        put16(linedefs, 1);
        put16(things, (x - 1) & 0xFFFF);
        put16(things, 0);
        put16(things, 0);
        put16(things, type);
        put16(things, 7);
    }
    for (uint32_t s = 0; s < 2; ++s) {
        put16(sidedefs, 0);
        put16(sidedefs, 0);
        put_name(sidedefs, "-");
        put_name(sidedefs, "-");
        put_name(sidedefs, "-");
        put16(sidedefs, s);
        put16(sectors, 0);
        put16(sectors, 128);
        put_name(sectors, "FLAT1");
        put_name(sectors, "FLAT1");
        put16(sectors, 160);
        put16(sectors, 0);
        put16(sectors, s); // one tagged sector, one untagged
    }
    const std::vector<std::pair<std::string, std::string>> lumps = {
        {"MAP01", ""},          {"THINGS", things}, {"LINEDEFS", linedefs}, {"SIDEDEFS", sidedefs},
        {"VERTEXES", vertexes}, {"SEGS", ""},       {"SSECTORS", ""},       {"NODES", ""},
        {"SECTORS", sectors},   {"REJECT", ""},     {"BLOCKMAP", ""}};
    std::string wad = "PWAD";
    std::string data, directory;
    for (const auto& [name, bytes] : lumps) {
        put32(directory, 12 + static_cast<uint32_t>(data.size()));
        put32(directory, static_cast<uint32_t>(bytes.size()));
        put_name(directory, name);
        data += bytes;
    }
    put32(wad, static_cast<uint32_t>(lumps.size()));
    put32(wad, 12 + static_cast<uint32_t>(data.size()));
    wad += data + directory;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(wad.data(), 1, wad.size(), out) != wad.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "make_teleport_wad: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
