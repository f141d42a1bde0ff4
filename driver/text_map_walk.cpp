/*
 * Converts a map that is already UDMF text into ZDoom's form, provided the engine would load it.
 * convert_text_map gathers the lumps up to ENDMAP, checks the namespace, and has check_text_map
 * read the whole text once before write_zdoom_text reads it again and writes it. Nothing goes to
 * the output until the checks have passed, so a refused map can still be copied whole by the
 * caller. For that reason the cursor moves only after a conversion.
 */
#include "driver/text_map_walk.hpp"

#include "map/text_map.hpp"
#include "targets/text_translation.hpp"
#include "udmf/block_writers.hpp"
#include "udmf/text_writer.hpp"
#include "wad/copy_lump.hpp"
#include "wad/names.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

// A text map's lumps after its marker, up to and including ENDMAP.
struct TextMapLumps {
    std::vector<LumpEntry> entries;
    std::optional<LumpEntry> textmap;
    // Meaningful only when textmap is set, as 0 is also the place of a real first entry.
    std::size_t textmap_at = 0; // its place among the entries
    bool behavior = false;
    bool ended = false;
};

// Looks ahead without consuming: the cursor is put back, so the caller can still copy the map from
// its first lump. If the directory runs out before ENDMAP, ended stays false.
TextMapLumps scan_text_map(DirectoryCursor& cursor) {
    TextMapLumps lumps;
    const int64_t start = cursor.index;
    LumpEntry entry;
    while (!lumps.ended && read_entry(cursor, entry)) {
        const std::string_view name = name_text(entry.name);
        lumps.entries.push_back(entry);
        // The first TEXTMAP counts; a second one stays among the entries and is copied like other
        // lumps.
        if (name == "TEXTMAP" && !lumps.textmap) {
            lumps.textmap = entry;
            lumps.textmap_at = lumps.entries.size() - 1;
        }
        lumps.behavior |= name == "BEHAVIOR";
        lumps.ended = name == "ENDMAP";
    }
    cursor.index = start;
    return lumps;
}

// The keys whose values the engine holds as map coordinates, which it refuses past 32768.
bool is_coordinate(TextBlockKind kind, std::string_view key) {
    auto is = [&](std::string_view name) { return names_equal(key, name); };
    switch (kind) {
    case TextBlockKind::Thing:
        return is("x") || is("y") || is("height");
    case TextBlockKind::Vertex:
        return is("x") || is("y") || is("zfloor") || is("zceiling");
    case TextBlockKind::Sector:
        return is("heightfloor") || is("heightceiling");
    default:
        return false;
    }
}

// A value that is not a number counts as 0, which lies inside the coordinate range.
double number_of(const TextKey& key) {
    if (key.kind == TokenKind::Integer)
        return double(integer_value(key.sign, key.token));
    return key.kind == TokenKind::Float ? float_value(key.sign, key.token) : 0;
}

// The last integer value of a key in a block, if the block has the key.
std::optional<int64_t> last_int(const TextBlock& block, std::string_view name) {
    std::optional<int64_t> value;
    // Runs through all keys, as a later one replaces an earlier one: v1 = 3 followed by v1 = 7
    // gives 7. A value that is not an integer gives 0, which differs from a missing key.
    for (const TextKey& key : block.keys)
        if (names_equal(key.key, name))
            value = key.kind == TokenKind::Integer ? integer_value(key.sign, key.token) : 0;
    return value;
}

// Why the text is refused, and the line of the TEXTMAP the warning names.
struct Refusal {
    int64_t line = 0;
    std::string what;
};

// The first pass: whether the engine loads the text at all.
std::optional<Refusal> check_text_map(InputFile& in, const LumpEntry& textmap) {
    TextMapReader reader;
    if (!open_text_map(reader, in, textmap.offset, textmap.size))
        return Refusal{reader.error_line, reader.error};
    std::array<int64_t, 5> counts{};
    std::vector<std::pair<int64_t, int64_t>> line_vertices; // the largest v1 or v2, by line
    std::vector<int64_t> fronts;
    // The first coordinate out of range is held back, since a syntax error further on or a missing
    // kind of block is reported in its place.
    std::optional<Refusal> late;
    TextBlock block;
    std::string statement;
    for (TextItem item; (item = read_text_item(reader, block, statement)) != TextItem::End;) {
        if (item != TextItem::Block)
            continue;
        const TextBlockKind kind = block.kind;
        ++counts[static_cast<std::size_t>(kind)];
        for (const TextKey& key : block.keys) {
            if (late || !is_coordinate(kind, key.key))
                continue;
            const double value = number_of(key);
            // Both limits are allowed: 32768 passes, 32768.5 does not.
            if (value < -32768 || value > 32768)
                late = Refusal{reader.line, "the map has out of range coordinates"};
        }
        if (kind == TextBlockKind::Linedef) {
            const int64_t v1 = last_int(block, "v1").value_or(-1);
            const int64_t v2 = last_int(block, "v2").value_or(-1);
            // If the larger vertex number exists, so does the smaller, so one is enough: v1 = 3
            // and v2 = 7 store 7. A missing or negative number stores -1, which fails the later
            // test. That test waits for the end of the text because vertices may come after the
            // lines using them.
            line_vertices.push_back({reader.line, v1 < 0 || v2 < 0 ? -1 : std::max(v1, v2)});
            fronts.push_back(last_int(block, "sidefront").value_or(-1));
        }
    }
    if (!reader.error.empty())
        return Refusal{reader.error_line, reader.error};
    if (in.error != 0)
        return std::nullopt; // reported as the failed read it is
    // Starts at 1, so a map without blocks of the first kind is not refused.
    for (std::size_t k = 1; k < kBlockKeywords.size(); ++k)
        if (counts[k] == 0)
            return Refusal{reader.line, "the map has no " + std::string(kBlockKeywords[k])};
    if (late)
        return late;
    const int64_t vertices = counts[static_cast<std::size_t>(TextBlockKind::Vertex)];
    const int64_t sides = counts[static_cast<std::size_t>(TextBlockKind::Sidedef)];
    for (std::size_t i = 0; i < line_vertices.size(); ++i) {
        // Numbers count from 0: with 4 vertices, 3 is the last valid one and 4 is refused.
        if (line_vertices[i].second < 0 || line_vertices[i].second >= vertices)
            return Refusal{line_vertices[i].first,
                           "line " + std::to_string(i) + " names a vertex the map does not have"};
        if (fronts[i] < 0 || fronts[i] >= sides)
            return Refusal{line_vertices[i].first,
                           "line " + std::to_string(i) + " has no front sidedef"};
    }
    return std::nullopt;
}

