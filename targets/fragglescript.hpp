// What a map's FraggleScript text (its marker's data, or a WAD-wide FSGLOBAL lump) tells the
// engine when it loads the binary map.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

struct FraggleScript {
    bool has_scripts = false;  // a [scripts] section
    std::optional<bool> drown; // what the [level info] section's last "drown" says
};

// Text is fed in pieces as it is read; lines may run across pieces.
struct FraggleReader {
    FraggleScript found;
    bool in_scripts = false;
    bool in_info = false;
    std::size_t kept = 0;
    char line[256] = {}; // the start of the current line: enough for any header or setting
};

void read_fraggle_text(FraggleReader& reader, std::string_view text);
// Ends the last line.
FraggleScript finish_fraggle_text(FraggleReader& reader);
