// On-disk layout of a zip archive: the end record, the central directory's file headers and
// the local file headers, decoded field by field from little-endian bytes.
#pragma once

#include "wad/records.hpp"

#include <cstddef>
#include <cstdint>

// Stored little-endian, 0x06054B50 is the bytes 50 4B 05 06; the low half 0x4B50 gives "PK" in
// each signature here.
inline constexpr uint32_t kEndSignature = 0x06054B50;     // PK\5\6
inline constexpr uint32_t kCentralSignature = 0x02014B50; // PK\1\2
inline constexpr uint32_t kLocalSignature = 0x04034B50;   // PK\3\4
inline constexpr uint32_t kDescriptorSignature = 0x08074B50;
inline constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
inline constexpr std::size_t kEndSize = 22;
inline constexpr std::size_t kCentralSize = 46;
inline constexpr std::size_t kLocalSize = 30;
inline constexpr std::size_t kZip64LocatorSize = 20;
// The comment's length is a 16-bit field, so an end record starts at most 22 + 65535 = 65557 bytes
// before the end of the file.
inline constexpr std::size_t kMostComment = 0xFFFF;

inline constexpr uint16_t kStored = 0, kDeflated = 8;
// These are bits to test with a mask: flags of 0x0808 mean both a descriptor and UTF-8 names.
inline constexpr uint16_t kEncrypted = 0x0001, kHasDescriptor = 0x0008, kUtf8Names = 0x0800;

struct EndRecord {
    uint16_t disk, central_disk, entries_here, entries;
    uint32_t central_size, central_offset;
    uint16_t comment_size;
};
// The signature at p is skipped, not checked, and kEndSize bytes must be readable. Values fill the
// struct by position, so its member order must match this list.
inline EndRecord decode_end(const unsigned char* p) {
    return {read_u16(p + 4),  read_u16(p + 6),  read_u16(p + 8), read_u16(p + 10),
            read_u32(p + 12), read_u32(p + 16), read_u16(p + 20)};
}

// Alignment can pad this struct after internal, so its memory is not the disk layout and must not
// be copied to or from a file.
struct CentralEntry {
    uint16_t made_by, needed, flags, method, time, date;
    uint32_t crc, compressed_size, size;
    uint16_t name_size, extra_size, comment_size, disk, internal;
    uint32_t external, local_offset;
};
inline CentralEntry decode_central(const unsigned char* p) {
    return {read_u16(p + 4),  read_u16(p + 6),  read_u16(p + 8),  read_u16(p + 10),
            read_u16(p + 12), read_u16(p + 14), read_u32(p + 16), read_u32(p + 20),
            read_u32(p + 24), read_u16(p + 28), read_u16(p + 30), read_u16(p + 32),
            read_u16(p + 34), read_u16(p + 36), read_u32(p + 38), read_u32(p + 42)};
}
void encode_central(const CentralEntry& e, unsigned char* p);

// With kHasDescriptor set, crc and both sizes may be zero here, the real values following the
// data.
struct LocalHeader {
    uint16_t needed, flags, method, time, date;
    uint32_t crc, compressed_size, size;
    uint16_t name_size, extra_size;
};
// The entry's data starts at 30 + name_size + extra_size from p; this extra_size can differ from
// the central header's.
inline LocalHeader decode_local(const unsigned char* p) {
    return {read_u16(p + 4),  read_u16(p + 6),  read_u16(p + 8),  read_u16(p + 10),
            read_u16(p + 12), read_u32(p + 14), read_u32(p + 18), read_u32(p + 22),
            read_u16(p + 26), read_u16(p + 28)};
}
void encode_local(const LocalHeader& h, unsigned char* p);
void encode_end(const EndRecord& e, unsigned char* p);
