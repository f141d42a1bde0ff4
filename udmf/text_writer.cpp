#include "udmf/text_writer.hpp"

#include <charconv>

namespace {

void append_int(std::string& text, int64_t value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

void begin_field(TextWriter& w, std::string_view key) {
    w.text += key;
    w.text += " = ";
}

} // namespace

void open_block(TextWriter& w, std::string_view keyword, int64_t index) {
    w.text += keyword;
    w.text += " //";
    w.text += keyword;
    w.text += ' ';
    append_int(w.text, index);
    w.text += " \n{\n";
}

void close_block(TextWriter& w) {
    w.text += "}\n\n";
}

void raw_text(TextWriter& w, std::string_view text) {
    w.text += text;
}

void int_field(TextWriter& w, std::string_view key, int64_t value) {
    begin_field(w, key);
    append_int(w.text, value);
    w.text += ";\n";
}

void coord_field(TextWriter& w, std::string_view key, int64_t value) {
    begin_field(w, key);
    append_int(w.text, value);
    w.text += ".0;\n";
}

void hundredths_field(TextWriter& w, std::string_view key, int64_t hundredths) {
    begin_field(w, key);
    append_int(w.text, hundredths / 100);
    w.text += '.';
    w.text += static_cast<char>('0' + hundredths % 100 / 10);
    w.text += static_cast<char>('0' + hundredths % 10);
    w.text += ";\n";
}

void string_field(TextWriter& w, std::string_view key, std::string_view value) {
    begin_field(w, key);
    w.text += '"';
    for (char c : value) {
        if (c == '"' || c == '\\')
            w.text += '\\';
        w.text += c;
    }
    w.text += "\";\n";
}

void bool_field(TextWriter& w, std::string_view key) {
    w.text += key;
    w.text += " = true;\n";
}
