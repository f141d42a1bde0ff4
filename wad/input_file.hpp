// The input WAD: a regular file read at absolute positions, never past its size.
#pragma once

#include "wad/page_buffer.hpp"
#include "wad/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct InputFile {
    FileHandle file = kNoFile;
    std::string path;
    int64_t size = 0;
    int error = 0; // errno of the first failed read; reads after it return nothing
    // Small reads are served from one window read ahead, since WADs hold thousands of
    // small lumps back to back.
    PageBuffer window;
    int64_t window_start = 0;
    std::size_t window_size = 0;
};

// Opens a readable regular file; false for anything else (a directory, a socket, a device).
bool open_input(InputFile& in, const std::string& path);
// Reads a file the run made itself (a scratch file) of the given size, under a path to name it by.
void adopt_input(InputFile& in, FileHandle file, int64_t size, const std::string& path);
bool is_open(const InputFile& in);
void close_input(InputFile& in);

// Reads up to n bytes at offset, stopping at the end of the file; returns the count read.
std::size_t read_at(InputFile& in, int64_t offset, void* buffer, std::size_t n);
// The same without the read-ahead window, for reads away from where the conversion stands
// (a map's first read, scattered records), which would only make the window reload.
std::size_t read_direct(InputFile& in, int64_t offset, void* buffer, std::size_t n);

// How many of the bytes [offset, offset + size) lie inside the file, counted from offset.
int64_t bytes_inside(const InputFile& in, int64_t offset, int64_t size);
