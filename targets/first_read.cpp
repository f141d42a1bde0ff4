/*
 * Reads a binary map once ahead of its conversion, to gather what a single record cannot tell.
 * read_map_first walks the segs, lines, sectors, things and sidedefs in an order where each step
 * uses what earlier ones left in MapFacts, and fills MapContext with side numbers, flags and notes
 * for the writer. Cases that the text map cannot render alike are collected by Note kind and
 * turned into text at the end. find_wad_lookups does the part that concerns the whole WAD: it
 * scans the directory for names and sizes that the map reads then consult.
 */
#include "targets/first_read.hpp"

#include "map/record_reader.hpp"
#include "targets/doom_translation.hpp"
#include "targets/fragglescript.hpp"
#include "targets/line_rules.hpp"
#include "targets/map_notes.hpp"
#include "targets/point_location.hpp"
#include "wad/names.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <vector>

namespace {

// The lumps whose records the walk writes: an SSECTORS in the place of SECTORS is a node lump.
const LumpEntry* record_lump(const MapLumps& lumps, MapLump place) {
    // The result points into lumps, so it must not outlive them. It is null for an absent lump,
    // which the helpers below treat as one without records.
    const std::optional<LumpEntry>& entry = lumps[place];
    return entry && !name_contains(name_text(entry->name), "SSECTORS") ? &*entry : nullptr;
}

// The division drops a cut-off record at the end: 70 bytes of 30-byte sidedefs count as 2.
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
    // The end of the record is tested, not its start: sidedef 2 of 30 bytes each needs 90 bytes
    // inside both lump and file.
    if (!entry || index < 0 ||
        (index + 1) * int64_t(size) > bytes_inside(in, entry->offset, entry->size))
        return false;
    return read_direct(in, entry->offset + index * int64_t(size), record, size) == size;
}

