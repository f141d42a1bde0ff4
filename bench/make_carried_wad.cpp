// Writes a WAD made mostly of lumps that a conversion carries byte for byte: every lump of
// SOURCE (Freedoom 2, say) beside four lumps of 100 MB of varied bytes; or, with "renamed",
// four copies of SOURCE's lumps with every map marker and map lump renamed, so that nothing
// converts and only runs of small lumps are copied.
// Run: make_carried_wad SOURCE PATH [MB_PER_LUMP | renamed]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

uint32_t get32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

void put32(std::FILE* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), out);
}

std::string slurp(const char* path) {
    std::string bytes;
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        return bytes;
    char chunk[1 << 16];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        bytes.append(chunk, got);
    std::fclose(in);
    return bytes;
}

struct Entry {
    uint32_t offset, size;
    std::string name; // 8 bytes
};

// Map markers and map lumps, by name, as a conversion would take them.
bool names_a_map_part(const std::string& name8) {
    const std::string name = name8.substr(0, name8.find('\0'));
    static const char* const kMapLumps[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                            "SEGS",   "SSECTORS", "NODES",    "SECTORS",
                                            "REJECT", "BLOCKMAP", "BEHAVIOR", "SCRIPTS"};
    for (const char* lump : kMapLumps)
        if (std::string(lump).find(name) != std::string::npos)
            return true;
    return name.rfind("MAP", 0) == 0 || (name.size() >= 3 && name[0] == 'E' && name[1] >= '1' &&
                                         name[1] <= '9' && name[2] == 'M');
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_carried_wad SOURCE PATH [MB_PER_LUMP]\n");
        return 1;
    }
    const std::string source = slurp(argv[1]);
    if (source.size() < 12) {
        std::fprintf(stderr, "make_carried_wad: cannot read %s\n", argv[1]);
        return 1;
    }
    const bool renamed = argc > 3 && std::string(argv[3]) == "renamed";
    const uint32_t big = (argc > 3 && !renamed ? static_cast<uint32_t>(std::atoi(argv[3])) : 100)
                         << 20;
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out)
        return 1;
    std::vector<Entry> entries;
    uint32_t at = 12;
    std::fseek(out, 12, SEEK_SET);
    const uint32_t count = get32(source, 4), directory = get32(source, 8);
    uint32_t state = 12345, bigs = 0;
    std::vector<char> chunk(1 << 20);
    for (uint32_t copy = 0; renamed && copy < 4; ++copy) {
        for (uint32_t i = 0; i < count; ++i) {
            const std::size_t e = directory + 16 * std::size_t(i);
            const uint32_t offset = get32(source, e), size = get32(source, e + 4);
            std::string name = source.substr(e + 8, 8);
            if (names_a_map_part(name)) {
                char fresh[16];
                std::snprintf(fresh, sizeof fresh, "R%07u", copy * count + i);
                name.assign(fresh, 8);
            }
            entries.push_back({at, size, name});
            std::fwrite(source.data() + offset, 1, size, out);
            at += size;
        }
    }
    for (uint32_t i = 0; !renamed && i < count; ++i) {
        const std::size_t e = directory + 16 * std::size_t(i);
        const uint32_t offset = get32(source, e), size = get32(source, e + 4);
        entries.push_back({at, size, source.substr(e + 8, 8)});
        std::fwrite(source.data() + offset, 1, size, out);
        at += size;
        // A big lump after each quarter of the source's lumps.
        if (bigs < 4 && uint64_t(i + 1) * 4 >= uint64_t(bigs + 1) * count) {
            entries.push_back({at, big, "BIGLUMP" + std::to_string(bigs++)});
            for (uint32_t done = 0; done < big; done += uint32_t(chunk.size())) {
                for (char& c : chunk) {
                    state = state * 1664525u + 1013904223u;
                    c = static_cast<char>(state >> 24);
                }
                std::fwrite(chunk.data(), 1, std::min<std::size_t>(chunk.size(), big - done), out);
            }
            at += big;
        }
    }
    for (const Entry& entry : entries) {
        put32(out, entry.offset);
        put32(out, entry.size);
        std::fwrite(entry.name.data(), 1, 8, out);
    }
    std::fseek(out, 0, SEEK_SET);
    std::fputs("PWAD", out);
    put32(out, static_cast<uint32_t>(entries.size()));
    put32(out, at);
    return std::fclose(out) == 0 ? 0 : 1;
}
