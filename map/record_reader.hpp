// Reading a record lump's whole records in chunks, for the walk and for the first read of a map.
#pragma once

#include "wad/input_file.hpp"
#include "wad/records.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

// Hands each whole record of a lump that lies inside the file to each_record, in order; a
// tail shorter than one record is ignored.
using ReadAt = std::size_t (*)(InputFile& in, int64_t offset, void* buffer, std::size_t n);

// A failed output, when one is given, stops the reading too.
template <typename EachRecord>
void read_records(InputFile& in, const LumpEntry& entry, int64_t bytes, std::size_t record_size,
                  EachRecord each_record, ReadAt read = read_at,
                  const int* output_error = nullptr) {
    int64_t count = bytes / int64_t(record_size);
    if (count == 0)
        return;
    const int64_t per_chunk = std::max<int64_t>(1, (1 << 16) / int64_t(record_size));
    int64_t chunk_records = std::min(count, per_chunk);
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(
        static_cast<std::size_t>(chunk_records) * record_size);
    for (int64_t first = 0;
         first < count && in.error == 0 && (!output_error || *output_error == 0);) {
        int64_t wanted = std::min(chunk_records, count - first);
        std::size_t got = read(in, entry.offset + first * int64_t(record_size), buffer.get(),
                               static_cast<std::size_t>(wanted) * record_size);
        int64_t records = static_cast<int64_t>(got / record_size);
        for (int64_t i = 0; i < records; ++i)
            each_record(first + i, buffer.get() + i * int64_t(record_size));
        if (records < wanted)
            break;
        first += records;
    }
}
