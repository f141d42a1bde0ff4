// Under -translate: a text map in a namespace the engine translates while loading it, written
// as a ZDoom-namespace map with the rest of its lumps up to ENDMAP.
#pragma once

#include "targets/target.hpp"
#include "wad/console.hpp"
#include "wad/directory.hpp"
#include "wad/output_file.hpp"

#include <cstdint>
#include <string>

// The cursor stands just after the marker. True when the map was written (the cursor then after
// its ENDMAP); false when it is to be copied as it is, with nothing written: why_copied then
// holds the note that says why, or is empty when a warning has said it.
bool convert_text_map(OutputFile& out, DirectoryCursor& cursor, OutputDirectory& directory,
                      const LumpEntry& marker, int32_t& entries_done, Game game, Console& console,
                      std::string& why_copied);
