// Writes a large WAD for the benchmark: MAPS maps, alternately Doom and Hexen format, each
// with THINGS_PER_MAP things and proportionate lines, sides, vertices and sectors of varied
// content, interleaved with ordinary lumps totalling ORDINARY_MB.
// Run: make_large_wad PATH [ORDINARY_MB] [MAPS] [THINGS_PER_MAP]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Entries are gathered in memory while lump data is written, because the directory goes into the
// file after all of it.
struct Entry {
    uint32_t offset, size;
    std::string name;
};

// The arithmetic wraps at 32 bits and the upper 24 bits of the new state are returned. The low
// bits of such a generator repeat in short cycles (the lowest just alternates), which would show
// in the remainders taken below. The caller holds the state, so equal arguments give an equal
// file.
uint32_t next_random(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void put16(std::string& bytes, uint32_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

// Cuts or pads to exactly eight bytes, since the records have fixed sizes; an eight-letter name
// such as SSECTORS fills the field with no zero at its end.
void put_name(std::string& bytes, const char* name) {
    std::string padded(name);
    padded.resize(8, '\0');
    bytes += padded;
}

std::string records(const std::string& kind, bool hexen, uint32_t count, uint32_t& state) {
    static const char* textures[] = {"-", "STARTAN3", "BROWN1", "SW1COMP", "DOOR3", "F"};
    std::string bytes;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t r = next_random(state);
        if (kind == "THINGS") {
            if (hexen)
                put16(bytes, r % 50);
            for (int k = 0; k < 2; ++k)
                put16(bytes, next_random(state));
            if (hexen)
                put16(bytes, r % 64);
            put16(bytes, (r % 8) * 45);
            put16(bytes, 1 + r % 3000);
            put16(bytes, next_random(state) & 0x07FF);
            if (hexen)
                for (int k = 0; k < 6; ++k)
                    bytes += static_cast<char>(k == 0 || r % 4 == 0 ? next_random(state) : 0);
        } else if (kind == "LINEDEFS") {
            // Both ends stay below count, and main passes the same count for lines and vertices,
            // so they name existing vertices. With 12000 lines, r = 11999 joins vertex 11999 to
            // vertex 0.
            put16(bytes, r % count);
            put16(bytes, (r + 1) % count);
            put16(bytes, next_random(state) & (hexen ? 0xFFFF : 0x01FF));
            if (hexen) {
                static const uint8_t specials[] = {0, 0, 0, 1, 5, 121, 181, 208, 215, 222, 80, 12};
                bytes += static_cast<char>(specials[r % sizeof specials]);
                for (int k = 0; k < 5; ++k)
                    bytes += static_cast<char>(next_random(state));
            } else {
                // For example, r = 208 gives special 68 and tag 8, while r = 204 gives special 64
                // and tag 0, not being a multiple of 8.
                put16(bytes, r % 4 == 0 ? r % 140 : 0);
                put16(bytes, r % 8 == 0 ? r % 100 : 0);
            }
            put16(bytes, r % (2 * count));
            put16(bytes, r % 2 ? 0xFFFF : (r >> 3) % (2 * count));
        } else if (kind == "SIDEDEFS") {
            put16(bytes, r % 4 ? 0 : r % 128);
            put16(bytes, r % 8 ? 0 : r % 64);
            for (int k = 0; k < 3; ++k)
                put_name(bytes, textures[next_random(state) % 6]);
            put16(bytes, r % 500);
        } else if (kind == "VERTEXES") {
            put16(bytes, next_random(state));
            put16(bytes, next_random(state));
        } else { // SECTORS
            put16(bytes, r % 256);
            put16(bytes, 128 + r % 256);
            put_name(bytes, textures[r % 6]);
            put_name(bytes, "CEIL3_5");
            put16(bytes, 96 + r % 160);
            put16(bytes, r % 10 ? 0 : r % 20);
            put16(bytes, r % 5 ? 0 : r % 60);
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_large_wad PATH [ORDINARY_MB] [MAPS] [THINGS_PER_MAP]\n");
        return 1;
    }
    const uint32_t ordinary_mb = argc > 2 ? std::atoi(argv[2]) : 280;
    const uint32_t maps = argc > 3 ? std::atoi(argv[3]) : 32;
    const uint32_t things = argc > 4 ? std::atoi(argv[4]) : 4000;
    // The x makes the open fail when the path already exists, so an earlier file is not
    // overwritten.
    std::FILE* out = std::fopen(argv[1], "wbx");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<Entry> entries;
    uint32_t position = 12, state = 12345;
    // The position is counted here, not asked of the file, so lump data must be written through
    // this function for the directory's offsets to hold.
    auto add = [&](const std::string& name, const std::string& data) {
        std::fwrite(data.data(), 1, data.size(), out);
        entries.push_back({position, static_cast<uint32_t>(data.size()), name});
        position += static_cast<uint32_t>(data.size());
    };
    std::fwrite("PWAD\0\0\0\0\0\0\0\0", 1, 12, out);
    const uint32_t ordinary_per_map = ordinary_mb * (1u << 20) / maps;
    for (uint32_t m = 0; m < maps; ++m) {
        std::string ordinary(ordinary_per_map, '\0');
        for (char& c : ordinary)
            c = static_cast<char>(next_random(state));
        add("GFX" + std::to_string(m), ordinary);
        const bool hexen = m % 2 == 1;
        char marker[9];
        std::snprintf(marker, sizeof marker, "MAP%02u", m % 99 + 1);
        add(marker, "");
        const uint32_t lines = things * 3;
        add("THINGS", records("THINGS", hexen, things, state));
        add("LINEDEFS", records("LINEDEFS", hexen, lines, state));
        add("SIDEDEFS", records("SIDEDEFS", hexen, lines * 3 / 2, state));
        add("VERTEXES", records("VERTEXES", hexen, lines, state));
        for (const char* node : {"SEGS", "SSECTORS", "NODES"})
            add(node, std::string(things * 4, '\x11'));
        add("SECTORS", records("SECTORS", hexen, things / 2, state));
        add("REJECT", std::string(things / 8, '\0'));
        add("BLOCKMAP", std::string(things, '\x22'));
        // The explicit length keeps the zero byte after ACS, where a plain literal would end.
        if (hexen)
            add("BEHAVIOR", std::string("ACS\0", 4) + std::string(4096, '\x33'));
    }
    for (const Entry& entry : entries) {
        std::string bytes;
        put16(bytes, entry.offset & 0xFFFF);
        put16(bytes, entry.offset >> 16);
        put16(bytes, entry.size & 0xFFFF);
        put16(bytes, entry.size >> 16);
        put_name(bytes, entry.name.c_str());
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    }
    std::string header = "PWAD";
    // The count's upper half is written as zero, so there must be fewer than 65536 entries. A Doom
    // map adds 12 and a Hexen map 13, which makes 400 for the default 32 maps.
    put16(header, static_cast<uint32_t>(entries.size()));
    put16(header, 0);
    put16(header, position & 0xFFFF);
    put16(header, position >> 16);
    std::fseek(out, 0, SEEK_SET);
    std::fwrite(header.data(), 1, header.size(), out);
    // Closing flushes what is still buffered, so a failure there becomes the exit status.
    return std::fclose(out) == 0 ? 0 : 1;
}
