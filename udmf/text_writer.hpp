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

// How strings are escaped: '"' and '\\' each with a backslash; for readers that take the longest
// quoted string, also a backslash that would stand last before the closing quote written as
// "\\134", so that it cannot be read as escaping the quote.
enum class StringForm : uint8_t { Escaped, ReadBackWhole };

// Text goes into a buffer of its own, or, with a sink, straight into the output file's
// buffer, so that the text is never copied before it is written.
struct TextWriter {
    char* buffer = nullptr; // buffer[0, used) is the text not yet handed on
    std::size_t capacity = 0;
    std::size_t used = 0;
    OutputFile* sink = nullptr;
    std::unique_ptr<char[]> owned;
    StringForm strings = StringForm::Escaped;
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

// A block is written by making room for its longest form once, with begin_block, and then
// putting every piece through one pointer; end_block takes the pointer back.
inline char* begin_block(TextWriter& w, std::size_t most) {
    return text_room(w, most);
}
inline void end_block(TextWriter& w, char* at) {
    w.used = static_cast<std::size_t>(at - w.buffer);
}

// The room each piece can take beyond its key and text.
inline constexpr std::size_t kFieldRoom = 32;

// "keyword //keyword INDEX \n{\n", from its fixed part "keyword //keyword ".
inline char* put_open(char* at, std::string_view head, int64_t index) {
    return put(put_int(put(at, head), index), " \n{\n");
}
inline char* put_close(char* at) {
    return put(at, "}\n\n");
}

// Each field from its fixed part "key = ".
inline char* put_int_field(char* at, std::string_view key_is, int64_t value) {
    return put(put_int(put(at, key_is), value), ";\n");
}
// Map coordinates carry ".0" after the integer.
inline char* put_coord_field(char* at, std::string_view key_is, int64_t value) {
    return put(put_int(put(at, key_is), value), ".0;\n");
}
inline char* put_true_field(char* at, std::string_view key) {
    return put(put(at, key), " = true;\n");
}
// A value's token text as a text map wrote it.
inline char* put_token_field(char* at, std::string_view key, std::string_view token) {
    return put(put(put(put(at, key), " = "), token), ";\n");
}
// numerator / denominator, from 0 up, with a fixed number of decimals (at most 9), all printed.
char* put_decimal_field(char* at, std::string_view key_is, int64_t numerator, int64_t denominator,
                        int decimals);
// Quoted, with '"' and '\' escaped so that every UDMF parser reads the name back: room for
// four times the value.
char* put_string_field(char* at, std::string_view key_is, std::string_view value, StringForm form);
