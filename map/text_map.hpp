// Reading a TEXTMAP lump as the engine's scanner reads it, one top-level item at a time, from a
// window over the lump: never past the lump, never more than the current item held.
#pragma once

#include "wad/input_file.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TokenKind : uint8_t { Identifier, Integer, Float, String, Bool, Other };

// One "key = value;" of a block, as written: the key's text, a sign before the value if any,
// and the value's token text.
struct TextKey {
    std::string_view key;
    std::string_view sign; // "", "+" or "-"
    std::string_view token;
    TokenKind kind;
};

enum class TextItem : uint8_t { Block, Statement, End };

// The blocks a text map holds, and the keyword of each, as the house form writes it.
enum class TextBlockKind : uint8_t { Thing, Linedef, Sidedef, Sector, Vertex };
inline constexpr std::array<std::string_view, 5> kBlockKeywords = {"thing", "linedef", "sidedef",
                                                                   "sector", "vertex"};
inline std::string_view keyword_of(TextBlockKind kind) {
    return kBlockKeywords[static_cast<std::size_t>(kind)];
}

struct TextBlock {
    TextBlockKind kind = TextBlockKind::Thing;
    std::vector<TextKey> keys;
};

struct TextMapReader {
    InputFile* in = nullptr;
    int64_t start = 0, size = 0; // the lump
    std::string text;            // the window: bytes [text_at, text_at + text.size()) of the lump
    int64_t text_at = 0;
    std::size_t pos = 0;
    int64_t line = 1;
    std::string error; // why the engine would refuse the map; empty while it reads on
    int64_t error_line = 0;
    std::string space; // the namespace, as written (quotes taken off)
    bool has_namespace = false;
};

// Reads up to the first top-level item; false (with error set) when the engine would refuse the
// namespace statement.
bool open_text_map(TextMapReader& reader, InputFile& in, int64_t offset, int64_t size);

// The next top-level item: a block (its keys in block), a statement outside any block (skipped
// as the engine skips it; its text in statement), or the end. On a refusal, End with error set.
// The views stay valid until the next call.
TextItem read_text_item(TextMapReader& reader, TextBlock& block, std::string& statement);

// A value as the engine converts it: integers by C's rules with octal, saturated to 64 bits and
// cut to 32; floats by strtod; strings unescaped and ended at a NUL.
int64_t integer_value(std::string_view sign, std::string_view token);
double float_value(std::string_view sign, std::string_view token);
std::string string_value(std::string_view token);
bool names_equal(std::string_view a, std::string_view b); // without regard to case
