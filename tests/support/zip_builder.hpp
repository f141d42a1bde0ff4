// Small zip archives built in memory, for tests and the fuzz corpus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipEntry {
    std::string name;
    std::string data; // as the entry holds it, before compression
    bool deflate = true;
    bool descriptor = false; // sizes and CRC after the data instead of in the local header
    std::string extra, comment;
    uint16_t time = 0x6000, date = 0x5998;
    uint32_t external = 0x81A40000; // a regular file, rw-r--r--
    // Damage, applied as the entry is written.
    int64_t crc_delta = 0;    // added to the CRC in both headers
    int64_t size_delta = 0;   // added to the uncompressed size in both headers
    uint16_t method = 0xFFFF; // written in both headers instead of the real one
    uint16_t extra_flags = 0; // or-ed into both headers' flags
    std::string local_name;   // the local header's own name, when not empty
};

inline ZipEntry zip_entry(const std::string& name, const std::string& data, bool deflate = true) {
    ZipEntry e;
    e.name = name;
    e.data = data;
    e.deflate = deflate;
    return e;
}

std::string deflate_raw(const std::string& data);
std::string build_zip(const std::vector<ZipEntry>& entries, const std::string& comment = "",
                      const std::string& leading = "");