// Directory names and texture names both pass through here before they are compared, so case does
// not matter between them. The cast to unsigned char is needed because toupper is undefined for
// negative values other than EOF.
std::string upper(std::string_view name) {
    std::string text(name);
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The text goes to the reader in chunks of up to 4096 bytes, with one FraggleReader kept across
// them, so a chunk may end anywhere in a word. A null entry skips the loop and finishes an empty
// text. A short read ends the loop with what came before it.
FraggleScript read_fragglescript(InputFile& in, const LumpEntry* entry) {
    FraggleReader reader;
    const int64_t bytes = entry ? bytes_inside(in, entry->offset, entry->size) : 0;
    char chunk[1 << 12];
    for (int64_t done = 0; done < bytes && in.error == 0;) {
        const auto wanted = static_cast<std::size_t>(std::min<int64_t>(sizeof chunk, bytes - done));
        const std::size_t got = read_direct(in, entry->offset + done, chunk, wanted);
        read_fraggle_text(reader, {chunk, got});
        if (got < wanted)
            break;
        done += static_cast<int64_t>(got);
    }
    return finish_fraggle_text(reader);
}

struct LineEnds {
    uint16_t v1, v2, front, back; // the sides as the engine fixes them
};

struct Destination {
    int64_t thing;
    Point at;
};

// What the first read gathers on its way, beyond what it puts in the map's context.
struct MapFacts {
    // These three have no default and must be set before any of the reading functions run, since
    // they choose record sizes, array sizes and which notes apply.
    bool hexen, translated;
    std::size_t sidedef_count;
    FraggleScript script;
    std::vector<uint8_t> used_by_segs; // by line: a seg of the map uses it
    std::vector<uint8_t> side_used;    // by sidedef: a line uses it
    std::vector<LineEnds> line_ends;   // Doom format: for the teleport destinations
    std::vector<std::pair<int64_t, uint16_t>> translucency_fronts; // line, front sidedef
    std::vector<std::pair<int64_t, int16_t>> shot_at_own_tag;      // line, tag
    std::vector<int16_t> sector_tags;
    std::array<Records, kNoteCount> noted; // by Note
};

Records& noted(MapFacts& facts, Note kind) {
    return facts.noted[static_cast<std::size_t>(kind)];
}

// An empty result means that there is no segs lump or no line, and switches the one-sided check in
// read_lines off. Otherwise there is one entry per line, and segs that name a line beyond the last
// are passed over.
std::vector<uint8_t> lines_segs_use(InputFile& in, const std::optional<LumpEntry>& segs,
                                    int64_t line_count) {
    std::vector<uint8_t> used;
    if (!segs || line_count == 0)
        return used;
    used.assign(static_cast<std::size_t>(line_count), 0);
    read_each(in, &*segs, 12, [&](int64_t, const unsigned char* seg) {
        // The line number lies at byte 6 of the 12-byte seg.
        const uint16_t line = read_u16(seg + 6);
        if (line < line_count)
            used[line] = 1;
    });
    return used;
}

// The parts of a side whose names the text loader reads as colormaps or colours for the line's
// special, on both sides, while the binary loader does so on the front side alone, and for
// Static_Init only with Init_Color.
constexpr int64_t kInitColor = 1;
// Returns the affected parts as a bit mask, 0 where both loaders agree. Static_Init with arg1
// other than 1 gives the top and bottom parts on both sides; with arg1 1 it does so for the back
// alone.
uint8_t parts_read_otherwise(int64_t special, int64_t arg1, bool front) {
    if (special == Transfer_Heights)
        return front ? 0 : kTopPart | kMiddlePart | kBottomPart;
    if (special == Static_Init)
        return front && arg1 == kInitColor ? 0 : kTopPart | kBottomPart;
    return 0;
}

void mark_parts_read_otherwise(MapContext& map, int64_t special, int64_t arg1, uint16_t front,
                               uint16_t back) {
    if (map.parts_read_otherwise.empty())
        return;
    // The bits are added rather than assigned, since several lines may share a sidedef and each
    // can contribute parts. The size check matters because a number may reach past the array.
    if (front != 0xFFFF && front < map.parts_read_otherwise.size())
        map.parts_read_otherwise[front] |= parts_read_otherwise(special, arg1, true);
    if (back != 0xFFFF && back < map.parts_read_otherwise.size())
        map.parts_read_otherwise[back] |= parts_read_otherwise(special, arg1, false);
}

// A Doom-format line: what its special does as the engine loads it.
void read_doom_line(MapFacts& facts, MapContext& map, int64_t index, const DoomLinedef& line,
                    uint16_t front, uint16_t back) {
    const auto type = static_cast<uint16_t>(line.special);
    if (is_translucency_type(map.game, type))
        facts.translucency_fronts.push_back({index, front});
    // Bit 0x1000 counts only while 0x0800 is clear. The test stands before the return for type 0,
    // so lines without a special are noted as well.
    if (!facts.translated && game_rules(map.game).boom_line_bits && (line.flags & 0x1000) &&
        !(line.flags & 0x0800))
        add(noted(facts, Note::LandMonsters), index);
    if (type == 0)
        return;
    if (!facts.translated && facts.script.has_scripts && game_rules(map.game).fragglescript_swap &&
        (type == 270 || type == 272))
        add(noted(facts, Note::FraggleLines), index);
    // map.fragglescript is set only for a translating target, so here types 270 and 272 trade
    // places; for the other targets the lines were noted just above instead.
    const uint16_t translated_type = map.fragglescript ? fragglescript_type(type) : type;
    const TranslatedLine t = translate_doom_line(map.game, translated_type, line.tag, line.flags);
    mark_parts_read_otherwise(map, t.special, t.args[1], front, back);
    if (is_tag0_teleport(t))
        add(noted(facts, Note::Tag0Teleports), index);
    // Translating a second time without the secret bit shows whether that bit alone took the
    // monsters' use away: the line is noted only if monsters could use it then and cannot now.
    if (!facts.translated && (line.flags & kSecretBit) && !t.monster &&
        translate_doom_line(map.game, type, line.tag, line.flags & ~kSecretBit).monster)
        add(noted(facts, Note::SecretUse), index);
    // Shot, once, with a special that acts on sectors tagged with the line's own id: if no
    // sector has that tag, the binary map flips the switch all the same.
    const bool shot = t.activation == kImpact || t.activation == kImpactMissile;
    // Whether a sector carries the tag is not known yet, as lines are read before sectors. The
    // line is therefore kept as a candidate for find_dummy_switches.
    if (facts.translated && shot && !t.repeat && t.special != 0 &&
        (t.special < 200 || t.special > 205) && t.args[0] != 0 && t.args[0] == line.tag)
        facts.shot_at_own_tag.push_back({index, line.tag});
}

void read_lines(InputFile& in, const LumpEntry* linedefs, MapFacts& facts, MapContext& map) {
    // Byte offset of the front side number; the back side number follows two bytes later.
    const std::size_t side_at = facts.hexen ? 12 : 10;
    read_each(in, linedefs, facts.hexen ? kHexenLinedefSize : kDoomLinedefSize,
              [&](int64_t index, const unsigned char* record) {
                  note_translucency(map.translucent_ids, map.format, map.game, record);
                  const uint16_t stored_front = read_u16(record + side_at);
                  const uint16_t stored_back = read_u16(record + side_at + 2);
                  uint16_t front = stored_front, back = stored_back;
                  // Without any sidedefs the stored numbers stay as they are and side_used, which
                  // is empty then, is not touched. Otherwise side_used is indexed unchecked, so
                  // loaded_side has to give a front below sidedef_count and a back that is either
                  // below it or 0xFFFF.
                  if (facts.sidedef_count > 0) {
                      front = loaded_side(stored_front, true, facts.sidedef_count);
                      back = loaded_side(stored_back, false, facts.sidedef_count);
                      if (front != stored_front || back != stored_back)
                          add(noted(facts, Note::DamagedSides), index);
                      facts.side_used[front] = 1;
                      if (back != 0xFFFF)
                          facts.side_used[back] = 1;
                  }
                  // This goes by the back side as loaded, so a line whose stored back side was
                  // dropped counts as one-sided too.
                  if (back == 0xFFFF && !facts.used_by_segs.empty() && facts.used_by_segs[index])
                      map.one_sided_in_segs[index] = true;
                  if (facts.hexen) {
                      // In a Hexen-format record, byte 6 is the special and byte 8 its second
                      // argument.
                      mark_parts_read_otherwise(map, record[6], record[8], front, back);
                      if (record[6] == kTranslucentLine)
                          facts.translucency_fronts.push_back({index, front});
                      return;
                  }
                  const DoomLinedef line = decode_doom_linedef(record);
                  // Only Doom-format lines reach this point, so for Hexen-format maps line_ends
                  // stays empty and no destinations are placed.
                  facts.line_ends.push_back({line.v1, line.v2, front, back});
                  read_doom_line(facts, map, index, line, front, back);
              });
}

// Their tags, and for the translated target what its keys cannot say of them.
void read_sectors(InputFile& in, const LumpEntry* sectors, MapFacts& facts, Game game) {
    read_each(in, sectors, kSectorSize, [&](int64_t index, const unsigned char* record) {
        const Sector s = decode_sector(record);
        // One tag is pushed for each sector, in lump order, so that a sidedef's sector number can
        // index the list.
        facts.sector_tags.push_back(s.tag);
        if (!facts.translated)
            return;
        // The checks need the full 32-bit value: bit 0x10000, on which both depend, does not fit
        // the 16-bit key.
        const int64_t r = translate_doom_sector(game, s.special);
        if (kills_monsters_only_in_binary(r))
            add(noted(facts,
                      game == Game::Strife ? Note::StrifeKillsMonsters : Note::KillsOnlyBinary),
                index);
        if (exit_kills_monsters_when_converted(r))
            add(noted(facts, Note::ExitKills), index);
    });
}

void find_dummy_switches(MapFacts& facts) {
    if (facts.shot_at_own_tag.empty())
        return;
    // A copy is sorted, because place_destinations still looks tags up by sector number in the
    // original order.
    std::vector<int16_t> tags = facts.sector_tags;
    std::sort(tags.begin(), tags.end());
    for (const auto& [line, tag] : facts.shot_at_own_tag)
        if (!std::binary_search(tags.begin(), tags.end(), tag))
            add(noted(facts, Note::DummySwitches), line);
}

// Only those things.
std::vector<Destination> read_destinations(InputFile& in, const LumpEntry* things) {
    // The index kept with each position is the number of the thing in the lump, which the notes
    // and the map's context use.
    std::vector<Destination> destinations;
    read_each(in, things, kDoomThingSize, [&](int64_t index, const unsigned char* record) {
        const DoomThing t = decode_doom_thing(record);
        if (is_teleport_destination(t.type))
            destinations.push_back({index, {t.x, t.y}});
    });
    return destinations;
}

// The lines that can reach the destinations: at their heights, east of the westernmost one.
std::vector<PlacedLine> lines_near(InputFile& in, const LumpEntry* vertexes,
                                   const std::vector<Destination>& destinations,
                                   const std::vector<LineEnds>& line_ends) {
    std::vector<Vertex> vertices;
    vertices.reserve(static_cast<std::size_t>(record_count(in, vertexes, kVertexSize)));
    read_each(in, vertexes, kVertexSize, [&](int64_t, const unsigned char* record) {
        vertices.push_back(decode_vertex(record));
    });
    // The extremes start inside out, so that the first destination sets all three. The caller has
    // made sure that there is at least one.
    int64_t west = INT64_MAX, low = INT64_MAX, high = INT64_MIN;
    for (const Destination& d : destinations) {
        west = std::min(west, d.at.x);
        low = std::min(low, d.at.y);
        high = std::max(high, d.at.y);
    }
    std::vector<PlacedLine> placed;
    for (const LineEnds& l : line_ends) {
        // A line with an end that names no vertex is skipped. Positions in the result are
        // therefore not line numbers, and serve only to index the result itself.
        if (l.v1 >= vertices.size() || l.v2 >= vertices.size())
            continue;
        const Vertex a = vertices[l.v1], b = vertices[l.v2];
        // For a lone destination at (100, 50), a line from (0, 0) to (90, 200) is left out, as it
        // ends west of it, while one from (0, 0) to (120, 200) stays.
        if (std::max(a.x, b.x) >= west && std::max(a.y, b.y) >= low && std::min(a.y, b.y) <= high)
            placed.push_back({{a.x, a.y}, {b.x, b.y}, l.front, l.back});
    }
    return placed;
}

// Which destinations stand in untagged sectors, and which exactly on a line between a tagged
// and an untagged one.
Records place_destinations(InputFile& in, const LumpEntry* sidedefs, const LumpEntry* vertexes,
                           MapFacts& facts, MapContext& map,
                           const std::vector<Destination>& destinations) {
    const std::vector<PlacedLine> placed = lines_near(in, vertexes, destinations, facts.line_ends);
    std::vector<Point> points;
    for (const Destination& d : destinations)
        points.push_back(d.at);
    // The points were added in the order of destinations, so places[i] is read as the place of
    // destinations[i].
    const std::vector<PointPlace> places = place_points(points, placed);
    // The tag of the sector a side faces; each side read once, since many things can face one.
    constexpr int32_t kUnread = INT32_MAX, kNoSector = INT32_MIN;
    std::vector<int32_t> side_tags(facts.sidedef_count, kUnread);
    auto sector_tag = [&](uint16_t side) -> std::optional<int16_t> {
        if (side >= side_tags.size())
            return std::nullopt;
        if (side_tags[side] == kUnread) {
            unsigned char sidedef[kSidedefSize];
            // A sidedef that cannot be read is given a sector number just past the last one. The
            // bounds check that follows then turns it into kNoSector, just as it does for a
            // sidedef that names a sector the map lacks.
            const std::size_t sector = read_record(in, sidedefs, side, kSidedefSize, sidedef)
                                           ? decode_sidedef(sidedef).sector
                                           : facts.sector_tags.size();
            side_tags[side] =
                sector < facts.sector_tags.size() ? facts.sector_tags[sector] : kNoSector;
        }
        if (side_tags[side] == kNoSector)
            return std::nullopt;
        return static_cast<int16_t>(side_tags[side]);
    };
    Records untagged;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const PointPlace& place = places[i];
        // An empty optional does not equal 0, so a destination whose sector is unknown does not
        // count as untagged.
        if (place.side && sector_tag(*place.side) == int16_t(0)) {
            add(untagged, destinations[i].thing);
            if (facts.translated)
                map.untagged_destinations.push_back(destinations[i].thing);
        }
        for (uint32_t line : place.on_lines) {
            const PlacedLine& l = placed[line];
            const std::optional<int16_t> front = sector_tag(l.front);
            // The test for 0xFFFF is not left to the size check in sector_tag: with 65536 sidedefs
            // or more that number would be a valid index, and a missing back side would be given a
            // tag.
            const std::optional<int16_t> back =
                l.back == 0xFFFF ? std::nullopt : sector_tag(l.back);
            // Exactly one side has to be untagged: tags 0 and 5 count, while 3 and 5 or 0 and 0 do
            // not. The break keeps a thing that stands on several such lines from being noted more
            // than once.
            if (front && back && (*front == 0) != (*back == 0)) {
                add(noted(facts, Note::OnABoundary), destinations[i].thing);
                break;
            }
        }
    }
    return untagged;
}

