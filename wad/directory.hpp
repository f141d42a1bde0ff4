// The input's header and directory, and the output's directory and header.
#pragma once

#include "wad/console.hpp"
#include "wad/input_file.hpp"
#include "wad/output_file.hpp"
#include "wad/records.hpp"

#include <cstdint>
#include <vector>

// Reads the input's entries in order; never past the header's count or the end of the file.
struct DirectoryCursor {
    InputFile* in = nullptr;
    int64_t start = 0;    // file position of entry 0
    int64_t readable = 0; // entries that exist and lie wholly inside the file
    int64_t index = 0;    // the next entry to read
    std::vector<unsigned char> cache;
    int64_t cache_first = 0;
};

using OutputDirectory = std::vector<LumpEntry>;

void write_placeholder_header(OutputFile& out);
// Warns about a short header, a negative count or offset, and a directory cut off by the file's
// end.
WadHeader read_header(InputFile& in, Console& console);
DirectoryCursor open_directory(InputFile& in, const WadHeader& header, Console& console);
bool read_entry(DirectoryCursor& cursor, LumpEntry& entry);

void append_entry(OutputDirectory& directory, const LumpName& name, int64_t offset, int64_t size);
void write_directory(OutputFile& out, const OutputDirectory& directory, Console& console);
void write_final_header(OutputFile& out, int32_t count, int32_t directory_offset);
