/*
 * Turns counts of affected records into one-line messages about what a converted map cannot
 * express. Callers gather record numbers with add, which keeps a full count but only the first few
 * numbers, and then pass the result to note_text with the kind of note. That kind picks a row of a
 * constant table holding singular and plural wording, and the row is joined with the count and the
 * kept numbers. The only state is the caller's Records, so each kind of note needs one of its own.
 */
#include "targets/map_notes.hpp"

#include <array>
#include <string_view>

namespace {

// Both wordings start in the middle of a sentence, because note_text puts the number and a space
// before them.
struct NoteText {
    std::string_view one, many; // after the count, for one record and for more
    // Must be a plural that ends in a plain "s": note_text gets the singular by cutting off the
    // last character, so "sidedefs" becomes "sidedef".
    std::string_view records;   // what the numbers are: "lines", "sectors", "things"
};

// Indexed by the value of Note, so the rows must stay in the order of that enum. Too many rows
// fail to compile, but a missing one leaves an empty row at the end, and a swapped pair goes
// unnoticed.
constexpr std::array<NoteText, kNoteCount> kNoteTexts = {{
    {"line blocks land monsters (MBF21 bit 0x1000), which the ZDoomTranslated namespace drops",
     "lines block land monsters (MBF21 bit 0x1000), which the ZDoomTranslated namespace drops",
     "lines"},
    {"secret use line is closed to monsters in the binary map only; in the ZDoomTranslated "
     "namespace monsters can use it",
     "secret use lines are closed to monsters in the binary map only; in the ZDoomTranslated "
     "namespace monsters can use them",
     "lines"},
    {"tag-0 teleport line aims at destinations in untagged sectors, which the ZDoomTranslated "
     "namespace does not do",
     "tag-0 teleport lines aim at destinations in untagged sectors, which the ZDoomTranslated "
     "namespace does not do",
     "lines"},
    {"shootable line relies on the binary map's dummy-switch rule, which the ZDoom namespace "
     "cannot turn on",
     "shootable lines rely on the binary map's dummy-switch rule, which the ZDoom namespace "
     "cannot turn on",
     "lines"},
    {"sector kills monsters (MBF21 bit 0x2000 without 0x1000) only in the binary map; no ZDoom "
     "key says that",
     "sectors kill monsters (MBF21 bit 0x2000 without 0x1000) only in the binary map; no ZDoom "
     "key says that",
     "sectors"},
    {"MBF21 exit sector also kills monsters once converted: no ZDoom key makes an exit without "
     "the bit that does that",
     "MBF21 exit sectors also kill monsters once converted: no ZDoom key makes an exit without "
     "the bit that does that",
     "sectors"},
    {"line of type 270 or 272, which a FraggleScript map trades, keeps its usual meaning in the "
     "ZDoomTranslated namespace",
     "lines of type 270 or 272, which a FraggleScript map trades, keep their usual meaning in "
     "the ZDoomTranslated namespace",
     "lines"},
    {"teleport destination stands exactly on a line between a tagged and an untagged sector; "
     "whether the engine gives it id 1 depends on its node tree",
     "teleport destinations stand exactly on a line between a tagged and an untagged sector; "
     "whether the engine gives them id 1 depends on its node tree",
     "things"},
    {"translucency line names a 64 KiB lump as its front middle texture; the engine takes its "
     "amount from that translucency map and the palette",
     "translucency lines name a 64 KiB lump as their front middle texture; the engine takes "
     "their amount from that translucency map and the palette",
     "lines"},
    {"line names a sidedef the map does not have, or no front side; it gets sidedef 0 there, as "
     "the engine gives it",
     "lines name sidedefs the map does not have, or no front side; they get sidedef 0 there, "
     "as the engine gives them",
     "lines"},
    {"sidedef of a Transfer_Heights or Static_Init line names a texture that the binary map "
     "looks up and the text loader reads as a colormap or colour instead",
     "sidedefs of Transfer_Heights or Static_Init lines name textures that the binary map "
     "looks up and the text loader reads as colormaps or colours instead",
     "sidedefs"},
    {"shootable line relies on the dummy-switch rule that the text map's namespace turns on and "
     "the ZDoom namespace cannot",
     "shootable lines rely on the dummy-switch rule that the text map's namespace turns on and "
     "the ZDoom namespace cannot",
     "lines"},
    {"sector kills monsters (0x10000 without 0x8000) in the text map's namespace only; no ZDoom "
     "key says that",
     "sectors kill monsters (0x10000 without 0x8000) in the text map's namespace only; no ZDoom "
     "key says that",
     "sectors"},
    {"sector's special has bit 15 set, which kills monsters in the Strife game's binary map "
     "without its death mode; no ZDoom key says that",
     "sectors' specials have bit 15 set, which kills monsters in the Strife game's binary map "
     "without its death mode; no ZDoom key says that",
     "sectors"},
}};

// Bounds the length of a note however many records it concerns; the rest appear only as "and N
// more".
constexpr std::size_t kNumbersShown = 5;

} // namespace

// Numbers are kept in the order of the calls and duplicates are not filtered, so a record added
// twice counts twice.
void add(Records& records, int64_t index) {
    if (records.first.size() < kNumbersShown)
        records.first.push_back(index);
    // Counted even when the number itself was not stored, since note_text works out "N more" from
    // the difference.
    ++records.count;
}

std::string note_text(Note kind, const Records& records) {
    // Without this, an empty set would take the plural wording and end in a list with no numbers.
    if (records.count == 0)
        return {};
    const NoteText& text = kNoteTexts[static_cast<std::size_t>(kind)];
    std::string said = std::to_string(records.count) + " ";
    said += records.count == 1 ? text.one : text.many;
    // "lines" names more than one; "line 12" just one.
    const std::string_view noun =
        records.count == 1 ? text.records.substr(0, text.records.size() - 1) : text.records;
    // The noun is copied into a string because + does not join a std::string and a string_view.
    said += " (" + std::string(noun) + " ";
    for (std::size_t i = 0; i < records.first.size(); ++i) {
        if (i > 0)
            said += ", ";
        said += std::to_string(records.first[i]);
    }
    // With seven records added, five numbers are listed and 7 - 5 gives "and 2 more"; with exactly
    // five, nothing is appended. The size is cast so that both sides are signed like count.
    if (records.count > int64_t(records.first.size()))
        said += " and " + std::to_string(records.count - int64_t(records.first.size())) + " more";
    return said + ")";
}