// The Strife game's LASERB01 sidedefs, exactly so named: how many line sides use each, and
// which use of its sidedef each such line side is.
constexpr unsigned char kLaserTexture[kNameSize] = {'L', 'A', 'S', 'E', 'R', 'B', '0', '1'};
struct LaserUse {
    int64_t line_side; // line * 2 + (1 for the back)
    uint16_t sidedef;
    uint32_t use; // from 0
};
std::vector<LaserUse> count_laser_uses(InputFile& in, const LumpEntry* sidedefs,
                                       const LumpEntry* linedefs, const MapFacts& facts,
                                       MapContext& map) {
    std::vector<uint8_t> laser(facts.sidedef_count, 0);
    bool any = false;
    read_each(in, sidedefs, kSidedefSize, [&](int64_t index, const unsigned char* record) {
        // Bytes 20 to 27 hold the middle texture, and all eight are compared as stored, so a
        // lower-case name does not match.
        if (std::equal(record + 20, record + 28, kLaserTexture)) {
            laser[std::size_t(index)] = 1;
            any = true;
        }
    });
    std::vector<LaserUse> uses;
    if (!any)
        return uses;
    map.laser_uses.assign(facts.sidedef_count, 0);
    const std::size_t side_at = facts.hexen ? 12 : 10;
    read_each(in, linedefs, facts.hexen ? kHexenLinedefSize : kDoomLinedefSize,
              [&](int64_t index, const unsigned char* record) {
                  for (std::size_t back = 0; back < 2; ++back) {
                      const uint16_t side = loaded_side(read_u16(record + side_at + 2 * back),
                                                        back == 0, facts.sidedef_count);
                      // The increment yields this use's number and leaves the total behind: three
                      // line sides get uses 0, 1 and 2, and the sidedef ends with a count of 3. A
                      // line with the same sidedef on both sides makes two uses.
                      if (side != 0xFFFF && laser[side])
                          uses.push_back({index * 2 + int64_t(back), side, map.laser_uses[side]++});
                  }
              });
    return uses;
}

