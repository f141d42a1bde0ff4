/*
 * Reads FraggleScript text line by line and keeps two facts: whether a scripts section exists, and
 * what drown was last set to. read_fraggle_text gathers characters in the reader's line buffer,
 * and each newline hands that buffer to end_line, which tracks the current section. All state
 * lives in the FraggleReader, so text may be split anywhere between calls; finish_fraggle_text
 * comes last.
 */
#include "targets/fragglescript.hpp"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// Only text is folded, so prefix must already be lower case.
bool starts_with_folded(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

void end_line(FraggleReader& r) {
    std::string_view text(r.line, r.kept);
    r.kept = 0;
    // Script text is taken as it stands; elsewhere blank and comment lines are skipped.
    if (!r.in_scripts) {
        text = trimmed(text);
        if (text.empty() || text.starts_with("//") || text.front() == '#' || text.front() == ';')
            return;
    }
    // A header must start the line: inside scripts an indented "[" remains script text, because
    // spaces are kept there. Any other header ends both sections.
    if (!text.empty() && text.front() == '[') {
        r.in_scripts = starts_with_folded(text, "[scripts");
        r.in_info = starts_with_folded(text, "[level info");
        r.found.has_scripts |= r.in_scripts;
        return;
    }
    if (!r.in_info)
        return;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return;
    const std::string_view key = trimmed(text.substr(0, equals));
    // The length test turns the prefix match into a whole-word match, so "drowning" is not taken.
    if (key.size() != 5 || !starts_with_folded(key, "drown"))
        return;
    const std::string value(trimmed(text.substr(equals + 1)));
    r.found.drown = std::strtol(value.c_str(), nullptr, 10) != 0;
}

} // namespace

void read_fraggle_text(FraggleReader& r, std::string_view text) {
    for (char c : text) {
        if (c == '\n') {
            end_line(r);
            continue;
        }
        // Control characters read as spaces.
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
        // Outside scripts a line's leading spaces do not count, so they are not kept.
        if (c == ' ' && r.kept == 0 && !r.in_scripts)
            continue;
        // Characters past the buffer are dropped until the next newline.
        if (r.kept < sizeof r.line)
            r.line[r.kept++] = c;
    }
}

FraggleScript finish_fraggle_text(FraggleReader& r) {
    end_line(r);
    return r.found;
}
