/*
 * Gives a TextWriter more room, hands its text on, and formats decimals and quoted strings. With a
 * sink the text lies in the output's own buffer: attach_text comes first, grow_text commits what
 * is there and takes new room, and finish_text commits the rest.
 */
#include "udmf/text_writer.hpp"

#include "wad/output_file.hpp"

namespace {

void grow_owned(TextWriter& w, std::size_t capacity) {
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (w.used > 0)
        std::memcpy(bigger.get(), w.buffer, w.used);
    // Frees the old block, so the copy out of it has to be done by now.
    w.owned = std::move(bigger);
    w.buffer = w.owned.get();
    w.capacity = capacity;
}

} // namespace

void grow_text(TextWriter& w, std::size_t more) {
    if (!w.sink) {
        grow_owned(w, std::max<std::size_t>(2 * w.capacity, w.used + more + 4096));
        return;
    }
    commit_output(*w.sink, w.used);
    w.used = 0;
    // All the room the output's buffer has, so that it fills up before each write.
    w.buffer = output_room(*w.sink, more);
    w.capacity = output_room_left(*w.sink);
}

// With capacity 0, the next non-empty piece goes through grow_text, which commits nothing and
// fetches the first room.
void attach_text(TextWriter& w, OutputFile& out) {
    w.sink = &out;
    w.used = 0;
    w.capacity = 0;
}

void finish_text(TextWriter& w) {
    if (w.sink)
        commit_output(*w.sink, w.used);
    w.sink = nullptr;
    w.buffer = nullptr;
    w.used = w.capacity = 0;
}

char* put_decimal_field(char* at, std::string_view key_is, int64_t numerator, int64_t denominator,
                        int decimals) {
    // For 1/8 with two decimals, scale is 100 and units is (200 + 8) / 16 = 13, printed as 0.13.
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Rounded to the nearest unit of the last decimal, a half upward.
    const int64_t units = (2 * numerator * scale + denominator) / (2 * denominator);
    at = put_int(put(at, key_is), units / scale);
    *at++ = '.';
    // Highest digit first, so zeros after the point are kept: 105 units at scale 100 give 1.05.
    for (int64_t digit = scale / 10; digit > 0; digit /= 10)
        *at++ = static_cast<char>('0' + units / digit % 10);
    return put(at, ";\n");
}

char* put_string_field(char* at, std::string_view key_is, std::string_view value, StringForm form) {
    at = put(put(at, key_is), "\"");
    bool plain = true;
    for (char c : value)
        plain &= c != '"' && c != '\\';
    if (plain) {
        at = put(at, value);
    } else {
        for (std::size_t i = 0; i < value.size(); ++i) {
            const char c = value[i];
            // One byte turns into four here, which is why callers need room for four times the
            // value.
            if (c == '\\' && i + 1 == value.size() && form == StringForm::ReadBackWhole)
                return put(at, "\\134\";\n");
            if (c == '"' || c == '\\')
                *at++ = '\\';
            *at++ = c;
        }
    }
    return put(at, "\";\n");
}