// Only the sidedefs that lines use, in their order, numbered without gaps; a LASERB01 sidedef
// takes a number per use, its copies right after it.
void number_sidedefs(MapContext& map, const std::vector<uint8_t>& side_used,
                     const std::vector<LaserUse>& laser_uses) {
    // Sidedefs that no line uses keep the mark kSidedefLeftOut. With four sidedefs, the second
    // unused and the third a laser with 3 uses, the numbers are 0, left out, 1 and 4; the laser's
    // copies take 1 to 3.
    map.side_numbers.assign(side_used.size(), kSidedefLeftOut);
    uint32_t next = 0;
    for (std::size_t i = 0; i < side_used.size(); ++i)
        if (side_used[i]) {
            map.side_numbers[i] = next;
            next += map.laser_uses.empty() || map.laser_uses[i] == 0 ? 1 : map.laser_uses[i];
        }
    // Each line side that shows the laser gets its own copy: in that example, use 2 of the third
    // sidedef becomes 1 + 2 = 3.
    for (const LaserUse& use : laser_uses)
        map.laser_side_numbers[use.line_side] = map.side_numbers[use.sidedef] + use.use;
    const auto unused = std::size_t(std::count(side_used.begin(), side_used.end(), 0));
    if (unused > 0)
        map.notes.push_back(std::to_string(unused) + (unused == 1
                                                          ? " sidedef no line uses is left out"
                                                          : " sidedefs no line uses are left out"));
}

