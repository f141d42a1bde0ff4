/*
 * Builds raw deflate data and whole zip archives as byte strings. For each entry build_zip appends
 * a local header and the stored data, and collects the matching central header in a second string,
 * which follows the last entry together with the end record. The damage fields of an entry change
 * what the headers claim, while the stored data stays intact.
 */
#include "tests/support/zip_builder.hpp"

#include "tests/support/wad_builder.hpp"

#include <zlib.h>

std::string deflate_raw(const std::string& data) {
    z_stream z{};
    // Negative window bits give a bare deflate stream without zlib's header and checksum, which is
    // the form zip entries hold.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case, so one deflate call with Z_FINISH can complete the
    // stream; the string is then cut to the bytes produced.
    std::string out(deflateBound(&z, data.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string build_zip(const std::vector<ZipEntry>& entries, const std::string& comment,
                      const std::string& leading) {
    std::string zip = leading, central;
    for (const ZipEntry& e : entries) {
        const std::string stored = e.deflate ? deflate_raw(e.data) : e.data;
        // The CRC covers the data before compression, as zip demands, and the delta is added
        // afterwards.
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())) +
            e.crc_delta);
        const uint32_t size = static_cast<uint32_t>(int64_t(e.data.size()) + e.size_delta);
        // 0xFFFF stands for "not overridden"; the real method is then 8 for deflate or 0 for
        // stored.
        const uint16_t method = e.method != 0xFFFF ? e.method : e.deflate ? 8 : 0;
        // Bit 3 tells readers that CRC and sizes follow the data. The local header then has 12
        // zero bytes in their place.
        const uint16_t flags = uint16_t((e.descriptor ? 8 : 0) | e.extra_flags);
        const std::string local_name = e.local_name.empty() ? e.name : e.local_name;
        // Offsets count from the end of the leading bytes, so the first entry is at 0 however much
        // precedes the archive.
        const uint32_t offset = static_cast<uint32_t>(zip.size() - leading.size());
        const std::string sizes = le32(crc) + le32(int64_t(stored.size())) + le32(size);
        zip += "PK\x03\x04" + le16(20) + le16(flags) + le16(method) + le16(e.time) + le16(e.date) +
               (e.descriptor ? std::string(12, '\0') : sizes) + le16(int(local_name.size())) +
               le16(int(e.extra.size())) + local_name + e.extra + stored;
        if (e.descriptor)
            zip += "PK\x07\x08" + sizes;
        // The central header has the CRC and sizes even when a descriptor is used, and keeps
        // e.name when the local header has its own name.
        central += "PK\x01\x02" + le16(0x031E) + le16(20) + le16(flags) + le16(method) +
                   le16(e.time) + le16(e.date) + sizes + le16(int(e.name.size())) +
                   le16(int(e.extra.size())) + le16(int(e.comment.size())) + le16(0) + le16(0) +
                   le32(e.external) + le32(offset) + e.name + e.extra + e.comment;
    }
    const uint32_t central_at = static_cast<uint32_t>(zip.size() - leading.size());
    zip += central;
    zip += "PK\x05\x06" + le16(0) + le16(0) + le16(int(entries.size())) +
           le16(int(entries.size())) + le32(int64_t(central.size())) + le32(central_at) +
           le16(int(comment.size())) + comment;
    return zip;
}
