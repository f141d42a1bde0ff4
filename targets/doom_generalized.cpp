/*
 * Decodes a line type of 0x2F80-0x7FFF into a special, its arguments and its trigger by walking
 * constant tables. The range that holds the type names the special and a list of stores; each
 * store masks the type and writes the value whose selector matches. Stores run in table order,
 * because an Or store adds bits to what an earlier Set store left in the same argument. The
 * trigger, the repeat flag and the push rules follow from the low three bits once the arguments
 * are in place.
 */
#include "targets/line_tables.hpp"

#include <array>
#include <span>

namespace {

// Boom's generalized types: each range gives one special, its trigger in the low three bits,
// and arguments chosen by masked bits of the type.
enum class Store : uint8_t { Set, Or, Monster, Constant };

// The selector is compared with the masked type as it stands, without a shift, so it has to lie
// within the store's mask.
struct Choice {
    uint16_t selector;
    uint8_t value;
};

struct GeneralizedStore {
    Store kind;
    int8_t arg; // -1 for the monster flag
    uint16_t mask;
    std::array<Choice, 8> choices; // ends at the first value 0 unless it is choice 0
    uint8_t count;
};

// The mask may be wider than the selector, which then also demands clear bits: with mask 0x0C20
// and selector 0x0020, type 0x4020 sets the monster flag and 0x4420 does not.
constexpr GeneralizedStore monster(uint16_t mask, uint16_t selector) {
    return {Store::Monster, -1, mask, {{{selector, 1}}}, 1};
}

constexpr GeneralizedStore kCrusherStores[] = {
    monster(0x0020, 0x0020),
    {Store::Set, 1, 0x0018, {{{0x0000, 8}, {0x0008, 16}, {0x0010, 32}, {0x0018, 64}}}, 4},
    {Store::Set, 2, 0x0018, {{{0x0000, 8}, {0x0008, 16}, {0x0010, 32}, {0x0018, 64}}}, 4},
    {Store::Set, 3, 0x0040, {{{0x0040, 1}}}, 1},
    {Store::Constant, 4, 0, {{{0, 10}}}, 1},
};
// The last store has no choice for 0x0000, so a type with both 0x0300 bits clear leaves argument 3
// as it was.
constexpr GeneralizedStore kStairStores[] = {
    monster(0x0020, 0x0020),
    {Store::Set, 1, 0x0018, {{{0x0000, 2}, {0x0008, 4}, {0x0010, 16}, {0x0018, 32}}}, 4},
    {Store::Set, 2, 0x00C0, {{{0x0000, 4}, {0x0040, 8}, {0x0080, 16}, {0x00C0, 24}}}, 4},
    {Store::Set, 3, 0x0300, {{{0x0100, 1}, {0x0200, 2}, {0x0300, 3}}}, 3},
};
constexpr GeneralizedStore kLiftStores[] = {
    monster(0x0020, 0x0020),
    {Store::Set, 1, 0x0018, {{{0x0000, 16}, {0x0008, 32}, {0x0010, 64}, {0x0018, 128}}}, 4},
    {Store::Set, 2, 0x00C0, {{{0x0000, 8}, {0x0040, 24}, {0x0080, 40}, {0x00C0, 80}}}, 4},
    {Store::Set, 3, 0x0300, {{{0x0000, 1}, {0x0100, 2}, {0x0200, 3}, {0x0300, 4}}}, 4},
};
// No store here sets the monster flag. The Or store must stay behind the Set store of argument 4:
// type 0x3A40 first gets 1 there, then 128 on top, 129 in all.
constexpr GeneralizedStore kLockedDoorStores[] = {
    {Store::Set, 1, 0x0018, {{{0x0000, 16}, {0x0008, 32}, {0x0010, 64}, {0x0018, 128}}}, 4},
    {Store::Set, 2, 0x0020, {{{0x0020, 1}}}, 1},
    {Store::Set, 3, 0x0020, {{{0x0000, 34}}}, 1},
    {Store::Set,
     4,
     0x01C0,
     {{{0x0000, 100},
       {0x0040, 1},
       {0x0080, 2},
       {0x00C0, 3},
       {0x0100, 4},
       {0x0140, 5},
       {0x0180, 6},
       {0x01C0, 101}}},
     8},
    {Store::Or, 4, 0x0200, {{{0x0200, 128}}}, 1},
};
constexpr GeneralizedStore kDoorStores[] = {
    monster(0x0080, 0x0080),
    {Store::Set, 1, 0x0018, {{{0x0000, 16}, {0x0008, 32}, {0x0010, 64}, {0x0018, 128}}}, 4},
    {Store::Set, 2, 0x0060, {{{0x0000, 64}, {0x0020, 65}, {0x0040, 66}, {0x0060, 67}}}, 4},
    {Store::Set, 3, 0x0300, {{{0x0000, 8}, {0x0100, 34}, {0x0200, 69}, {0x0300, 240}}}, 4},
};
// Ceilings and floors decode alike.
constexpr GeneralizedStore kPlaneStores[] = {
    monster(0x0C20, 0x0020),
    {Store::Set, 1, 0x0018, {{{0x0000, 8}, {0x0008, 16}, {0x0010, 32}, {0x0018, 64}}}, 4},
    {Store::Set, 2, 0x0380, {{{0x0300, 24}, {0x0380, 32}}}, 2},
    {Store::Set,
     3,
     0x0380,
     {{{0x0000, 1}, {0x0080, 2}, {0x0100, 3}, {0x0180, 4}, {0x0200, 5}, {0x0280, 6}}},
     6},
    {Store::Set, 4, 0x0C00, {{{0x0000, 0}, {0x0400, 1}, {0x0800, 2}, {0x0C00, 3}}}, 4},
    {Store::Or, 4, 0x0060, {{{0x0020, 4}, {0x0040, 8}, {0x0060, 12}}}, 3},
    {Store::Or, 4, 0x1000, {{{0x1000, 16}}}, 1},
};

struct GeneralizedRange {
    uint16_t first, last;
    ZDoomSpecial special;
    std::span<const GeneralizedStore> stores; // applied in this order
};

// The ranges include both ends and do not overlap, so at most one applies to a type.
constexpr std::array<GeneralizedRange, 7> kGeneralized = {{
    {0x2F80, 0x2FFF, Generic_CrusherDist, kCrusherStores},
    {0x3000, 0x33FF, Generic_Stairs, kStairStores},
    {0x3400, 0x37FF, Generic_Lift, kLiftStores},
    {0x3800, 0x3BFF, Generic_Door, kLockedDoorStores},
    {0x3C00, 0x3FFF, Generic_Door, kDoorStores},
    {0x4000, 0x5FFF, Generic_Ceiling, kPlaneStores},
    {0x6000, 0x7FFF, Generic_Floor, kPlaneStores},
}};

// Indexed by type & 7: walk, switch, gun and push triggers, each once and many times.
constexpr std::array<Activation, 8> kGeneralizedTriggers = {kCross,  kCross,  kUse, kUse,
                                                            kImpact, kImpact, kUse, kUse};

} // namespace

