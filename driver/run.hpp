// The whole run: the command line, then the container the input is, converted by its own
// converter.
#pragma once

#include "targets/target.hpp"
#include "wad/console.hpp"
#include "wad/input_file.hpp"
#include "wad/output_file.hpp"

#include <string>
#include <vector>

// Exit statuses: 0 converted cleanly; 1 failed, nothing left behind; 2 converted, but the
// input was damaged or some of its data could not be carried over.
int run_mapquill(const std::vector<std::string>& args, Console& console);

enum class Container { Wad, Archive };
struct InputRun {
    Container container = Container::Wad;
    int status = 0;
};
// A WAD when it starts like one; else a zip archive when an end record ends it; else a run that
// fails when it starts like a zip archive; else a WAD after all, with a warning when it is
// another kind of archive. The output is completed or removed.
InputRun convert_input(InputFile& in, OutputFile& out, TargetChoice choice, Console& console);
