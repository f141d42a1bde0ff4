/*
 * Writes the text of map blocks: vertices, sectors, sides, lines, things, and blocks given as
 * plain keys and tokens. Each writer first adds up an upper limit for its text and passes it to
 * begin_block, which returns the place to write at. The put functions then append there and return
 * the new end; they see only that pointer, so they can't ask for more room. end_block takes the
 * final position back. A key added to a block must therefore fit in the room asked for at its
 * start, and keys appear in the order of the calls.
 */
#include "udmf/block_writers.hpp"

#include <array>
#include <cstring>
#include <string_view>

namespace {

// Entry i goes with bit i of Args::written and with Args::value[i].
constexpr std::array<std::string_view, 5> kArgFields = {
    "arg0 = ", "arg1 = ", "arg2 = ", "arg3 = ", "arg4 = "};

// The longest text a block's keys and fixed pieces can take: every piece gets kFieldRoom
// beyond its key, strings twice their length for the escapes.
std::size_t room_for(RawKeys kept) {
    std::size_t room = 0;
    for (const RawKey& key : kept)
        room += key.key.size() + key.token.size() + kFieldRoom;
    return room;
}
// Counts kMost for each key whatever its own size, so the list need not be walked.
std::size_t room_for(const KeyList& list) {
    return list.count * (BoolKey::kMost + kFieldRoom);
}
std::size_t room_for(std::string_view text) {
    return 4 * text.size() + kFieldRoom;
}

// Whether a name holds a '"' or a '\\', all eight bytes tested at once: a byte equal to one of
// them becomes 0 under the xor, and a zero byte sets its top bit below. The bytes past the
// name are not tested.
bool needs_escape(const TextureName& name) {
    uint64_t word;
    // Copying avoids reading the characters through a pointer of another type, and needs all 8
    // bytes of text to be there even for a short name.
    std::memcpy(&word, name.text, sizeof word);
    auto zero_bytes = [](uint64_t v) {
        // For a '"' the xor leaves 0x00; minus 1 that is 0xFF, and the top bit stays set. An 'A'
        // leaves 0x63, then 0x62, with no top bit. ~v rules out bytes of 0x80 and above. The
        // subtraction can borrow from the next byte, so a '#' just above a '"' leaves 0x01 and is
        // reported too.
        return (v - 0x0101010101010101u) & ~v & 0x8080808080808080u;
    };
    const uint64_t hits =
        zero_bytes(word ^ 0x2222222222222222u) | zero_bytes(word ^ 0x5C5C5C5C5C5C5C5Cu);
    // The usual way out: the test can report too much but does not miss a match, so no hits means
    // no escapes.
    if (hits == 0)
        return false;
    // A hit may be a false one above a true one, or lie past the name: look at the bytes.
    for (std::size_t i = 0; i < name.size; ++i)
        if (name.text[i] == '"' || name.text[i] == '\\')
            return true;
    return false;
}

// Names whose bytes need no escape are copied whole, 8 bytes at once.
char* put_name_field(char* at, std::string_view key_is, const TextureName& name, StringForm form) {
    // The slower path takes exactly name.size characters, leaving the padding out.
    if (needs_escape(name))
        return put_string_field(at, key_is, {name.text, name.size}, form);
    at = put(at, key_is);
    *at++ = '"';
    // Copies the padding as well, and the closing piece is written over it. For a 4-character name
    // the quote, semicolon and newline take bytes 4 to 6, and the next piece starts on byte 7. The
    // room must cover all 8 bytes even for an empty name.
    std::memcpy(at, name.text, sizeof name.text);
    return put(at + name.size, "\";\n");
}

// The name's whole field is copied at once; the room beyond its end is the block's.
char* put_true_field(char* at, const BoolKey& key) {
    std::memcpy(at, key.text, sizeof key.text);
    return put(at + key.size, " = true;\n");
}

// Keeps the list's order and writes each token as the text it already is.
char* put_kept(char* at, RawKeys kept) {
    for (const RawKey& key : kept)
        at = put_token_field(at, key.key, key.token);
    return at;
}

char* put_keys(char* at, const KeyList& list) {
    for (std::size_t i = 0; i < list.count; ++i)
        at = put_true_field(at, *list.keys[i]);
    return at;
}

// The mask decides, not the value: with bits 1 and 3 set only arg1 and arg3 appear, and a zero
// whose bit is set is still written.
char* put_args(char* at, const Args& args) {
    for (std::size_t i = 0; i < kArgFields.size(); ++i)
        if (args.written & (1u << i))
            at = put_int_field(at, kArgFields[i], args.value[i]);
    return at;
}

// Only a missing value is left out; a zero that is present is written.
char* put_optional(char* at, std::string_view key_is, const std::optional<int64_t>& value) {
    return value ? put_int_field(at, key_is, *value) : at;
}

// Steps in a line block rather than single keys: Args stands for up to five, and Alpha covers both
// alpha and renderstyle.
enum class LineKey : uint8_t { Special, Id, ExtraFlags, ScrollBits, Args, SpecialFlags, Alpha };

// A line's keys before its flags, by LineOrder.
constexpr std::array<std::array<LineKey, 7>, 2> kLineOrders = {{
    {LineKey::Special, LineKey::Id, LineKey::ExtraFlags, LineKey::ScrollBits, LineKey::Args,
     LineKey::SpecialFlags, LineKey::Alpha},
    {LineKey::Id, LineKey::Special, LineKey::ExtraFlags, LineKey::ScrollBits, LineKey::Args,
     LineKey::SpecialFlags, LineKey::Alpha},
}};

// Each step returns the position unchanged when the block has nothing for it, so the order tables
// can list all seven for every line.
inline char* put_line_key(char* at, const LineBlock& block, LineKey key, StringForm form) {
    switch (key) {
    case LineKey::Special:
        return put_optional(at, "special = ", block.special);
    case LineKey::Id:
        return put_optional(at, "id = ", block.id);
    case LineKey::ExtraFlags:
        return put_optional(at, "extraflags = ", block.extra_flags);
    case LineKey::ScrollBits:
        return put_optional(at, "scrollbits = ", block.scroll_bits);
    case LineKey::Args:
        return put_args(at, block.args);
    case LineKey::SpecialFlags:
        return put_keys(at, block.special_flags);
    case LineKey::Alpha:
        // The two keys are independent: either can appear without the other, alpha first.
        if (block.alpha)
            at = put_decimal_field(at, "alpha = ", block.alpha->numerator, block.alpha->denominator,
                                   block.alpha->decimals);
        if (!block.render_style.empty())
            at = put_string_field(at, "renderstyle = ", block.render_style, form);
        return at;
    }
    return at;
}

// One loop per order, so that each order's keys are put one after the other.
template <LineOrder order> char* put_line_keys(char* at, const LineBlock& block, StringForm form) {
#pragma GCC unroll 8
    // The order is a template argument, so the row is known when compiling, and unrolling by 8
    // covers its 7 steps. The enum's value is the row index: SpecialFirst has to be 0 and IdFirst
    // 1.
    for (LineKey key : kLineOrders[static_cast<std::size_t>(order)])
        at = put_line_key(at, block, key, form);
    return at;
}

// Room for every fixed key of a block and its numbers.
constexpr std::size_t kBlockRoom = 24 * kFieldRoom;

} // namespace