// The second pass: every block in its ZDoom form, written straight into the output.
std::vector<std::string> write_zdoom_text(OutputFile& out, InputFile& in, const LumpEntry& textmap,
                                          TextNamespace space, Game game) {
    TextMapReader reader;
    // The result is not tested, because the caller has already opened the same text successfully.
    open_text_map(reader, in, textmap.offset, textmap.size);
    TextWriter w;
    attach_text(w, out);
    w.strings = StringForm::ReadBackWhole;
    raw_text(w, "namespace = \"ZDoom\";\n\n");
    raw_text(w, "//Converted to UDMF with mapquill by Tavrenko\n\n");
    std::array<int64_t, 5> counts{};
    // Collected over all blocks and turned into notes only after the last one.
    TextMapFacts facts;
    TextBlock block;
    TextBlockOut rewritten;
    std::string statement;
    for (TextItem item;
         (item = read_text_item(reader, block, statement)) != TextItem::End && out.error == 0;) {
        if (item == TextItem::Statement) {
            raw_text(w, statement);
            raw_text(w, "\n\n");
            continue;
        }
        const TextBlockKind kind = block.kind;
        // Each kind is numbered from 0 on its own, so the third linedef gets 2 whatever blocks
        // stand between.
        const int64_t index = counts[static_cast<std::size_t>(kind)]++;
        translate_text_block(space, game, kind, index, block, rewritten, facts);
        write_text_block(w, keyword_of(kind), index, rewritten.kept, rewritten.set);
    }
    finish_text(w);
    return text_map_notes(space, facts);
}

} // namespace

// False means the map was not converted and the caller should copy it, with cursor and output
// untouched. True means it was converted, or that a read failed, which the input's error shows.
// why_copied is set for a BEHAVIOR lump and cleared where a warning has already given the reason.
bool convert_text_map(OutputFile& out, DirectoryCursor& cursor, OutputDirectory& directory,
                      const LumpEntry& marker, int32_t& entries_done, Game game, Console& console,
                      std::string& why_copied) {
    InputFile& in = *cursor.in;
    const TextMapLumps lumps = scan_text_map(cursor);
    if (!lumps.ended || !lumps.textmap)
        return false;
    TextMapReader reader;
    if (!open_text_map(reader, in, lumps.textmap->offset, lumps.textmap->size)) {
        warn(console, "TEXTMAP line " + std::to_string(reader.error_line),
             reader.error + "; the map is copied as it is");
        why_copied.clear();
        return false;
    }
    const std::optional<TextNamespace> space = translated_namespace(reader.space);
    if (!reader.has_namespace || !space)
        return false;
    if (lumps.behavior) {
        why_copied = "its lumps include BEHAVIOR, so the engine gives its " +
                     std::string(namespace_name(*space)) +
                     " text no translator of its own; copied as it is";
        return false;
    }
    if (const std::optional<Refusal> refused = check_text_map(in, *lumps.textmap)) {
        warn(console, "TEXTMAP line " + std::to_string(refused->line),
             refused->what + "; the map is copied as it is");
        why_copied.clear();
        return false;
    }
    // The check stopped on a failed read, not on the text, so the map is neither converted nor
    // offered for copying.
    if (in.error != 0)
        return true;
    copy_and_list(out, in, directory, marker, marker.name, console);
    for (std::size_t i = 0; i < lumps.entries.size(); ++i) {
        const LumpEntry& entry = lumps.entries[i];
        if (i == lumps.textmap_at) {
            const int64_t at = out.position;
            // The call runs once, before the first note, so the text is complete when its size is
            // taken below.
            for (const std::string& text : write_zdoom_text(out, in, entry, *space, game))
                note(console, text);
            append_entry(directory, entry.name, at, out.position - at);
        } else {
            copy_and_list(out, in, directory, entry, entry.name, console);
        }
        ++entries_done;
    }
    // Steps over ENDMAP as well, since the scan includes it.
    cursor.index += int64_t(lumps.entries.size());
    return true;
}
