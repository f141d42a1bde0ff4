// What the engine makes of a text map in a namespace it translates while loading (ZDoomTranslated,
// Doom, Heretic), block by block, as the ZDoom-namespace block that loads into the same state.
#pragma once

#include "map/text_map.hpp"
#include "targets/block_records.hpp"
#include "targets/map_notes.hpp"
#include "targets/target.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TextNamespace : uint8_t { ZDoomTranslated, Doom, Heretic };

// The namespaces translated here, by name without regard to case; none for any other.
std::optional<TextNamespace> translated_namespace(std::string_view space);
std::string_view namespace_name(TextNamespace space);

// What the translation gathers over a map, for its notes.
struct TextMapFacts {
    std::vector<std::string> left_out_keys; // lower case, in the order first met
    int64_t blocks_with_left_out = 0;
    std::vector<std::pair<int64_t, int64_t>> shot_at_own_id; // line, arg0
    std::vector<int64_t> sector_tags;
    Records kills_monsters; // sectors
};

// One block's ZDoom form: the keys kept as written, then those the translation sets. Views into
// the block read and into texts, which holds what the translation made.
struct TextBlockOut {
    std::vector<RawKey> kept, set;
    std::deque<std::string> texts; // a deque: its strings stay where they are as it grows
};
void translate_text_block(TextNamespace space, Game game, TextBlockKind kind, int64_t index,
                          const TextBlock& block, TextBlockOut& out, TextMapFacts& facts);

// The notes of a translated text map, for what the ZDoom namespace cannot say of it.
std::vector<std::string> text_map_notes(TextNamespace space, TextMapFacts& facts);
