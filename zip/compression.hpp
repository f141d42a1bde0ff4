// What zlib does for the archives: inflating an entry's data, deflating a converted WAD, and the
// CRC-32 of both; and for compressed node lumps, inflating them.
#pragma once

#include "wad/input_file.hpp"
#include "wad/output_file.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Where an entry's data lies in the input and how it is stored.
struct EntryData {
    int64_t at;
    int64_t compressed_size;
    uint16_t method; // kStored or kDeflated
};

// The first n bytes the data inflates to; fewer when it holds fewer or cannot be inflated.
std::size_t peek_inflated(InputFile& in, const EntryData& data, unsigned char* out, std::size_t n);

struct Inflated {
    bool ok = false; // the stream was whole and ended within the data
    int64_t size = 0;
    uint32_t crc = 0;
};
// Inflates into a scratch file from its start, writing no more than most bytes (a larger
// result stops there, its size then most + 1). A failed write sets write_error.
Inflated inflate_into(InputFile& in, const EntryData& data, FileHandle scratch, int64_t most,
                      int& write_error);

struct Deflated {
    int64_t compressed_size = 0;
    uint32_t crc = 0;
};
// Raw deflate at zlib's default level of the first size bytes of a file onto the output.
Deflated deflate_onto(InputFile& from, int64_t size, OutputFile& out);

// A zlib stream held in memory, inflated whole; none when it is broken, unfinished or would
// inflate to more than most bytes (then too_large, when given, is set).
std::optional<std::string> inflate_bytes(std::string_view data, std::size_t most,
                                         bool* too_large = nullptr);