void write_vertex_block(TextWriter& w, const VertexBlock& block) {
    char* at = begin_block(w, kBlockRoom + room_for(block.kept));
    at = put_kept(put_open(at, "vertex //vertex ", block.index), block.kept);
    at = put_coord_field(at, "x = ", block.x);
    at = put_coord_field(at, "y = ", block.y);
    end_block(w, put_close(at));
}

void write_sector_block(TextWriter& w, const SectorBlock& block) {
    // The special's key is chosen by the caller, so its length is added to the room.
    char* at = begin_block(w, kBlockRoom + room_for(block.kept) + block.special_key.size());
    at = put_kept(put_open(at, "sector //sector ", block.index), block.kept);
    at = put_int_field(at, "heightfloor = ", block.floor_height);
    at = put_int_field(at, "heightceiling = ", block.ceiling_height);
    at = put_name_field(at, "texturefloor = ", block.floor_texture, w.strings);
    at = put_name_field(at, "textureceiling = ", block.ceiling_texture, w.strings);
    // Reads from the inside out: the key, " = ", the number, then the end of the line.
    at = put(put_int(put(put(at, block.special_key), " = "), block.special), ";\n");
    // A null pointer means no damage keys; otherwise all four are written together.
    if (const SectorDamage* damage = block.damage) {
        at = put_int_field(at, "damageamount = ", damage->amount);
        at = put_int_field(at, "damageinterval = ", damage->interval);
        at = put_int_field(at, "leakiness = ", damage->leakiness);
        at = put_string_field(at, "damagetype = ", damage->type, w.strings);
    }
    at = put_int_field(at, "id = ", block.id);
    if (block.drop_actors)
        at = put(at, "dropactors = true;\n");
    at = put_int_field(at, "lightlevel = ", block.light_level);
    end_block(w, put_close(at));
}

