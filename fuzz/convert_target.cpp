// Fuzz target: the whole conversion of an arbitrary byte string as the input WAD or archive. It
// aborts unless the run ends with 0 or 2 (2 exactly when a warning was given) and the output is
// a well-formed PWAD no larger than 64 times what the input's directory refers to, plus 4 KiB;
// or, for an archive, a well-formed zip archive no larger than 64 times the input and the sizes
// its entries declare, plus 4 KiB; or, for an archive that cannot be read, 1 with its message
// and no output. Every binary map's own tree, built as GL nodes, must read back sound.
#include "driver/run.hpp"
#include "map/binary_nodes.hpp"
#include "map/map_scan.hpp"
#include "nodes/gl_check.hpp"
#include "nodes/gl_nodes.hpp"
#include "wad/directory.hpp"
#include "wad/input_file.hpp"
#include "wad/output_file.hpp"
#include "wad/records.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

void fail(const char* why) {
    std::fprintf(stderr, "fuzz check failed: %s\n", why);
    std::abort();
}

int64_t field32(const std::string& bytes, std::size_t at) {
    return read_s32(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}

// 16 bytes per entry the converter can read, plus each entry's data inside the file.
int64_t referenced_bytes(const std::string& input) {
    std::string header = input.substr(0, 12);
    header.resize(12, '\0');
    const int64_t numlumps = field32(header, 4), directory = field32(header, 8);
    const int64_t size = static_cast<int64_t>(input.size());
    if (numlumps <= 0 || directory < 0 || directory >= size)
        return 0;
    const int64_t entries = std::min(numlumps, (size - directory) / 16);
    int64_t total = 0;
    for (int64_t i = 0; i < entries; ++i) {
        const auto at = static_cast<std::size_t>(directory + 16 * i);
        const int64_t offset = field32(input, at), length = field32(input, at + 4);
        total += 16;
        if (length > 0 && offset >= 0 && offset < size)
            total += std::min(length, size - offset);
    }
    return total;
}

void check_output(const std::string& output, int64_t bound) {
    if (static_cast<int64_t>(output.size()) > bound)
        fail("output out of proportion to the input");
    if (output.size() < 12 || output.compare(0, 4, "PWAD") != 0)
        fail("no PWAD header");
    const int64_t numlumps = field32(output, 4), directory = field32(output, 8);
    const int64_t size = static_cast<int64_t>(output.size());
    if (numlumps < 0 || directory < 12 || directory + 16 * numlumps != size)
        fail("directory not at the end of the file");
    for (int64_t i = 0; i < numlumps; ++i) {
        const auto at = static_cast<std::size_t>(directory + 16 * i);
        const int64_t offset = field32(output, at), length = field32(output, at + 4);
        if (offset < 12 || length < 0 || offset + length > directory)
            fail("entry data outside the lump area");
    }
}

uint32_t u32(const std::string& bytes, std::size_t at) {
    return static_cast<uint32_t>(field32(bytes, at));
}
uint16_t u16(const std::string& bytes, std::size_t at) {
    return read_u16(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}

// The end record that ends the file, or npos.
std::size_t zip_end(const std::string& bytes) {
    for (std::size_t at = bytes.size() < 22 ? std::string::npos : bytes.size() - 22;
         at != std::string::npos && bytes.size() - at <= 22 + 0xFFFF; --at) {
        if (u32(bytes, at) == 0x06054B50 && at + 22 + u16(bytes, at + 20) == bytes.size())
            return at;
        if (at == 0)
            break;
    }
    return std::string::npos;
}

// What the central directory's entries declare they hold, inflated.
int64_t declared_bytes(const std::string& input) {
    const std::size_t end = zip_end(input);
    if (end == std::string::npos)
        return 0;
    int64_t total = 0;
    std::size_t at = u32(input, end + 16);
    for (int i = 0; i < u16(input, end + 10) && at + 46 <= end && u32(input, at) == 0x02014B50;
         ++i) {
        total += u32(input, at + 24);
        at += 46 + u16(input, at + 28) + u16(input, at + 30) + u16(input, at + 32);
    }
    return total;
}

// Entries back to back from the start, then the central directory, then the end record.
void check_archive(const std::string& output, int64_t bound) {
    if (static_cast<int64_t>(output.size()) > bound)
        fail("archive out of proportion to the input");
    const std::size_t end = zip_end(output);
    if (end == std::string::npos)
        fail("no end record ends the archive");
    std::size_t at = u32(output, end + 16), local = 0;
    if (at + u32(output, end + 12) != end)
        fail("central directory not right before the end record");
    for (int i = 0; i < u16(output, end + 10); ++i) {
        if (at + 46 > end || u32(output, at) != 0x02014B50)
            fail("central directory cut short");
        if (u32(output, at + 42) != local || local + 30 > end || u32(output, local) != 0x04034B50)
            fail("entries not back to back");
        // As the converter reads an entry: its data descriptor by the central directory's flags.
        const uint16_t flags = u16(output, at + 8);
        std::size_t next =
            local + 30 + u16(output, local + 26) + u16(output, local + 28) + u32(output, at + 20);
        if (next + 4 > end)
            fail("entry data past the central directory");
        if (flags & 8)
            next += u32(output, next) == 0x08074B50 ? 16 : 12;
        local = next;
        at += 46 + u16(output, at + 28) + u16(output, at + 30) + u16(output, at + 32);
    }
    if (local != u32(output, end + 16) || at != end)
        fail("gaps between the archive's parts");
}

double largest_ratio = 0;

// Every binary map's own tree, read and built as GL nodes whatever the target: the nodes must
// read back sound, or be refused with a reason, alike on one thread and on several.
void check_node_trees(const std::string& path) {
    InputFile in;
    if (!open_input(in, path))
        fail("cannot reopen the input");
    Console quiet;
    quiet.out = std::fopen("/dev/null", "w");
    quiet.err = quiet.out;
    const WadHeader header = read_header(in, quiet);
    DirectoryCursor cursor = open_directory(in, header, quiet);
    LumpEntry entry;
    while (read_entry(cursor, entry)) {
        if (what_marker_opens(cursor) != MarkerOpens::BinaryMap)
            continue;
        const MapScan scan = scan_map(cursor, MapWalk::AsEngineLoads);
        cursor.index = scan.end;
        for (const bool hexen : {false, true}) {
            const MapGeometry map = read_map_geometry(in, scan.lumps, hexen);
            const MapNodes nodes = read_map_nodes(in, scan.lumps, map);
            if (nodes.source != TreeSource::Tree)
                continue;
            const GlNodes gl = assemble_gl_nodes(nodes.tree, map);
            if (gl.lump.empty() ? gl.why_not.empty() : !check_gl_nodes(gl.lump, map).empty())
                fail("GL nodes that do not read back sound");
            // However small the tree, work shared among threads must come to the same.
            GlLimits threaded;
            threaded.threaded_leaves = 0;
            const GlNodes shared = assemble_gl_nodes(nodes.tree, map, threaded);
            if (shared.lump != gl.lump || shared.why_not != gl.why_not || shared.note != gl.note)
                fail("GL nodes made on several threads differ from those made on one");
        }
    }
    std::fclose(quiet.out);
    close_input(in);
}

// Memory-backed when the machine has it: the target writes two files per input.
struct WorkFolder {
    std::string path;
    WorkFolder() {
        char pattern[] = "/dev/shm/mapquill-fuzz-XXXXXX";
        if (!::mkdtemp(pattern) && !::mkdtemp(std::strcpy(pattern, "/tmp/mapquill-fuzz-XXXXXX")))
            fail("mkdtemp");
        path = pattern;
    }
    ~WorkFolder() { std::filesystem::remove_all(path); }
};

std::string slurp(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    return text;
}

} // namespace

// Output size over what the input's directory refers to, the largest seen in this process.
double largest_output_ratio() {
    return largest_ratio;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const WorkFolder work;
    const std::string& folder = work.path;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string in_path = folder + "/in.wad", out_path = folder + "/out.wad";
    std::FILE* in_file = std::fopen(in_path.c_str(), "wb");
    if (!in_file || std::fwrite(data, 1, size, in_file) != size || std::fclose(in_file) != 0)
        fail("cannot write the input");
    ::unlink(out_path.c_str());

    InputFile in;
    OutputFile out;
    if (!open_input(in, in_path) || create_output(out, out_path) != 0)
        fail("cannot open the files");
    char* said = nullptr;
    std::size_t said_size = 0;
    Console console;
    console.out = std::fopen("/dev/null", "w");
    console.err = ::open_memstream(&said, &said_size);
    // Every target gets its share of the inputs, the engine targets with every game.
    const TargetChoice choices[] = {
        {Target::Default, Game::Doom},        {Target::Engine, Game::Doom},
        {Target::Translated, Game::Doom},     {Target::Translated, Game::Heretic},
        {Target::Engine, Game::Strife, true}, {Target::Translated, Game::Strife, true},
        {Target::Engine, Game::Heretic, true}};
    const TargetChoice choice = choices[size % std::size(choices)];
    const InputRun run = convert_input(in, out, choice, console);
    const bool archive = run.container == Container::Archive;
    const int status = run.status;
    close_input(in);
    std::fclose(console.out);
    std::fclose(console.err);
    const std::string warnings(said, said_size);
    std::free(said);

    if (archive && status == 1) {
        if (warnings.find("mapquill: cannot read the archive: ") == std::string::npos &&
            warnings.find("mapquill: ZIP64 archives are not supported yet") == std::string::npos)
            fail("an archive failed without saying it cannot be read");
        if (std::FILE* left = std::fopen(out_path.c_str(), "rb")) {
            std::fclose(left);
            fail("a failed run left an output");
        }
        return 0;
    }
    if (status != 0 && status != 2)
        fail("exit status neither 0 nor 2");
    // Notes on what a target cannot say may come with any status; warnings only with 2.
    if ((status == 2) != (console.warnings > 0) ||
        (status == 2) != (warnings.find("mapquill: warning: ") != std::string::npos))
        fail("exit status 2 not exactly when warned");
    std::FILE* out_file = std::fopen(out_path.c_str(), "rb");
    if (!out_file)
        fail("no output file");
    const std::string output = slurp(out_file);
    std::fclose(out_file);
    if (archive) {
        check_archive(output, 64 * (int64_t(input.size()) + declared_bytes(input)) + 4096);
        return 0;
    }
    check_node_trees(in_path);
    const int64_t referenced = referenced_bytes(input);
    check_output(output, 64 * referenced + 4096);
    if (referenced > 0)
        largest_ratio = std::max(largest_ratio, double(output.size()) / double(referenced));
    return 0;
}
