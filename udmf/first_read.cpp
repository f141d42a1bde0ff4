/*
 * Gathers what one record alone cannot show about a map and leaves it in the MapContext: sidedef
 * numbers, destinations in untagged sectors, one-sided lines, and notes on where binary and text
 * map would play differently. One function scans the whole directory for lookups that depend on
 * lump order; the other takes them and surveys a single map. That survey reads script and segs
 * first because the line walk consults both, then lines, and after them sectors, things and
 * vertices as far as the lines and the target call for them. Verdicts that need several lumps are
 * held as candidates in LineFacts or local lists and settled once the later lump is in.
 */
#include "udmf/first_read.hpp"

#include "udmf/doom_translation.hpp"
#include "udmf/fragglescript.hpp"
#include "udmf/line_rules.hpp"
#include "udmf/point_location.hpp"
#include "udmf/record_reader.hpp"
#include "wad/names.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

namespace {

// The lumps whose records the walk writes: an SSECTORS in the place of SECTORS is a node lump.
const LumpEntry* record_lump(const MapLumps& lumps, MapLump place) {
    // Null stands for an absent lump as well as a misnamed one, and the helpers below treat null
    // as having no records. The pointer leads into lumps, so it must not outlive it.
    const std::optional<LumpEntry>& entry = lumps[place];
    return entry && !name_contains(name_text(entry->name), "SSECTORS") ? &*entry : nullptr;
}

// The division drops a partial record at the end: 75 bytes of 14-byte linedefs count as 5 records,
// with 5 bytes ignored.
int64_t record_count(const InputFile& in, const LumpEntry* entry, std::size_t record_size) {
    return entry ? bytes_inside(in, entry->offset, entry->size) / int64_t(record_size) : 0;
}

// Away from where the conversion stands, so past the read-ahead window.
template <typename EachRecord>
void read_each(InputFile& in, const LumpEntry* entry, std::size_t record_size,
               EachRecord each_record) {
    if (entry)
        read_records(in, *entry, bytes_inside(in, entry->offset, entry->size), record_size,
                     each_record, read_direct);
}

// One whole record of a lump, when it lies inside the lump and the file.
bool read_record(InputFile& in, const LumpEntry* entry, int64_t index, std::size_t size,
                 unsigned char* record) {
    // The test is on the record's end, not its start. With 30-byte records and 90 bytes inside,
    // index 2 ends at 90 and passes, while index 3 would end at 120 and is refused.
    if (!entry || index < 0 ||
        (index + 1) * int64_t(size) > bytes_inside(in, entry->offset, entry->size))
        return false;
    // A short read also gives false, with the buffer perhaps partly filled, so callers may use the
    // record only after true.
    return read_direct(in, entry->offset + index * int64_t(size), record, size) == size;
}

// Records named in a note: how many, and the first few numbers.
struct Records {
    // Counts every record added, while the list beside it stops growing at kNumbersShown; the
    // difference becomes the "and N more" of the note.
    int64_t count = 0;
    std::vector<int64_t> first;
};

constexpr std::size_t kNumbersShown = 5;

// The walks go through records in ascending order, so the numbers kept are the lowest ones.
void add(Records& records, int64_t index) {
    if (records.first.size() < kNumbersShown)
        records.first.push_back(index);
    ++records.count;
}

// "3 lines ... (lines 12, 40, 41)"; past five numbers, "and N more".
struct NoteText {
    // Views, not copies: the text must outlive the call, as the string literals passed below do.
    // The records word must be a plural made with one final letter, because the singular is had by
    // cutting that letter off.
    std::string_view one, many; // after the count, for one record and for more
    std::string_view records;   // what the numbers are: "lines", "sectors", "things"
};

std::string numbered(const Records& records, const NoteText& text) {
    std::string said = std::to_string(records.count) + " ";
    said += records.count == 1 ? text.one : text.many;
    // "lines" names more than one; "line 12" just one.
    const std::string_view noun =
        records.count == 1 ? text.records.substr(0, text.records.size() - 1) : text.records;
    said += " (" + std::string(noun) + " ";
    for (std::size_t i = 0; i < records.first.size(); ++i)
        said += (i > 0 ? ", " : "") + std::to_string(records.first[i]);
    if (records.count > int64_t(records.first.size()))
        said += " and " + std::to_string(records.count - int64_t(records.first.size())) + " more";
    return said + ")";
}

void note_records(MapContext& map, const Records& records, const NoteText& text) {
    if (records.count > 0)
        map.notes.push_back(numbered(records, text));
}

std::string upper(std::string_view name) {
    std::string text(name);
    // toupper is undefined for negative values other than EOF, and a name byte above 127 can be
    // negative as a plain char, hence the cast to unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Feeds the lump to the reader in pieces of up to 4096 bytes, so 5000 bytes arrive as 4096 and
// then 904. The same reader must take all pieces in order, since a piece can end in the middle of
// a word. A null entry feeds nothing and yields the result for empty text.
FraggleScript read_fragglescript(InputFile& in, const LumpEntry* entry) {
    FraggleReader reader;
    const int64_t bytes = entry ? bytes_inside(in, entry->offset, entry->size) : 0;
    char chunk[1 << 12];
    for (int64_t done = 0; done < bytes && in.error == 0;) {
        const auto wanted = static_cast<std::size_t>(std::min<int64_t>(sizeof chunk, bytes - done));
        const std::size_t got = read_direct(in, entry->offset + done, chunk, wanted);
        // Passed on before the short-read test, so that the text that did arrive still counts.
        read_fraggle_text(reader, {chunk, got});
        if (got < wanted)
            break;
        done += static_cast<int64_t>(got);
    }
    return finish_fraggle_text(reader);
}

// Vertex numbers are kept as stored and may exceed the vertex count; they are checked once the
// vertices are read. A back of 0xFFFF means no back side.
struct LineEnds {
    uint16_t v1, v2, front, back; // the sides as the engine fixes them
};

// The thing's index in THINGS travels with its position, because the list skips other things and
// its own positions are not thing numbers.
struct Destination {
    int64_t thing;
    Point at;
};

// What each line contributes, read once.
struct LineFacts {
    Records damaged_sides, land_monsters, secret_use, tag0_teleports, dummy_switches,
        fragglescript_lines;
    std::vector<std::pair<int64_t, uint16_t>> translucency_fronts; // line and front sidedef
    std::vector<PlacedLine> placed;                                // when there are destinations
};

} // namespace

// For a name that occurs more than once the last lump decides: a later FSGLOBAL replaces an
// earlier one, and a 65536-byte lump followed by a smaller one of the same name ends up out of the
// set.
WadLookups find_wad_lookups(DirectoryCursor& cursor) {
    WadLookups wad;
    const int64_t start = cursor.index;
    // The scan must cover the directory from its first entry, wherever the caller stands; the
    // caller's position is put back at the end.
    cursor.index = 0;
    LumpEntry entry;
    while (read_entry(cursor, entry)) {
        const std::string name = upper(name_text(entry.name));
        if (name == "FSGLOBAL")
            wad.fsglobal = entry;
        // A translucency map has one byte for each pair of palette colours, 256 * 256 = 65536. The
        // size is the whole test, so other lumps of that size get in too; they matter only if a
        // translucency line names one.
        if (entry.size == 65536)
            wad.translucency_maps.insert(name);
        else
            wad.translucency_maps.erase(name);
    }
    cursor.index = start;
    return wad;
}

// Expects map.format, map.game and map.target to be set already, as they choose the record sizes,
// the translation table and the notes.
void read_map_first(InputFile& in, const MapLumps& lumps, const LumpEntry& marker,
                    const WadLookups& wad, Console& console, MapContext& map) {
    const LumpEntry* linedefs = record_lump(lumps, kLinedefs);
    const LumpEntry* sidedefs = record_lump(lumps, kSidedefs);
    const LumpEntry* sectors_lump = record_lump(lumps, kSectors);
    const bool hexen = map.format == MapFormat::Hexen;
    const bool translated = rules_of(map.target).translates_doom_maps;
    const std::size_t line_size = hexen ? kHexenLinedefSize : kDoomLinedefSize;
    const int64_t line_count = record_count(in, linedefs, line_size);
    const auto sidedef_count = static_cast<std::size_t>(record_count(in, sidedefs, kSidedefSize));

    if (hexen)
        map.notes.push_back("text maps give monsters strict line activation; add "
                            "laxmonsteractivation to the map's MAPINFO entry to keep the binary "
                            "map's lax one");
    FraggleScript script;
    const bool own_script = marker.size > 0;
    // A script in the map's own marker takes precedence over FSGLOBAL. A Hexen map reads neither
    // and keeps the default script.
    if (!hexen)
        script = read_fragglescript(in, own_script     ? &marker
                                        : wad.fsglobal ? &*wad.fsglobal
                                                       : nullptr);
    // Set only for a target that translates Doom maps; the line walk below relies on that when it
    // trades types.
    map.fragglescript = translated && script.has_scripts;
    // An unset drown value counts as off, so only an explicit true suppresses the note.
    if (script.has_scripts && own_script && !script.drown.value_or(false))
        map.notes.push_back("its FraggleScript turns drowning off in the binary map only; text "
                            "maps keep it on");

    // The lines that segs use, for the two-sided rule.
    std::vector<uint8_t> used_by_segs;
    // Left empty without segs or lines, and later tests take empty as "nothing known from segs"
    // instead of "no line used".
    if (lumps[kSegs] && line_count > 0) {
        used_by_segs.assign(static_cast<std::size_t>(line_count), 0);
        read_each(in, &*lumps[kSegs], 12, [&](int64_t, const unsigned char* seg) {
            const uint16_t line = read_u16(seg + 6);
            // The stored number can be anything up to 65535, so it is checked before it indexes
            // the vector.
            if (line < line_count)
                used_by_segs[line] = 1;
        });
    }

    // The repair falls back on sidedef 0, so it needs at least one sidedef; without any, the
    // stored numbers stay.
    const bool fixes_sides = sidedef_count > 0;
    std::vector<uint8_t> side_used(sidedef_count, 0);
    if (!used_by_segs.empty())
        map.one_sided_in_segs.assign(static_cast<std::size_t>(line_count), false);
    LineFacts facts;
    std::vector<LineEnds> line_ends; // Doom format: for the teleport destinations
    std::vector<std::pair<int64_t, int16_t>> shot_at_own_tag; // dummy switches, if no sector has it
    // A Doom linedef has five 16-bit fields before its sides, 10 bytes; a Hexen one has three,
    // then a special byte and five argument bytes, 6 + 1 + 5 = 12.
    const std::size_t side_at = hexen ? 12 : 10;
    read_each(in, linedefs, line_size, [&](int64_t index, const unsigned char* record) {
        note_translucency(map.translucent_ids, map.format, map.game, record);
        const uint16_t stored_front = read_u16(record + side_at);
        const uint16_t stored_back = read_u16(record + side_at + 2);
        uint16_t front = stored_front, back = stored_back;
        if (fixes_sides) {
            front = loaded_side(stored_front, true, sidedef_count);
            back = loaded_side(stored_back, false, sidedef_count);
            if (front != stored_front || back != stored_back)
                add(facts.damaged_sides, index);
            // Marked by the repaired number, not the stored one, so a sidedef 0 that is used only
            // as a replacement is still kept. The index is unchecked: front must come back from
            // loaded_side below sidedef_count, and back likewise or as 0xFFFF.
            side_used[front] = 1;
            if (back != 0xFFFF)
                side_used[back] = 1;
        }
        if (back == 0xFFFF && !used_by_segs.empty() && used_by_segs[index])
            map.one_sided_in_segs[index] = true;
        if (hexen) {
            // Byte 6 is the special, after two vertex numbers and the flags. The remaining checks
            // concern Doom line types, so Hexen lines stop here.
            if (record[6] == kTranslucentLine)
                facts.translucency_fronts.push_back({index, front});
            return;
        }
        const DoomLinedef line = decode_doom_linedef(record);
        // Stored before the return for type 0, since lines without a type bound sectors too and
        // are needed to place the destinations.
        line_ends.push_back({line.v1, line.v2, front, back});
        const auto type = static_cast<uint16_t>(line.special);
        if (is_translucency_type(type))
            facts.translucency_fronts.push_back({index, front});
        // 0x0800 voids the higher bits, so flags 0x1000 count and 0x1800 do not. The bit works on
        // a line of any type, hence the test before type 0 leaves.
        if (!translated && (line.flags & 0x1000) && !(line.flags & 0x0800))
            add(facts.land_monsters, index);
        if (type == 0)
            return;
        if (!translated && script.has_scripts && (type == 270 || type == 272))
            add(facts.fragglescript_lines, index);
        const uint16_t translated_type = map.fragglescript ? fragglescript_type(type) : type;
        const TranslatedLine t =
            translate_doom_line(map.game, translated_type, line.tag, line.flags);
        if (is_tag0_teleport(t))
            add(facts.tag0_teleports, index);
        // Translates the line a second time without the secret bit. If monsters may use it only
        // then, that bit alone is what shuts them out. Both translations use the same type,
        // because types are traded only for a translated target.
        if (!translated && (line.flags & kSecretBit) && !t.monster &&
            translate_doom_line(map.game, type, line.tag, line.flags & ~kSecretBit).monster)
            add(facts.secret_use, index);
        // Shot, once, with a special that acts on sectors tagged with the line's own id: if no
        // sector has that tag, the binary map flips the switch all the same.
        const bool shot = t.activation == kImpact || t.activation == kImpactMissile;
        // Only a candidate yet, as the sectors' tags are not read. A line with tag 7 whose first
        // argument became 7 qualifies; one with tag 0 does not.
        if (translated && shot && !t.repeat && t.special != 0 &&
            (t.special < 200 || t.special > 205) && t.args[0] != 0 && t.args[0] == line.tag)
            shot_at_own_tag.push_back({index, line.tag});
    });

    // Where the teleport destinations stand matters when they get an id, or, for -engine, when
    // tag-0 teleports would aim at them; the sectors' tags and set-up besides.
    const bool places_destinations = !hexen && (translated || facts.tag0_teleports.count > 0);
    std::vector<int16_t> sector_tags;
    Records binary_only_kills, converted_exit_kills;
    if (translated || places_destinations)
        read_each(in, sectors_lump, kSectorSize, [&](int64_t index, const unsigned char* record) {
            const Sector s = decode_sector(record);
            // Pushed before the early return, so that the position in the vector stays the
            // sector's number, by which sidedefs look it up.
            sector_tags.push_back(s.tag);
            if (!translated)
                return;
            const int64_t r = translate_doom_sector(map.game, s.special);
            if (kills_monsters_only_in_binary(r))
                add(binary_only_kills, index);
            if (exit_kills_monsters_when_converted(r))
                add(converted_exit_kills, index);
        });
    // Sorts a copy for the binary search; sector_tags itself must stay in sector order for the
    // lookups further down.
    if (!shot_at_own_tag.empty()) {
        std::vector<int16_t> tags = sector_tags;
        std::sort(tags.begin(), tags.end());
        for (const auto& [line, tag] : shot_at_own_tag)
            if (!std::binary_search(tags.begin(), tags.end(), tag))
                add(facts.dummy_switches, line);
    }

    std::vector<Destination> destinations;
    if (places_destinations)
        read_each(in, record_lump(lumps, kThings), kDoomThingSize,
                  [&](int64_t index, const unsigned char* record) {
                      const DoomThing t = decode_doom_thing(record);
                      if (is_teleport_destination(t.type))
                          destinations.push_back({index, {t.x, t.y}});
                  });
    if (!destinations.empty()) {
        std::vector<Vertex> vertices;
        read_each(in, record_lump(lumps, kVertexes), kVertexSize,
                  [&](int64_t, const unsigned char* record) {
                      vertices.push_back(decode_vertex(record));
                  });
        // Only lines that reach the destinations' heights east of the westernmost one matter.
        int64_t west = INT64_MAX, low = INT64_MAX, high = INT64_MIN;
        for (const Destination& d : destinations) {
            west = std::min(west, d.at.x);
            low = std::min(low, d.at.y);
            high = std::max(high, d.at.y);
        }
        for (const LineEnds& l : line_ends) {
            // A line with a vertex the map lacks has no position and is left out of the placing.
            if (l.v1 >= vertices.size() || l.v2 >= vertices.size())
                continue;
            const Vertex a = vertices[l.v1], b = vertices[l.v2];
            // With destinations at (100, 50) and (300, 200), a line from (0, 60) to (90, 80) is
            // dropped because it ends west of 100, while one from (150, 0) to (150, 50) stays. The
            // comparisons include equality so that a line touching a destination is not lost.
            if (std::max(a.x, b.x) >= west && std::max(a.y, b.y) >= low &&
                std::min(a.y, b.y) <= high)
                facts.placed.push_back({{a.x, a.y}, {b.x, b.y}, l.front, l.back});
        }
    }

    if (fixes_sides) {
        // Closes the gaps while keeping the order: if sidedefs 0, 2 and 3 of four are used, they
        // become 0, 1 and 2, and sidedef 1 keeps the left-out mark. This has to wait until every
        // line has marked its sides.
        map.side_numbers.assign(sidedef_count, kSidedefLeftOut);
        uint32_t next = 0;
        for (std::size_t i = 0; i < sidedef_count; ++i)
            if (side_used[i])
                map.side_numbers[i] = next++;
        if (next < sidedef_count) {
            const std::size_t unused = sidedef_count - next;
            map.notes.push_back(std::to_string(unused) +
                                (unused == 1 ? " sidedef no line uses is left out"
                                             : " sidedefs no line uses are left out"));
        }
    }
    if (facts.damaged_sides.count > 0)
        warn(console, "LINEDEFS",
             numbered(facts.damaged_sides,
                      {"line names a sidedef the map does not have, or no front side; it gets "
                       "sidedef 0 there, as the engine gives it",
                       "lines name sidedefs the map does not have, or no front side; they get "
                       "sidedef 0 there, as the engine gives them",
                       "lines"}));

    // Built in the order of destinations, since places[i] is read below as the place of
    // destinations[i].
    std::vector<Point> points;
    for (const Destination& d : destinations)
        points.push_back(d.at);
    const std::vector<PointPlace> places = place_points(points, facts.placed);
    // The tag of the sector a side faces; each side read once, since many things can face one.
    constexpr int32_t kUnread = INT32_MAX, kNoSector = INT32_MIN;
    // Both marker values lie outside the 16-bit range, so no real tag can be mistaken for them.
    // With no destinations the vector is empty and each lookup gives nothing.
    std::vector<int32_t> side_tags(destinations.empty() ? 0 : sidedef_count, kUnread);
    auto sector_tag = [&](uint16_t side) -> std::optional<int16_t> {
        if (side >= side_tags.size())
            return std::nullopt;
        if (side_tags[side] == kUnread) {
            unsigned char sidedef[kSidedefSize];
            // A failed read yields a sector number just past the end, which the next test turns
            // into kNoSector; the failure is thus remembered and not tried again.
            const std::size_t sector = read_record(in, sidedefs, side, kSidedefSize, sidedef)
                                           ? decode_sidedef(sidedef).sector
                                           : sector_tags.size();
            side_tags[side] = sector < sector_tags.size() ? sector_tags[sector] : kNoSector;
        }
        if (side_tags[side] == kNoSector)
            return std::nullopt;
        return static_cast<int16_t>(side_tags[side]);
    };
    Records untagged, on_a_boundary;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const PointPlace& place = places[i];
        // An unknown tag compares unequal to 0, so a destination whose sector cannot be found does
        // not count as untagged.
        if (place.side && sector_tag(*place.side) == int16_t(0)) {
            add(untagged, destinations[i].thing);
            if (translated)
                map.untagged_destinations.push_back(destinations[i].thing);
        }
        for (uint32_t line : place.on_lines) {
            // on_lines holds positions in facts.placed, which skips lines, so they are not linedef
            // numbers.
            const PlacedLine& l = facts.placed[line];
            const std::optional<int16_t> front = sector_tag(l.front);
            const std::optional<int16_t> back =
                l.back == 0xFFFF ? std::nullopt : sector_tag(l.back);
            // Only a change between zero and nonzero matters: tags 0 and 9 count, 3 and 9 do not.
            // The break keeps a thing that touches several such lines from being counted twice.
            if (front && back && (*front == 0) != (*back == 0)) {
                add(on_a_boundary, destinations[i].thing);
                break;
            }
        }
    }

