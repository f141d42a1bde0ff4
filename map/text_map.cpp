/*
 * Turns the bytes of a text lump into blocks of keys, reading them through a window that grows on
 * demand. open_text_map must run first; read_text_item is then called until it gives End.
 * Top-level words and the namespace statement come from next_word, the rest from next_token: two
 * scanners with different ideas of space and punctuation that share the reader's position and
 * line. Tokens hold offsets into the window, and views are made from them for the caller only once
 * a whole block is in. The first failure is kept in the reader and ends the reading.
 */
#include "map/text_map.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kChunk = 1 << 16;

// Makes n bytes from the reader's position available, reading on through the lump; false when
// the lump ends first.
[[gnu::noinline]] bool have(TextMapReader& r, std::size_t n) {
    // A read may return less than asked for, so the loop goes on until n bytes are there or a read
    // brings none. Growing the string can move it, which makes views taken earlier stale.
    while (r.text.size() - r.pos < n) {
        const int64_t read_to = r.text_at + int64_t(r.text.size());
        const int64_t left = r.size - read_to;
        if (left <= 0 || r.in->error != 0)
            return false;
        const auto wanted = static_cast<std::size_t>(std::min<int64_t>(left, kChunk));
        const std::size_t old = r.text.size();
        r.text.resize(old + wanted);
        const std::size_t got = read_at(*r.in, r.start + read_to, r.text.data() + old, wanted);
        r.text.resize(old + got);
        if (got == 0)
            return false;
    }
    return true;
}

// The byte ahead of the position, or -1 past the lump's end.
inline int peek(TextMapReader& r, std::size_t ahead = 0) {
    if (r.pos + ahead < r.text.size() || have(r, ahead + 1))
        return static_cast<unsigned char>(r.text[r.pos + ahead]);
    return -1;
}

inline void advance(TextMapReader& r, std::size_t n = 1) {
    for (std::size_t i = 0; i < n; ++i)
        r.line += r.text[r.pos + i] == '\n';
    r.pos += n;
}

void fail(TextMapReader& r, const std::string& what, int64_t line = 0) {
    // Only the first failure is kept: an unclosed string where a key should stand makes
    // read_block_keys report an unclosed block as well, and that second message must not hide the
    // cause.
    if (r.error.empty()) {
        r.error = what;
        r.error_line = line > 0 ? line : r.line;
    }
}

// Drops what was read, once it is most of the window, so that the window holds little more
// than what comes next.
void compact(TextMapReader& r) {
    if (r.pos < kChunk)
        return;
    // Token offsets count from the window's start, so this must not run while a token is still in
    // use. The position in the lump, text_at + pos, stays the same.
    r.text.erase(0, r.pos);
    r.text_at += int64_t(r.pos);
    r.pos = 0;
}

