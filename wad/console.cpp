#include "wad/console.hpp"

void say(Console& console, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), console.out);
}

void warn(Console& console, std::string_view what, const std::string& detail) {
    ++console.warnings;
    std::string line = "mapquill: warning: ";
    line += printable(what);
    line += ": ";
    line += detail;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), console.err);
}

void report_error(Console& console, const std::string& message) {
    std::string line = "mapquill: " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), console.err);
}

std::string printable(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string shown;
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
