/*
 * Sends progress text to the output stream and warnings, notes and errors to the error stream, or
 * queues both kinds in one list while the console is holding lines. Error text is fully built
 * before it reaches to_error_stream, so held and live lines read alike. show_held replays such a
 * list through the same two paths, so a console that is itself holding queues the lines again.
 */
#include "wad/console.hpp"

namespace {

// Standard output first, so that a combined stream reads in the order things happened.
void to_error_stream(Console& console, const std::string& text) {
    if (console.held) {
        console.held->push_back({true, text});
        return;
    }
    if (!console.out_failed && std::fflush(console.out) != 0)
        console.out_failed = true;
    std::fwrite(text.data(), 1, text.size(), console.err);
}

void warning_line(Console& console, const std::string& text) {
    // Counted even when the line is only held, so replaying that line must not count it again.
    ++console.warnings;
    to_error_stream(console, "mapquill: warning: " + text + "\n");
}

} // namespace

void say(Console& console, std::string_view text) {
    if (console.held) {
        console.held->push_back({false, std::string(text)});
        return;
    }
    // A failed console must not stop the conversion; progress just stops showing.
    if (console.out_failed)
        return;
    if (std::fwrite(text.data(), 1, text.size(), console.out) != text.size() ||
        std::ferror(console.out))
        console.out_failed = true;
}

namespace {

// "ENTRY: " inside an archive, nothing outside one.
std::string entry_prefix(const Console& console) {
    // Emptiness is tested first because printable turns an empty name into a visible placeholder.
    return console.entry.empty() ? std::string() : printable(console.entry) + ": ";
}

} // namespace

void warn(Console& console, std::string_view what, const std::string& detail) {
    std::string prefix = entry_prefix(console);
    if (!console.map.empty()) {
        prefix += printable(console.map) + ": ";
        // The held-back warning goes out once, ahead of the first warning for its map, and counts
        // separately: that call adds two.
        if (!console.map_stop.empty())
            warning_line(console, prefix + console.map_stop);
        console.map_stop.clear();
    }
    warning_line(console, prefix + printable(what) + ": " + detail);
}

void note(Console& console, const std::string& detail) {
    to_error_stream(console, "mapquill: note: " + entry_prefix(console) + printable(console.map) +
                                 ": " + detail + "\n");
}

void input_note(Console& console, const std::string& detail) {
    to_error_stream(console, "mapquill: note: " + entry_prefix(console) + detail + "\n");
}

void report_error(Console& console, const std::string& message) {
    to_error_stream(console, "mapquill: " + message + "\n");
}

void report_failure(Console& console, const std::string& text) {
    to_error_stream(console, text);
}

void show_held(Console& console, const std::vector<HeldLine>& lines, int warnings) {
    for (const HeldLine& line : lines) {
        if (line.error_stream)
            to_error_stream(console, line.text);
        else
            say(console, line.text);
    }
    console.warnings += warnings;
}

std::string printable(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string shown;
    // Unsigned, so bytes from 0x80 up cannot give a negative index into hex; 0x1B has digits 1 and
    // 11 and shows as \x1B.
    for (unsigned char c : name) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            shown += "\\x";
            shown += hex[c >> 4];
            shown += hex[c & 15];
        }
    }
    return shown.empty() ? "(empty name)" : shown;
}
