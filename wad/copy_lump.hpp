// Moving a lump's data from the input to the output.
#pragma once

#include "wad/console.hpp"
#include "wad/directory.hpp"
#include "wad/input_file.hpp"
#include "wad/output_file.hpp"
#include "wad/records.hpp"

#include <cstdint>

// How many of the lump's bytes can be used: those inside the file, from its offset on.
// Warns, naming the lump, when its size is negative or its data runs outside the file.
int64_t usable_lump_bytes(const InputFile& in, const LumpEntry& entry, Console& console);

// Appends the input's bytes [from, from + size), read straight into the output's buffer, and
// returns how many were written: fewer only where a read or a write failed.
int64_t copy_bytes(OutputFile& out, InputFile& in, int64_t from, int64_t size);

// Appends the lump's usable bytes to the output and returns how many were written;
// bytes outside the file are never made up.
int64_t copy_lump(OutputFile& out, InputFile& in, const LumpEntry& entry, Console& console);

// Copies a lump's data to the output and lists it there under the given name.
void copy_and_list(OutputFile& out, InputFile& in, OutputDirectory& directory,
                   const LumpEntry& entry, const LumpName& name, Console& console);
