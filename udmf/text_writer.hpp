// The one place that decides how TEXTMAP text looks: blocks, and fields of each kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TextWriter {
    std::string text;
};

// "keyword //keyword INDEX \n{\n"
void open_block(TextWriter& w, std::string_view keyword, int64_t index);
void close_block(TextWriter& w);
void raw_text(TextWriter& w, std::string_view text);
void int_field(TextWriter& w, std::string_view key, int64_t value);
// Map coordinates carry ".0" after the integer.
void coord_field(TextWriter& w, std::string_view key, int64_t value);
// A value with two decimals, given in hundredths.
void hundredths_field(TextWriter& w, std::string_view key, int64_t hundredths);
// Quoted, with '"' and '\' escaped so that every UDMF parser reads the name back.
void string_field(TextWriter& w, std::string_view key, std::string_view value);
void bool_field(TextWriter& w, std::string_view key);
