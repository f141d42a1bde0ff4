// The command line: opens the input, creates the output, or ends the run with a message.
#pragma once

#include "targets/target.hpp"
#include "wad/console.hpp"
#include "wad/input_file.hpp"
#include "wad/output_file.hpp"

#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kExists = "Output file already exists, choose another\n";

struct RunFiles {
    InputFile input;
    OutputFile output;
    TargetChoice choice;
};

// The arguments after the program name. Returns the exit status when the run ends here,
// with every file it created removed; nothing when both files are open.
std::optional<int> parse_command_line(const std::vector<std::string>& args, RunFiles& files,
                                      Console& console);

// Closes both files and removes the output: the run did not complete.
void abandon_run(RunFiles& files);