// The caller puts the tag in args[0] first; no store touches that argument. For example, 0x3C09
// falls in the second Generic_Door range and gets arguments 32, 64 and 8 after the tag, with a
// repeatable kCross trigger.
bool translate_generalized(uint16_t type, TranslatedLine& line) {
    for (const GeneralizedRange& range : kGeneralized) {
        if (type < range.first || type > range.last)
            continue;
        line.special = range.special;
        for (const GeneralizedStore& store : range.stores) {
            if (store.kind == Store::Constant) {
                line.args[store.arg] = store.choices[0].value;
                continue;
            }
            // Selectors within one store differ, so at most one choice matches. When none does,
            // the argument keeps its value, as argument 2 of a Generic_Floor does for 0x6080.
            for (std::size_t c = 0; c < store.count; ++c) {
                if ((type & store.mask) != store.choices[c].selector)
                    continue;
                if (store.kind == Store::Monster)
                    line.monster = true;
                else if (store.kind == Store::Or)
                    line.args[store.arg] |= store.choices[c].value;
                else
                    line.args[store.arg] = store.choices[c].value;
            }
        }
        line.activation = kGeneralizedTriggers[type & 7];
        line.repeat = (type & 1) != 0;
        // This has to come after the stores, since a Set store would overwrite the bit added to
        // argument 2. A door keeps its tag in args[0]; the other specials lose it.
        if ((type & 7) >= 6) { // push triggers
            if (range.special == Generic_Door)
                line.args[2] |= 128;
            else
                line.args[0] = 0;
        }
        if (line.monster && line.activation == kCross)
            line.activation = kAnyCross;
        return true;
    }
    return false;
}
