/*
 * Locates and checks the records of a zip archive, reading them by file offset. find_zip_end
 * searches backwards from the end of the file; the header readers then take an offset, test the
 * signature and check that the variable-length parts fit in the file before reading the name.
 * Their output is complete only when they return true.
 */
#include "zip/zip_reader.hpp"

#include <algorithm>
#include <vector>

std::optional<ZipEnd> find_zip_end(InputFile& in) {
    if (in.size < int64_t(kEndSize))
        return std::nullopt;
    const int64_t tail = std::min<int64_t>(in.size, kEndSize + kMostComment);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(tail));
    if (read_direct(in, in.size - tail, bytes.data(), bytes.size()) != bytes.size())
        return std::nullopt;
    // The last record whose comment reaches exactly to the end of the file.
    for (int64_t i = tail - int64_t(kEndSize); i >= 0; --i) {
        const unsigned char* p = bytes.data() + i;
        // The comment length at byte 20 must fit exactly, which rules out most chance signatures.
        // In a 1000-byte file with a 10-byte comment, the 22-byte record matches at i = 968.
        if (read_u32(p) != kEndSignature || i + int64_t(kEndSize) + read_u16(p + 20) != tail)
            continue;
        ZipEnd end;
        end.record = decode_end(p);
        end.at = in.size - tail + i;
        const EndRecord& r = end.record;
        // A field with all bits set means that the real value stands in a zip64 record.
        end.zip64 = r.entries == 0xFFFF || r.entries_here == 0xFFFF ||
                    r.central_size == 0xFFFFFFFF || r.central_offset == 0xFFFFFFFF;
        // A zip64 locator directly before the end record counts too, even when no field is at its
        // limit.
        unsigned char locator[4];
        if (end.at >= int64_t(kZip64LocatorSize) &&
            read_direct(in, end.at - int64_t(kZip64LocatorSize), locator, 4) == 4 &&
            read_u32(locator) == kZip64LocatorSignature)
            end.zip64 = true;
        return end;
    }
    return std::nullopt;
}

bool read_central_header(InputFile& in, int64_t offset, CentralHeader& header) {
    unsigned char bytes[kCentralSize];
    if (read_at(in, offset, bytes, kCentralSize) != kCentralSize ||
        read_u32(bytes) != kCentralSignature)
        return false;
    header.entry = decode_central(bytes);
    const CentralEntry& e = header.entry;
    // The extra field and comment are not read but counted, so offset + size is where the next
    // header starts.
    header.size = int64_t(kCentralSize) + e.name_size + e.extra_size + e.comment_size;
    if (bytes_inside(in, offset, header.size) < header.size)
        return false;
    header.name.resize(e.name_size);
    return read_at(in, offset + int64_t(kCentralSize), header.name.data(), e.name_size) ==
           e.name_size;
}

bool read_local_header(InputFile& in, int64_t offset, LocalRecord& local) {
    unsigned char bytes[kLocalSize];
    if (read_at(in, offset, bytes, kLocalSize) != kLocalSize || read_u32(bytes) != kLocalSignature)
        return false;
    local.header = decode_local(bytes);
    const LocalHeader& h = local.header;
    // The local lengths are used because the extra field here may differ from the central one.
    local.data_at = offset + int64_t(kLocalSize) + h.name_size + h.extra_size;
    if (bytes_inside(in, offset, local.data_at - offset) < local.data_at - offset)
        return false;
    local.name.resize(h.name_size);
    return read_at(in, offset + int64_t(kLocalSize), local.name.data(), h.name_size) == h.name_size;
}

int64_t descriptor_size(InputFile& in, int64_t at) {
    unsigned char bytes[4];
    // The descriptor's signature is optional: 12 bytes of CRC and sizes, 16 with it. A failed read
    // also gives 12.
    return read_at(in, at, bytes, 4) == 4 && read_u32(bytes) == kDescriptorSignature ? 16 : 12;
}