// Lines whose front middle texture names a translucency map.
void find_translucency_maps(InputFile& in, const LumpEntry* sidedefs, const WadLookups& wad,
                            MapFacts& facts) {
    if (wad.translucency_maps.empty())
        return;
    for (const auto& [line, front] : facts.translucency_fronts) {
        unsigned char sidedef[kSidedefSize];
        // The set holds upper-case names, so the texture name has to be raised to upper case
        // before the lookup.
        if (read_record(in, sidedefs, front, kSidedefSize, sidedef) &&
            wad.translucency_maps.count(upper(decode_sidedef(sidedef).middle_texture.view())))
            add(noted(facts, Note::TranslucencyMaps), line);
    }
}

// Sidedefs whose parts the text loader reads otherwise and that name something there: an empty
// name is written as the binary map's placeholder, any other cannot be said.
void find_names_read_otherwise(InputFile& in, const LumpEntry* sidedefs, const MapContext& map,
                               MapFacts& facts) {
    auto names_something = [](const TextureName& name) {
        // A lone "-" stands for no texture, so it counts as nothing, just like an empty name.
        return name.size > 0 && !(name.size == 1 && name.text[0] == '-');
    };
    for (std::size_t i = 0; i < map.parts_read_otherwise.size(); ++i) {
        const uint8_t parts = map.parts_read_otherwise[i];
        unsigned char record[kSidedefSize];
        // The mask is tested first, so only sidedefs with affected parts cost a read from the
        // input.
        if (parts == 0 || !read_record(in, sidedefs, int64_t(i), kSidedefSize, record))
            continue;
        const Sidedef side = decode_sidedef(record);
        if (((parts & kTopPart) && names_something(side.upper_texture)) ||
            ((parts & kMiddlePart) && names_something(side.middle_texture)) ||
            ((parts & kBottomPart) && names_something(side.lower_texture)))
            add(noted(facts, Note::NamesReadOtherwise), int64_t(i));
    }
}