bool is_token_space(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
bool is_word_space(int c) {
    // Wider than the token scanner's set: NUL and the other control characters are space here,
    // while next_token refuses those outside its own set. The lower bound keeps peek's -1 out.
    return c >= 0 && c <= 0x20;
}

bool starts_with_at(TextMapReader& r, std::string_view text) {
    if (!have(r, text.size()))
        return false;
    return std::string_view(r.text).substr(r.pos, text.size()) == text;
}

// Skips spaces and comments; false once the lump ends inside an unclosed comment, whose first
// line is then in opened.
bool skip_space(TextMapReader& r, bool word_scanner, int64_t* opened = nullptr) {
    for (;;) {
        const int c = peek(r);
        if (c < 0)
            return true;
        if (word_scanner ? is_word_space(c) : is_token_space(c)) {
            advance(r);
        } else if (c == '/' && peek(r, 1) == '/') {
            while (peek(r) >= 0 && peek(r) != '\n')
                advance(r);
        } else if (c == '#' && (starts_with_at(r, "#region") || starts_with_at(r, "#endregion"))) {
            while (peek(r) >= 0 && peek(r) != '\n')
                advance(r);
        } else if (c == '/' && peek(r, 1) == '*') {
            if (opened)
                *opened = r.line;
            advance(r, 2);
            while (!(peek(r) == '*' && peek(r, 1) == '/')) {
                if (peek(r) < 0)
                    return false;
                advance(r);
            }
            advance(r, 2);
        } else {
            return true;
        }
    }
}

struct Token {
    std::size_t at = 0, size = 0; // in the window
    TokenKind kind = TokenKind::Other;
    bool end = false;
};

std::string_view text_of(const TextMapReader& r, const Token& t) {
    return std::string_view(r.text).substr(t.at, t.size);
}

// ASCII alone: the scanner's classes are those of the C locale.
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
bool is_ident_start(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_ident(int c) {
    return is_ident_start(c) || is_digit(c);
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A quoted string from its opening quote: it ends at the first quote no backslash stands
// before, which is the longest match the engine's scanner takes.
bool scan_string(TextMapReader& r, int quote, bool newline_ends) {
    advance(r);
    for (;;) {
        const int c = peek(r);
        if (c < 0 || (newline_ends && c == '\n'))
            return false;
        // The opening quote was passed above, so there is a byte to look back at. Only that one
        // byte counts: a quote after two backslashes does not end the string either.
        if (c == quote && r.text[r.pos - 1] != '\\') {
            advance(r);
            return true;
        }
        advance(r);
    }
}

void scan_number(TextMapReader& r, Token& t) {
    t.kind = TokenKind::Integer;
    auto digits = [&](auto is_digit) {
        while (peek(r) >= 0 && is_digit(peek(r)))
            advance(r);
    };
    auto dec = [](int c) { return c >= '0' && c <= '9'; };
    // The digit after the x is required: in "0xg" only the 0 is the number, and xg becomes the
    // next token.
    if (peek(r) == '0' && (peek(r, 1) == 'x' || peek(r, 1) == 'X') && std::isxdigit(peek(r, 2))) {
        advance(r, 2);
        digits([](int c) { return std::isxdigit(c) != 0; });
    } else {
        digits(dec);
        if (peek(r) == '.') {
            t.kind = TokenKind::Float;
            advance(r);
            digits(dec);
        }
        // An exponent counts only with a digit behind it. "1e5" and "1e+5" are floats, while "1e"
        // gives the integer 1 followed by the identifier e.
        const int sign = peek(r, 1);
        if ((peek(r) == 'e' || peek(r) == 'E') &&
            (dec(sign) || ((sign == '+' || sign == '-') && dec(peek(r, 2))))) {
            t.kind = TokenKind::Float;
            advance(r, dec(sign) ? 1 : 2);
            digits(dec);
        }
        if (t.kind == TokenKind::Float && (peek(r) == 'f' || peek(r) == 'F'))
            advance(r);
    }
    // strchr also finds the string's closing NUL, so a NUL byte, and the lump's end with it, is
    // swapped for 1, which is not in the set. At most two suffix letters are taken, as in "10uL".
    if (t.kind == TokenKind::Integer)
        for (int i = 0; i < 2 && std::strchr("uUlL", peek(r) > 0 ? peek(r) : 1); ++i)
            advance(r);
}

// The token scanner, used inside blocks and for what follows a top-level word.
Token next_token(TextMapReader& r) {
    Token t;
    int64_t opened = 0;
    if (!skip_space(r, false, &opened)) {
        fail(r, "the comment is never closed", opened);
        t.end = true;
        return t;
    }
    t.at = r.pos;
    const int64_t first_line = r.line;
    const int c = peek(r);
    if (c < 0) {
        t.end = true;
        return t;
    }
    if (is_ident_start(c)) {
        while (peek(r) >= 0 && is_ident(peek(r)))
            advance(r);
        t.kind = TokenKind::Identifier;
    } else if (is_digit(c) || (c == '.' && is_digit(peek(r, 1)))) {
        scan_number(r, t);
    } else if (c == '"' || c == '\'') {
        if (!scan_string(r, c, false)) {
            fail(r, "the string is never closed", first_line);
            t.end = true;
            return t;
        }
        // A single-quoted string counts as Other, so read_block_keys has to let it through by its
        // first character.
        t.kind = c == '"' ? TokenKind::String : TokenKind::Other;
    } else if ((c == '-' && peek(r, 1) == '-') || (c == '=' && peek(r, 1) == '=')) {
        // Pairs are taken whole, so "==" never passes for the "=" a key needs.
        advance(r, 2);
    } else if (c < 0x80 && std::strchr("{}()[];,=+-*/%!~<>&|^?:.", c) && c != 0) {
        advance(r);
    } else {
        fail(r, "unexpected character " + std::to_string(c));
        t.end = true;
        return t;
    }
    t.size = r.pos - t.at;
    if (t.kind == TokenKind::Identifier) {
        const std::string_view word = text_of(r, t);
        if (names_equal(word, "true") || names_equal(word, "false"))
            t.kind = TokenKind::Bool;
    }
    return t;
}

bool is(const TextMapReader& r, const Token& t, std::string_view text) {
    // An end token matches nothing, so callers that expect a given text need no separate test for
    // the end.
    return !t.end && text_of(r, t) == text;
}

// The word scanner, for the namespace statement and top-level names.
Token next_word(TextMapReader& r) {
    Token t;
    if (!skip_space(r, true)) {
        t.end = true; // an unclosed comment between blocks hides the rest
        return t;
    }
    t.at = r.pos;
    const int c = peek(r);
    if (c < 0) {
        t.end = true;
        return t;
    }
    static constexpr std::string_view kAlone = "{}|=/`~!@#$%^&*()[]\\?-+;:<>,.";
    if (c == '"') {
        if (!scan_string(r, c, true)) {
            fail(r, "the name's quote is never closed");
            t.end = true;
            return t;
        }
        t.kind = TokenKind::String;
    } else if (kAlone.find(char(c)) != std::string_view::npos) {
        advance(r);
    } else {
        while (peek(r) >= 0 && !is_word_space(peek(r)) &&
               kAlone.find(char(peek(r))) == std::string_view::npos && peek(r) != '"')
            advance(r);
        t.kind = TokenKind::Identifier;
    }
    t.size = r.pos - t.at;
    return t;
}

std::string_view unquoted(std::string_view word) {
    // A quoted word from next_word has its closing quote, so one character comes off each end;
    // bare words pass unchanged.
    return word.size() >= 2 && word.front() == '"' ? word.substr(1, word.size() - 2) : word;
}

// The block a top-level word opens, written bare or quoted, in any case; none for another word.
std::optional<TextBlockKind> block_opened(std::string_view word) {
    // The index is cast to the kind, so kBlockKeywords must keep the order of TextBlockKind.
    for (std::size_t i = 0; i < kBlockKeywords.size(); ++i)
        if (names_equal(unquoted(word), kBlockKeywords[i]))
            return static_cast<TextBlockKind>(i);
    return std::nullopt;
}

struct KeyAt {
    Token key, sign, value;
};

// A block's keys up to its "}"; false on anything the engine refuses.
bool read_block_keys(TextMapReader& r, std::vector<KeyAt>& keys, int64_t first_line) {
    for (;;) {
        // No kind is asked of the key: whatever token is not "}" is taken, and the "=" after it
        // decides.
        const Token key = next_token(r);
        if (key.end) {
            fail(r, "the block is never closed", first_line);
            return false;
        }
        if (is(r, key, "}"))
            return true;
        if (!is(r, next_token(r), "=")) {
            fail(r, "expected '=' after the key " + std::string(text_of(r, key)));
            return false;
        }
        Token value = next_token(r), sign;
        // One sign at most. In "- -5" the second "-" is left as the value and refused below, and
        // "--5" fails there too, since "--" is a single token.
        if (is(r, value, "+") || is(r, value, "-")) {
            sign = value;
            value = next_token(r);
        }
        // The end test comes first because an end token has no text, and front() needs a
        // character.
        if (value.end || (value.kind == TokenKind::Other && text_of(r, value).front() != '\'')) {
            fail(r, "no value for the key " + std::string(text_of(r, key)));
            return false;
        }
        if (!is(r, next_token(r), ";")) {
            fail(r, "expected ';' after the value of " + std::string(text_of(r, key)));
            return false;
        }
        keys.push_back({key, sign, value});
    }
}

// A top-level word that opens no block: "= tokens ;", or "{ ... }" then "= tokens ;".
bool skip_statement(TextMapReader& r, std::string& statement) {
    // The statement text is rebuilt, not copied: tokens are joined by single spaces and a braced
    // body is shortened, so foo{a=1;}=2; gives "foo { ... } = 2;".
    Token t = next_token(r);
    if (is(r, t, "{")) {
        int depth = 1;
        while (depth > 0) {
            t = next_token(r);
            if (t.end) {
                fail(r, "the block is never closed");
                return false;
            }
            depth += is(r, t, "{") ? 1 : is(r, t, "}") ? -1 : 0;
        }
        statement += " { ... }";
        t = next_token(r); // the "}" read again as a key, which needs "="
    }
    if (!is(r, t, "=")) {
        fail(r, "expected '='");
        return false;
    }
    statement += " =";
    for (t = next_token(r); !is(r, t, ";"); t = next_token(r)) {
        if (t.end) {
            fail(r, "expected ';'");
            return false;
        }
        statement += " ";
        statement += text_of(r, t);
    }
    statement += ";";
    return true;
}

} // namespace

bool names_equal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

bool open_text_map(TextMapReader& r, InputFile& in, int64_t offset, int64_t size) {
    r.in = &in;
    r.start = offset;
    r.size = std::max<int64_t>(0, bytes_inside(in, offset, size));
    if (starts_with_at(r, "\xEF\xBB\xBF"))
        advance(r, 3);
    const std::size_t before = r.pos;
    const Token word = next_word(r);
    if (word.end || !names_equal(text_of(r, word), "namespace")) {
        r.pos = before; // no statement: the map reads on without one
        // The first word may have failed on an unclosed quote, and that still refuses the map.
        return r.error.empty();
    }
    r.has_namespace = true;
    if (!is(r, next_word(r), "=")) {
        fail(r, "expected '=' after namespace");
        return false;
    }
    const Token value = next_word(r);
    if (value.end || !is(r, next_word(r), ";")) {
        fail(r, "the namespace statement has no ';'");
        return false;
    }
    r.space = std::string(unquoted(text_of(r, value)));
    return true;
}

TextItem read_text_item(TextMapReader& r, TextBlock& block, std::string& statement) {
    compact(r);
    block.keys.clear();
    statement.clear();
    const Token word = next_word(r);
    // A word cannot run over a line's end, so this is the line the block starts on, reported if
    // the block is never closed.
    const int64_t first_line = r.line;
    // Nothing here clears the error, so after a refusal every later call gives End as well.
    if (!r.error.empty() || word.end)
        return TextItem::End;
    if (const std::optional<TextBlockKind> kind = block_opened(text_of(r, word))) {
        if (!is(r, next_token(r), "{")) {
            fail(r, "expected '{' after " + std::string(text_of(r, word)));
            return TextItem::End;
        }
        std::vector<KeyAt> keys;
        if (!read_block_keys(r, keys, first_line))
            return TextItem::End;
        // The window no longer grows until the next item, so views into it hold.
        block.kind = *kind;
        for (const KeyAt& k : keys)
            block.keys.push_back({text_of(r, k.key), k.sign.size ? text_of(r, k.sign) : "",
                                  text_of(r, k.value), k.value.kind});
        return TextItem::Block;
    }
    statement = std::string(text_of(r, word));
    return skip_statement(r, statement) ? TextItem::Statement : TextItem::End;
}

int64_t integer_value(std::string_view sign, std::string_view token) {
    std::string text(token);
    errno = 0;
    // Base 0 reads "0x10" as 16 and "010" as 8, and stops at a suffix such as u or L.
    long long value = std::strtoll(text.c_str(), nullptr, 0);
    if (errno == ERANGE && value < 0)
        value = LLONG_MAX; // no sign reaches the scanner's number: only the top saturates
    // Only the low 32 bits are kept: 4294967295 becomes -1, and with a "-" before it 1. Negation
    // is done unsigned, so that -2147483648 wraps to itself instead of overflowing.
    const auto cut = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
    return sign == "-" ? static_cast<int32_t>(0u - static_cast<uint32_t>(cut)) : cut;
}

double float_value(std::string_view sign, std::string_view token) {
    const double value = std::strtod(std::string(token).c_str(), nullptr);
    return sign == "-" ? -value : value;
}

// A hexadecimal digit's value, or -1; ASCII alone, whatever the byte.
int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string string_value(std::string_view token) {
    std::string value;
    // The quotes come off by place, whichever kind they are. The token must not be empty, or
    // substr throws.
    const std::string_view body = token.substr(1, token.size() >= 2 ? token.size() - 2 : 0);
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '\\' && i + 1 < body.size()) {
            const char e = body[++i];
            static constexpr std::string_view kFrom = "abfnrtv?", kTo = "\a\b\f\n\r\t\v?";
            if (const std::size_t k = kFrom.find(e); k != std::string_view::npos) {
                c = kTo[k];
            } else if (e == 'c') {
                c = 0x1C;
            } else if (e == 'x' && i + 1 < body.size() && hex_digit(body[i + 1]) >= 0) {
                int code = 0;
                // Two digits at most: "\x414" gives A and then 4.
                for (int d = 0; d < 2 && i + 1 < body.size() && hex_digit(body[i + 1]) >= 0; ++d)
                    code = code * 16 + hex_digit(body[++i]);
                c = static_cast<char>(code);
            } else if (e >= '0' && e <= '7') {
                int code = e - '0';
                // Up to three octal digits in all, so "\101" is 65, the letter A. Larger codes are
                // cut to a byte: "\400" is 256, which becomes NUL and ends the string below.
                for (int d = 1;
                     d < 3 && i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '7'; ++d)
                    code = code * 8 + (body[++i] - '0');
                c = static_cast<char>(code);
            } else if (e == '\n') {
                // A backslash before a line break joins the two lines, adding neither character.
                continue;
            } else {
                c = e;
            }
        }
        if (c == '\0')
            break;
        value += c;
    }
    return value;
}
