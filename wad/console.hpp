// Where progress lines and warnings go, and whether any warning was given.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// A line a console held back instead of showing it, and the stream it goes to.
struct HeldLine {
    bool error_stream = false;
    std::string text;
};

struct Console {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    int warnings = 0;
    bool out_failed = false; // a closed or full standard output: progress is no longer shown
    // The map whose lumps are being dealt with, named at the start of their warnings; and a
    // warning held back until one of its later lumps is actually left out.
    std::string map;
    std::string map_stop;
    // The archive entry being dealt with, named first.
    std::string entry;
    // Where a console whose work is done ahead of its turn keeps its lines, to be shown in order
    // when that turn comes; the streams are then never touched.
    std::vector<HeldLine>* held = nullptr;
};

void say(Console& console, std::string_view text);
// A damaged or left-out part of the input: reported, counted, and the run goes on.
void warn(Console& console, std::string_view what, const std::string& detail);
// What the output cannot say of the map being converted: reported, but not counted as damage.
void note(Console& console, const std::string& detail);
// The same of the input as a whole, before or between its maps.
void input_note(Console& console, const std::string& detail);
// Failure messages of our own; the run ends.
void report_error(Console& console, const std::string& message);
void report_failure(Console& console, const std::string& text);
// Shows the lines another console held, in their order, and counts its warnings here.
void show_held(Console& console, const std::vector<HeldLine>& lines, int warnings);
// A lump name made safe to show on a terminal.
std::string printable(std::string_view name);