void note(MapContext& map, MapFacts& facts, Note kind) {
    // An empty text means that there is nothing to say, and adds no note.
    if (std::string text = note_text(kind, noted(facts, kind)); !text.empty())
        map.notes.push_back(std::move(text));
}

} // namespace

// The IWAD a GAMEINFO lump names (IWAD = "strife1.wad"), in lower case and without its folder.
std::string gameinfo_iwad(InputFile& in, const LumpEntry& gameinfo) {
    // At most 65536 bytes are looked at, and a negative length becomes 0. The string is then cut
    // to what was really read.
    std::string text(static_cast<std::size_t>(std::clamp<int64_t>(
                         bytes_inside(in, gameinfo.offset, gameinfo.size), 0, 1 << 16)),
                     '\0');
    text.resize(read_direct(in, gameinfo.offset, text.data(), text.size()));
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The word may also turn up elsewhere, so an occurrence without an equals sign after it is
    // passed over and the search goes on. With IWAD = "Games/Strife1.wad" the result is
    // strife1.wad.
    for (std::size_t at = text.find("iwad"); at != std::string::npos;
         at = text.find("iwad", at + 4)) {
        std::size_t i = at + 4;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= text.size() || text[i] != '=')
            continue;
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '"'))
            ++i;
        std::size_t end = i;
        // The value ends at a quote or at the end of the line, so an unquoted name may have blanks
        // behind it, which are trimmed next.
        while (end < text.size() && text[end] != '"' && text[end] != '\n' && text[end] != '\r')
            ++end;
        std::string name = text.substr(i, end - i);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        const std::size_t slash = name.find_last_of("/\\");
        return slash == std::string::npos ? name : name.substr(slash + 1);
    }
    return {};
}

