// The output PWAD: written front to back through one buffer where nobody can see it, and
// given its name only once it is complete.
#pragma once

#include "wad/page_buffer.hpp"
#include "wad/platform.hpp"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

inline constexpr std::size_t kOutputBufferSize = 1 << 20;
// Writes go out in whole pages of the file, the rest staying in the buffer, so that no write
// splits a page; the buffer holds that rest beside a full kOutputBufferSize of room.
inline constexpr std::size_t kOutputPage = 1 << 12;

struct OutputFile {
    PendingFile pending;
    std::string path;
    int64_t position = 0; // bytes written so far, buffered ones included
    PageBuffer buffer;
    std::size_t buffered = 0;
    int error = 0;             // errno of the first failed write; writes after it do nothing
    int64_t limit = INT32_MAX; // the largest file its format can describe: a WAD's 2 GiB
    int64_t reserved_end = 0;  // room is set aside in the file up to here
};

// 0 on success, otherwise the errno of the failed create (EEXIST when anything is at the path).
int create_output(OutputFile& out, const std::string& path, bool allow_unnamed = true);
// An output to a scratch file beside path, read back by the caller and never named.
int create_scratch_output(OutputFile& out, const std::string& beside);
bool is_open(const OutputFile& out);
void write_bytes(OutputFile& out, const void* data, std::size_t n);
// Room for up to kOutputBufferSize bytes at the end of the buffer, to fill in place and then
// commit_output as many as were filled. After a failed write the room is still there, but
// what is committed to it is dropped.
char* output_room(OutputFile& out, std::size_t n);
void commit_output(OutputFile& out, std::size_t n);
// How much room output_room gave beyond the n asked for, for a writer that fills it all.
std::size_t output_room_left(const OutputFile& out);
// Sets aside room in the file for the next n bytes when they are many: the writes then go into
// room the file system found at once rather than page by page, and finish_output gives back
// what they did not use.
void reserve_output(OutputFile& out, int64_t n);
// Writes out everything buffered.
void flush_output(OutputFile& out);
// Flushes, then overwrites bytes written earlier (a header) in place.
void write_at(OutputFile& out, int64_t offset, const void* data, std::size_t n);
// Flushes, closes and gives the file its name; false (with error set) when anything failed on
// the way, EEXIST when something appeared at the path meanwhile.
bool finish_output(OutputFile& out);
// Closes and forgets the file: used for every run that does not complete.
void discard_output(OutputFile& out);
