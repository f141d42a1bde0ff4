// Converting a WAD: the directory walk and the output's assembly.
#pragma once

#include "targets/target.hpp"
#include "wad/console.hpp"
#include "wad/input_file.hpp"
#include "wad/output_file.hpp"

#include <string>
#include <string_view>
#include <vector>

// Converts an open input into a freshly created output; the output is completed or removed.
int convert_wad(InputFile& in, OutputFile& out, TargetChoice choice, Console& console);
// The conversion alone, with its console lines, leaving the output open: 1 when a read or a
// write failed (reported), else 2 when it warned, else 0.
int write_converted_wad(InputFile& in, OutputFile& out, TargetChoice choice, Console& console);
// Names a finished output, or removes it when the run failed; the run's exit status.
int finish_run(OutputFile& out, int status, Console& console);

// The directory step's classification of a name.
bool is_map_lump_name(std::string_view name);
bool is_map_name(std::string_view name);