WadLookups find_wad_lookups(DirectoryCursor& cursor) {
    WadLookups wad;
    const int64_t start = cursor.index;
    // The scan always begins at the first entry, wherever the conversion stands; the cursor's
    // index is put back afterwards so that the caller goes on from its own place.
    cursor.index = 0;
    LumpEntry entry;
    // The lumps by which the engine knows a Strife IWAD.
    std::unordered_set<std::string> strife_lumps;
    std::optional<LumpEntry> gameinfo;
    while (read_entry(cursor, entry)) {
        const std::string name = upper(name_text(entry.name));
        if (name == "MAP33" || name == "MAP35" || name == "ENDSTRF" || name == "I_RELB" ||
            name == "FXAA_F")
            strife_lumps.insert(name);
        if (name == "GAMEINFO")
            gameinfo = entry;
        if (name == "FSGLOBAL")
            wad.fsglobal = entry;
        // The last lump of a name decides: a later one of another size takes the name out again.
        // GAMEINFO and FSGLOBAL likewise end up as their last entry.
        if (entry.size == 65536)
            wad.translucency_maps.insert(name);
        else
            wad.translucency_maps.erase(name);
    }
    cursor.index = start;
    auto has = [&](const char* name) { return strife_lumps.count(name) > 0; };
    // The lumps are asked first, and GAMEINFO is read only when they do not settle it.
    if ((has("MAP33") && has("ENDSTRF")) || (has("MAP35") && has("I_RELB") && has("FXAA_F")))
        wad.strife_hint = "the input holds the lumps of a Strife IWAD";
    else if (gameinfo)
        if (const std::string iwad = gameinfo_iwad(*cursor.in, *gameinfo);
            iwad == "strife1.wad" || iwad == "sve.wad")
            wad.strife_hint = "its GAMEINFO names " + iwad + ", a Strife IWAD";
    return wad;
}