    // Lines whose front middle texture names a translucency map.
    Records translucency_map_lines;
    // Without a candidate lump no sidedef needs reading. Names in the set are upper case, so the
    // texture name is raised before the lookup.
    if (!wad.translucency_maps.empty())
        for (const auto& [line, front] : facts.translucency_fronts) {
            unsigned char sidedef[kSidedefSize];
            if (read_record(in, sidedefs, front, kSidedefSize, sidedef) &&
                wad.translucency_maps.count(upper(decode_sidedef(sidedef).middle_texture)))
                add(translucency_map_lines, line);
        }

    // Most sets were filled only for the target they concern, so an empty one silences its note
    // here without asking for the target again.
    note_records(map, facts.land_monsters,
                 {"line blocks land monsters (MBF21 bit 0x1000), which the ZDoomTranslated "
                  "namespace drops",
                  "lines block land monsters (MBF21 bit 0x1000), which the ZDoomTranslated "
                  "namespace drops",
                  "lines"});
    note_records(map, facts.secret_use,
                 {"secret use line is closed to monsters in the binary map only; the "
                  "ZDoomTranslated namespace lets them use it",
                  "secret use lines are closed to monsters in the binary map only; the "
                  "ZDoomTranslated namespace lets them use them",
                  "lines"});
    // Tag-0 teleports are gathered for both kinds of target, so this note tests the target itself,
    // and it is dropped when no destination stands in an untagged sector.
    if (!translated && untagged.count > 0)
        note_records(map, facts.tag0_teleports,
                     {"tag-0 teleport line aims at destinations in untagged sectors, which the "
                      "ZDoomTranslated namespace does not do",
                      "tag-0 teleport lines aim at destinations in untagged sectors, which the "
                      "ZDoomTranslated namespace does not do",
                      "lines"});
    note_records(map, facts.dummy_switches,
                 {"shootable line relies on the binary map's dummy-switch rule, which the ZDoom "
                  "namespace cannot turn on",
                  "shootable lines rely on the binary map's dummy-switch rule, which the ZDoom "
                  "namespace cannot turn on",
                  "lines"});
    note_records(map, binary_only_kills,
                 {"sector kills monsters (MBF21 bit 0x2000 without 0x1000) only in the binary "
                  "map; no ZDoom key says that",
                  "sectors kill monsters (MBF21 bit 0x2000 without 0x1000) only in the binary "
                  "map; no ZDoom key says that",
                  "sectors"});
    note_records(map, converted_exit_kills,
                 {"MBF21 exit sector also kills monsters once converted: no ZDoom key makes an "
                  "exit without the bit that does that",
                  "MBF21 exit sectors also kill monsters once converted: no ZDoom key makes an "
                  "exit without the bit that does that",
                  "sectors"});
    note_records(map, facts.fragglescript_lines,
                 {"line of type 270 or 272, which a FraggleScript map trades, keeps its usual "
                  "meaning in the ZDoomTranslated namespace",
                  "lines of type 270 or 272, which a FraggleScript map trades, keep their usual "
                  "meaning in the ZDoomTranslated namespace",
                  "lines"});
    // The boundary matters only where a tag-0 teleport looks for a destination, so both conditions
    // must hold.
    if (translated && facts.tag0_teleports.count > 0)
        note_records(map, on_a_boundary,
                     {"teleport destination stands exactly on a line between a tagged and an "
                      "untagged sector; whether the engine gives it id 1 depends on its node tree",
                      "teleport destinations stand exactly on a line between a tagged and an "
                      "untagged sector; whether the engine gives them id 1 depends on its node "
                      "tree",
                      "things"});
    note_records(map, translucency_map_lines,
                 {"translucency line names a 64 KiB lump as its front middle texture; the engine "
                  "takes its amount from that translucency map and the palette",
                  "translucency lines name a 64 KiB lump as their front middle texture; the "
                  "engine takes their amount from that translucency map and the palette",
                  "lines"});
}
