// The one place that decides how TEXTMAP text looks: blocks, and fields of each kind.
// The helpers are inline and write into one growing buffer, since a map has millions of fields.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

struct OutputFile;

// Text goes into a buffer of its own, or, with a sink, straight into the output file's
// buffer, so that the text is never copied before it is written.
struct TextWriter {
    char* buffer = nullptr; // buffer[0, used) is the text not yet handed on
    std::size_t capacity = 0;
    std::size_t used = 0;
    OutputFile* sink = nullptr;
    std::unique_ptr<char[]> owned;
};

inline std::string_view text_of(const TextWriter& w) {
    return {w.buffer, w.used};
}

void grow_text(TextWriter& w, std::size_t more);
// Starts writing into the output's buffer; finish_text hands the text over.
void attach_text(TextWriter& w, OutputFile& out);
void finish_text(TextWriter& w);

inline char* text_room(TextWriter& w, std::size_t more) {
    if (w.used + more > w.capacity)
        grow_text(w, more);
    return w.buffer + w.used;
}

// Each helper writes its whole piece through one local pointer: stores through a char
// pointer could alias the writer's own fields, which would force a reload after each byte.
inline char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Map values are 16-bit, so the short cases come first; anything longer takes the general path.
inline char* put_int(char* at, int64_t value) {
    if (value < 0) {
        *at++ = '-';
        if (value < -99999)
            return std::to_chars(at, at + 20, -static_cast<uint64_t>(value)).ptr;
        value = -value;
    }
    const auto u = static_cast<uint32_t>(value);
    if (value < 10) {
        *at = static_cast<char>('0' + u);
        return at + 1;
    }
    if (value < 100)
        return put(at, {kDigitPairs + 2 * u, 2});
    if (value < 1000) {
        *at = static_cast<char>('0' + u / 100);
        return put(at + 1, {kDigitPairs + 2 * (u % 100), 2});
    }
    if (value < 10000)
        return put(put(at, {kDigitPairs + 2 * (u / 100), 2}), {kDigitPairs + 2 * (u % 100), 2});
    if (value < 100000) {
        *at = static_cast<char>('0' + u / 10000);
        return put(put(at + 1, {kDigitPairs + 2 * (u / 100 % 100), 2}),
                   {kDigitPairs + 2 * (u % 100), 2});
    }
    return std::to_chars(at, at + 20, value).ptr;
}

inline void raw_text(TextWriter& w, std::string_view text) {
    char* at = put(text_room(w, text.size()), text);
    w.used = static_cast<std::size_t>(at - w.buffer);
}

// "keyword //keyword INDEX \n{\n"
inline void open_block(TextWriter& w, std::string_view keyword, int64_t index) {
    char* at = text_room(w, 2 * keyword.size() + 30);
    at = put(put(at, keyword), " //");
    at = put_int(put(put(at, keyword), " "), index);
    at = put(at, " \n{\n");
    w.used = static_cast<std::size_t>(at - w.buffer);
}

inline void close_block(TextWriter& w) {
    raw_text(w, "}\n\n");
}

inline void int_field(TextWriter& w, std::string_view key, int64_t value) {
    char* at = put(put(text_room(w, key.size() + 26), key), " = ");
    at = put(put_int(at, value), ";\n");
    w.used = static_cast<std::size_t>(at - w.buffer);
}

// Map coordinates carry ".0" after the integer.
inline void coord_field(TextWriter& w, std::string_view key, int64_t value) {
    char* at = put(put(text_room(w, key.size() + 28), key), " = ");
    at = put(put_int(at, value), ".0;\n");
    w.used = static_cast<std::size_t>(at - w.buffer);
}

inline void bool_field(TextWriter& w, std::string_view key) {
    char* at = put(put(text_room(w, key.size() + 9), key), " = true;\n");
    w.used = static_cast<std::size_t>(at - w.buffer);
}

// numerator / denominator, from 0 up, with a fixed number of decimals, all printed.
void decimal_field(TextWriter& w, std::string_view key, int64_t numerator, int64_t denominator,
                   int decimals);
// Quoted, with '"' and '\' escaped so that every UDMF parser reads the name back.
void string_field(TextWriter& w, std::string_view key, std::string_view value);
