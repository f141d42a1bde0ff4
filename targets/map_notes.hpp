// What the output cannot say of a map, in the words the console gives it: one line per kind,
// with how many records it concerns and the first few of their numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class Note : uint8_t {
    LandMonsters,        // lines with MBF21's land-monster block, which ZDoomTranslated drops
    SecretUse,           // secret use lines whose monster activation the binary map removes
    Tag0Teleports,       // tag-0 teleports aimed at destinations in untagged sectors
    DummySwitches,       // shootable lines that rely on the dummy-switch rule
    KillsOnlyBinary,     // sectors with 0x10000 and not 0x8000
    ExitKills,           // MBF21 exits, which keep bit 15
    FraggleLines,        // lines 270 and 272 of a FraggleScript map
    OnABoundary,         // destinations on a line between a tagged and an untagged sector
    TranslucencyMaps,    // translucency lines whose middle texture names a translucency map
    DamagedSides,        // lines whose side numbers the engine fixes (a warning, not a note)
    NamesReadOtherwise,  // side names that the text loader reads as colormaps or colours
    TextDummySwitches,   // a translated text map's shootable lines that rely on dummy switches
    TextKillsMonsters,   // a translated text map's sectors with 0x10000 and not 0x8000
    StrifeKillsMonsters, // Strife sectors with bit 15: kill-monsters without death mode
};
inline constexpr std::size_t kNoteCount = 14;

// Records named in a note: how many, and the first few numbers.
struct Records {
    int64_t count = 0;
    std::vector<int64_t> first;
};
void add(Records& records, int64_t index);

// "3 lines ... (lines 12, 40, 41)"; past five numbers, "and N more". Empty when there are none.
std::string note_text(Note kind, const Records& records);