void write_side_block(TextWriter& w, const SideBlock& block) {
    char* at = begin_block(w, kBlockRoom + room_for(block.kept));
    at = put_kept(put_open(at, "sidedef //sidedef ", block.index), block.kept);
    // An absent texture or offset writes no key, while the sector is written for every side.
    if (block.top)
        at = put_name_field(at, "texturetop = ", *block.top, w.strings);
    if (block.middle)
        at = put_name_field(at, "texturemiddle = ", *block.middle, w.strings);
    if (block.bottom)
        at = put_name_field(at, "texturebottom = ", *block.bottom, w.strings);
    at = put_optional(at, "offsetx = ", block.offset_x);
    at = put_optional(at, "offsety = ", block.offset_y);
    at = put_int_field(at, "sector = ", block.sector);
    end_block(w, put_close(at));
}

void write_line_block(TextWriter& w, const LineBlock& block) {
    // Kept keys, both flag lists and the render style vary in length with the line, so each adds
    // its own share to the fixed room.
    char* at = begin_block(w, kBlockRoom + room_for(block.kept) + room_for(block.special_flags) +
                                  room_for(block.flags) + room_for(block.render_style));
    at = put_kept(put_open(at, "linedef //linedef ", block.index), block.kept);
    // The order is picked once per block instead of once per key. Anything but IdFirst is written
    // special first.
    at = block.order == LineOrder::IdFirst
             ? put_line_keys<LineOrder::IdFirst>(at, block, w.strings)
             : put_line_keys<LineOrder::SpecialFirst>(at, block, w.strings);
    at = put_keys(at, block.flags);
    at = put_int_field(at, "sidefront = ", block.side_front);
    at = put_int_field(at, "sideback = ", block.side_back);
    at = put_int_field(at, "v1 = ", block.v1);
    at = put_int_field(at, "v2 = ", block.v2);
    end_block(w, put_close(at));
}

// The order of the calls is the order that the expected texts in the thing block tests spell out,
// so moving one changes the output they compare.
void write_thing_block(TextWriter& w, const ThingBlock& block) {
    char* at = begin_block(w, kBlockRoom + room_for(block.kept) + room_for(block.flags));
    at = put_kept(put_open(at, "thing //thing ", block.index), block.kept);
    at = put_optional(at, "id = ", block.id);
    at = put_coord_field(at, "x = ", block.x);
    at = put_coord_field(at, "y = ", block.y);
    if (block.height)
        at = put_coord_field(at, "height = ", *block.height);
    at = put_int_field(at, "angle = ", block.angle);
    at = put_int_field(at, "type = ", block.type);
    at = put_keys(at, block.flags);
    // A Hexen thing shows "special = 0;" because its value is present, while a Doom thing has no
    // such line.
    at = put_optional(at, "special = ", block.special);
    at = put_args(at, block.args);
    end_block(w, put_close(at));
}

// For blocks whose keys are already text. The keyword appears twice, hence the doubled size:
// "thing" with index 4 opens as "thing //thing 4 ", with a space before the line break. Kept keys
// come before the set ones.
void write_text_block(TextWriter& w, std::string_view keyword, int64_t index, RawKeys kept,
                      RawKeys set) {
    char* at = begin_block(w, 2 * keyword.size() + kBlockRoom + room_for(kept) + room_for(set));
    at = put_int(put(put(put(put(at, keyword), " //"), keyword), " "), index);
    at = put_kept(put_kept(put(at, " \n{\n"), kept), set);
    end_block(w, put_close(at));
}
