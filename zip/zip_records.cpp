/*
 * Writes the fixed part of central headers, local headers and end records into the caller's
 * buffer, signature first, at the same offsets the decoders read. Names, extra fields and comments
 * are not written here, so the caller must add them with lengths that match the size fields.
 */
#include "zip/zip_records.hpp"

void encode_central(const CentralEntry& e, unsigned char* p) {
    put_u32(p, kCentralSignature);
    put_u16(p + 4, e.made_by);
    put_u16(p + 6, e.needed);
    put_u16(p + 8, e.flags);
    put_u16(p + 10, e.method);
    put_u16(p + 12, e.time);
    put_u16(p + 14, e.date);
    put_u32(p + 16, e.crc);
    put_u32(p + 20, e.compressed_size);
    put_u32(p + 24, e.size);
    put_u16(p + 28, e.name_size);
    put_u16(p + 30, e.extra_size);
    put_u16(p + 32, e.comment_size);
    put_u16(p + 34, e.disk);
    put_u16(p + 36, e.internal);
    put_u32(p + 38, e.external);
    // Bytes 42 to 45 complete the header, so p needs room for kCentralSize bytes.
    put_u32(p + 42, e.local_offset);
}

void encode_local(const LocalHeader& h, unsigned char* p) {
    put_u32(p, kLocalSignature);
    put_u16(p + 4, h.needed);
    put_u16(p + 6, h.flags);
    put_u16(p + 8, h.method);
    put_u16(p + 10, h.time);
    put_u16(p + 12, h.date);
    put_u32(p + 14, h.crc);
    put_u32(p + 18, h.compressed_size);
    put_u32(p + 22, h.size);
    put_u16(p + 26, h.name_size);
    put_u16(p + 28, h.extra_size);
}

void encode_end(const EndRecord& e, unsigned char* p) {
    put_u32(p, kEndSignature);
    put_u16(p + 4, e.disk);
    put_u16(p + 6, e.central_disk);
    put_u16(p + 8, e.entries_here);
    put_u16(p + 10, e.entries);
    put_u32(p + 12, e.central_size);
    put_u32(p + 16, e.central_offset);
    // The record ends at byte 22, kEndSize, and its comment follows directly.
    put_u16(p + 20, e.comment_size);
}