void read_map_first(InputFile& in, const MapLumps& lumps, const LumpEntry& marker,
                    const WadLookups& wad, Console& console, MapContext& map) {
    const LumpEntry* linedefs = record_lump(lumps, kLinedefs);
    const LumpEntry* sidedefs = record_lump(lumps, kSidedefs);
    MapFacts facts;
    facts.hexen = map.format == MapFormat::Hexen;
    facts.translated = rules_of(map.target).translates_doom_maps;
    facts.sidedef_count = static_cast<std::size_t>(record_count(in, sidedefs, kSidedefSize));
    const int64_t line_count =
        record_count(in, linedefs, facts.hexen ? kHexenLinedefSize : kDoomLinedefSize);

    if (facts.hexen)
        map.notes.push_back("text maps give monsters strict line activation; add "
                            "laxmonsteractivation to the map's MAPINFO entry to keep the binary "
                            "map's lax one");
    // A map marker with bytes of its own holds the map's script and takes precedence over
    // FSGLOBAL. With neither, the script is read as empty.
    const bool own_script = marker.size > 0;
    if (!facts.hexen)
        facts.script = read_fragglescript(in, own_script     ? &marker
                                              : wad.fsglobal ? &*wad.fsglobal
                                                             : nullptr);
    // This must be settled before read_lines, which swaps types 270 and 272 by it.
    map.fragglescript =
        facts.translated && facts.script.has_scripts && game_rules(map.game).fragglescript_swap;
    if (facts.script.has_scripts && own_script && !facts.script.drown.value_or(false))
        map.notes.push_back("its FraggleScript turns drowning off in the binary map only; text "
                            "maps keep it on");

    // The arrays that read_lines indexes by line or sidedef have to be sized before it runs,
    // starting with the lines that segs use.
    facts.used_by_segs = lines_segs_use(in, lumps[kSegs], line_count);
    if (!facts.used_by_segs.empty())
        map.one_sided_in_segs.assign(static_cast<std::size_t>(line_count), false);
    facts.side_used.assign(facts.sidedef_count, 0);
    map.parts_read_otherwise.assign(facts.sidedef_count, 0);
    if (!facts.hexen)
        facts.line_ends.reserve(static_cast<std::size_t>(line_count));
    read_lines(in, linedefs, facts, map);

    // Where the teleport destinations stand matters when they get an id, or, for -engine, when
    // tag-0 teleports would aim at them; the sectors' tags and set-up besides.
    const bool places_destinations =
        !facts.hexen && (facts.translated || noted(facts, Note::Tag0Teleports).count > 0);
    // Sectors have to be read before the next two steps: find_dummy_switches searches their tags,
    // and place_destinations looks up the sector behind each side.
    if (facts.translated || places_destinations)
        read_sectors(in, record_lump(lumps, kSectors), facts, map.game);
    find_dummy_switches(facts);
    const std::vector<Destination> destinations =
        places_destinations ? read_destinations(in, record_lump(lumps, kThings))
                            : std::vector<Destination>{};
    const Records untagged = destinations.empty()
                                 ? Records{}
                                 : place_destinations(in, sidedefs, record_lump(lumps, kVertexes),
                                                      facts, map, destinations);

    const std::vector<LaserUse> laser_uses =
        game_rules(map.game).laserb01 && facts.sidedef_count > 0
            ? count_laser_uses(in, sidedefs, linedefs, facts, map)
            : std::vector<LaserUse>{};
    // Numbering comes after the laser uses are counted, because each use takes a number of its own
    // and so shifts every later sidedef.
    if (facts.sidedef_count > 0)
        number_sidedefs(map, facts.side_used, laser_uses);
    // Damaged side numbers are reported as a warning on the console, not among the map's notes.
    if (std::string damaged = note_text(Note::DamagedSides, noted(facts, Note::DamagedSides));
        !damaged.empty())
        warn(console, "LINEDEFS", damaged);
    find_translucency_maps(in, sidedefs, wad, facts);
    find_names_read_otherwise(in, sidedefs, map, facts);

    // The order of these calls is the order of the notes in map.notes.
    note(map, facts, Note::LandMonsters);
    note(map, facts, Note::SecretUse);
    // A teleport with tag 0 is worth a note only if some destination stands in an untagged sector,
    // which is known only after place_destinations.
    if (!facts.translated && untagged.count > 0)
        note(map, facts, Note::Tag0Teleports);
    note(map, facts, Note::DummySwitches);
    note(map, facts, Note::KillsOnlyBinary);
    note(map, facts, Note::StrifeKillsMonsters);
    note(map, facts, Note::ExitKills);
    note(map, facts, Note::FraggleLines);
    // Destinations on a boundary matter only when the map has a tag-0 teleport that could aim at
    // them.
    if (facts.translated && noted(facts, Note::Tag0Teleports).count > 0)
        note(map, facts, Note::OnABoundary);
    note(map, facts, Note::TranslucencyMaps);
    note(map, facts, Note::NamesReadOtherwise);
}
