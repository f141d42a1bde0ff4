// Finding a zip archive's parts in the input: its end record, its central directory's file
// headers and each entry's local header, never reading past the file.
#pragma once

#include "wad/input_file.hpp"
#include "zip/zip_records.hpp"

#include <cstdint>
#include <optional>
#include <string>

struct ZipEnd {
    EndRecord record;
    int64_t at = 0;     // where the end record starts
    bool zip64 = false; // a ZIP64 locator before it, or fields saturated as ZIP64 leaves them
};

// The end record that ends the file, after its comment; none when no such record is there.
std::optional<ZipEnd> find_zip_end(InputFile& in);

// A central file header with its name, read at offset; false when it is not one or does not
// lie wholly inside the file.
struct CentralHeader {
    CentralEntry entry;
    std::string name;
    int64_t size = 0; // of the header with its name, extra field and comment
};
bool read_central_header(InputFile& in, int64_t offset, CentralHeader& header);

// A local file header with its name; false when it is not one or lies outside the file.
struct LocalRecord {
    LocalHeader header;
    std::string name;
    int64_t data_at = 0; // where the entry's data starts
};
bool read_local_header(InputFile& in, int64_t offset, LocalRecord& local);

// The data descriptor after an entry's data: 16 bytes with its signature, 12 without.
int64_t descriptor_size(InputFile& in, int64_t at);
