// Where progress lines and warnings go, and whether any warning was given.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

struct Console {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    int warnings = 0;
};

void say(Console& console, std::string_view text);
// A damaged or left-out part of the input: reported, counted, and the run goes on.
void warn(Console& console, std::string_view what, const std::string& detail);
void report_error(Console& console, const std::string& message);
// A lump name made safe to show on a terminal.
std::string printable(std::string_view name);
