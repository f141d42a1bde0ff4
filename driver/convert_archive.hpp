// Zip archives (PK3 files among them): the same archive out, with every WAD entry that holds a
// binary map converted as that WAD would be on its own.
#pragma once

#include "targets/target.hpp"
#include "wad/console.hpp"
#include "wad/input_file.hpp"
#include "wad/output_file.hpp"

#include <optional>

// The run's exit status when the input is a zip archive, or one that cannot be read; nothing
// when it is to be read as a WAD. The output is completed or removed either way.
std::optional<int> convert_if_archive(InputFile& in, OutputFile& out, TargetChoice choice,
                                      Console& console);
