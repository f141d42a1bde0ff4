// Zip archives (PK3 files among them): the same archive out, with every WAD entry converted
// that the WAD converter would convert, as that WAD would be on its own.
#pragma once

#include "targets/target.hpp"
#include "wad/console.hpp"
#include "wad/input_file.hpp"
#include "wad/output_file.hpp"
#include "zip/zip_reader.hpp"

// The run's exit status for an archive whose end record is end; the output is completed or
// removed.
int convert_archive(InputFile& in, OutputFile& out, const ZipEnd& end, TargetChoice choice,
                    Console& console);
