#include "driver/convert.hpp"

#include "driver/command_line.hpp"
#include "driver/map_prefetch.hpp"
#include "driver/map_walk.hpp"
#include "driver/text_map_walk.hpp"
#include "map/map_lumps.hpp"
#include "map/map_scan.hpp"
#include "wad/copy_lump.hpp"
#include "wad/directory.hpp"
#include "wad/names.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Ends with an empty name, which contains only the empty name.
constexpr std::array<std::string_view, 69> kMapMarkerNames = {
    "E1M1",  "E1M2",  "E1M3",  "E1M4",  "E1M5",  "E1M6",  "E1M7",  "E1M8",  "E1M9",  "E2M1",
    "E2M2",  "E2M3",  "E2M4",  "E2M5",  "E2M6",  "E2M7",  "E2M8",  "E2M9",  "E3M1",  "E3M2",
    "E3M3",  "E3M4",  "E3M5",  "E3M6",  "E3M7",  "E3M8",  "E3M9",  "E4M1",  "E4M2",  "E4M3",
    "E4M4",  "E4M5",  "E4M6",  "E4M7",  "E4M8",  "E4M9",  "MAP01", "MAP02", "MAP03", "MAP04",
    "MAP05", "MAP06", "MAP07", "MAP08", "MAP09", "MAP10", "MAP11", "MAP12", "MAP13", "MAP14",
    "MAP15", "MAP16", "MAP17", "MAP18", "MAP19", "MAP20", "MAP21", "MAP22", "MAP23", "MAP24",
    "MAP25", "MAP26", "MAP27", "MAP28", "MAP29", "MAP30", "MAP31", "MAP32", "",
};

// A name of up to eight bytes as one number, a byte each: with its length, it says which name
// it is.
uint64_t packed(std::string_view name) {
    uint64_t bytes = 0;
    for (std::size_t i = 0; i < name.size(); ++i)
        bytes |= uint64_t(uint8_t(name[i])) << (8 * i);
    return bytes;
}

// Every piece of a table's names, by length and sorted: whether a name is contained in one of
// them is then one binary search, not a search of every name in the table for every lump.
// No table name is longer than eight bytes.
using Pieces = std::array<std::vector<uint64_t>, 9>;

template <std::size_t N> Pieces pieces_of(const std::array<std::string_view, N>& table) {
    Pieces pieces;
    for (std::string_view name : table)
        for (std::size_t from = 0; from <= name.size(); ++from)
            for (std::size_t size = 0; from + size <= name.size(); ++size)
                pieces[size].push_back(packed(name.substr(from, size)));
    for (std::vector<uint64_t>& sized : pieces) {
        std::sort(sized.begin(), sized.end());
        sized.erase(std::unique(sized.begin(), sized.end()), sized.end());
    }
    return pieces;
}

bool contained_in_any(std::string_view name, const Pieces& pieces) {
    return name.size() < pieces.size() &&
           std::binary_search(pieces[name.size()].begin(), pieces[name.size()].end(), packed(name));
}

void copy_text_map(OutputFile& out, DirectoryCursor& cursor, OutputDirectory& directory,
                   const LumpEntry& marker, int32_t& entries_done, Console& console,
                   const std::string& why) {
    copy_and_list(out, *cursor.in, directory, marker, marker.name, console);
    LumpEntry entry;
    bool ended = false;
    while (!ended && read_entry(cursor, entry)) {
        copy_and_list(out, *cursor.in, directory, entry, entry.name, console);
        ++entries_done;
        ended = name_text(entry.name) == "ENDMAP";
    }
    if (!ended)
        warn(console, "TEXTMAP", "the text map has no ENDMAP; its lumps are copied to the end");
    if (!why.empty())
        note(console, why);
}

void convert_marker(OutputFile& out, DirectoryCursor& cursor, OutputDirectory& directory,
                    const LumpEntry& marker, int32_t& entries_done, TargetChoice choice,
                    const WadLookups& wad, MapPrefetch* prefetch, Console& console) {
    say(console, std::string(name_text(marker.name)) + " map found\n");
    console.map = name_text(marker.name);
    const bool as_engine_loads = rules_of(choice.target).as_engine_loads;
    if (as_engine_loads && what_marker_opens(cursor) == MarkerOpens::TextMap) {
        std::string why = "already a text map; copied as it is";
        if (!rules_of(choice.target).translates_doom_maps ||
            !convert_text_map(out, cursor, directory, marker, entries_done, choice.game, console,
                              why))
            copy_text_map(out, cursor, directory, marker, entries_done, console, why);
        return;
    }
    // The engine reads a marker's own data (a script, say), so -engine keeps it.
    if (as_engine_loads)
        copy_and_list(out, *cursor.in, directory, marker, marker.name, console);
    else
        append_entry(directory, marker.name, out.position, 0);
    const int64_t textmap_offset = out.position;
    const std::optional<std::size_t> job = begin_map(prefetch, cursor.index);
    CarriedLumps carried;
    if (std::optional<MadeText> made = take_made_text(prefetch, job)) {
        const std::string_view text = text_of(made->text);
        write_bytes(out, text.data(), text.size());
        show_held(console, made->lines, made->warnings);
        entries_done += made->entries;
        cursor.index = made->end;
        carried = std::move(made->carried);
    } else {
        TextWriter w;
        attach_text(w, out);
        carried = convert_map(w, &out.error, cursor, marker, entries_done, choice, wad, console);
        finish_text(w);
    }
    append_entry(directory, make_name("TEXTMAP"), textmap_offset, out.position - textmap_offset);
    if (as_engine_loads)
        write_node_lumps(out, *cursor.in, directory, carried,
                         take_node_work(prefetch, job, *cursor.in, carried.lumps, carried.format),
                         console);
    if (carried.behavior_entry)
        copy_and_list(out, *cursor.in, directory, *carried.behavior_entry, make_name("BEHAVIOR"),
                      console);
    if (carried.script_entry)
        copy_and_list(out, *cursor.in, directory, *carried.script_entry, carried.script_entry->name,
                      console);
    append_entry(directory, make_name("ENDMAP"), out.position, 0);
    for (const std::string& text : carried.notes)
        note(console, text);
    if (carried.stopped_at)
        console.map_stop = "the map stops at " + printable(name_text(carried.stopped_at->name)) +
                           ", where " + std::string(carried.expected) +
                           " was expected; its later lumps are left out";
}

void directory_step(OutputFile& out, DirectoryCursor& cursor, OutputDirectory& directory,
                    const LumpEntry& entry, int32_t& entries_done, TargetChoice choice,
                    const WadLookups& wad, MapPrefetch* prefetch, Console& console) {
    const std::string_view name = name_text(entry.name);
    const bool marker = passes_marker_test(name);
    // Map lumps that a map's walk did not take are still that map's, in warnings.
    if (marker || !is_map_lump_name(name)) {
        console.map.clear();
        console.map_stop.clear();
    }
    if (marker && rules_of(choice.target).as_engine_loads) {
        // The engine opens a map only where map lumps follow the marker; each map is written
        // once, and any other marker name is an ordinary lump.
        if (what_marker_opens(cursor) == MarkerOpens::Nothing)
            copy_and_list(out, *cursor.in, directory, entry, entry.name, console);
        else
            convert_marker(out, cursor, directory, entry, entries_done, choice, wad, prefetch,
                           console);
        ++entries_done;
        return;
    }
    if (!is_map_lump_name(name) && !is_map_name(name))
        copy_and_list(out, *cursor.in, directory, entry, entry.name, console);
    else if (entry.size > 0 && !is_node_lump(name))
        warn(console, name,
             "left out of the output with its " + std::to_string(entry.size) + " bytes of data");
    if (marker)
        convert_marker(out, cursor, directory, entry, entries_done, choice, wad, prefetch, console);
    ++entries_done;
}

// A lump copied as it is, with all its data inside the file: one that a run of such lumps may hold.
bool carried_whole(const InputFile& in, const LumpEntry& entry) {
    const std::string_view name = name_text(entry.name);
    if (is_map_lump_name(name) || is_map_name(name) || passes_marker_test(name))
        return false;
    return entry.size == 0 ||
           (entry.size > 0 && entry.offset >= 0 && entry.offset + int64_t(entry.size) <= in.size);
}

// Carried lumps whose data follow one another in the input are copied as one run of bytes,
// a long run read straight into the output's buffer, a short one through the read-ahead
// window: a WAD of many small lumps costs what copying its bytes costs. Takes the entries
// after first while they continue the run, up to limit in all.
void copy_carried_run(OutputFile& out, DirectoryCursor& cursor, OutputDirectory& directory,
                      const LumpEntry& first, int64_t limit, int32_t& entries_done,
                      Console& console) {
    InputFile& in = *cursor.in;
    std::vector<LumpEntry> run = {first};
    int64_t end = first.size > 0 ? first.offset + int64_t(first.size) : -1;
    int64_t start = first.size > 0 ? first.offset : -1;
    LumpEntry next;
    while (int64_t(run.size()) < limit && read_entry(cursor, next)) {
        if (!carried_whole(in, next) || (next.size > 0 && start >= 0 && next.offset != end)) {
            --cursor.index;
            break;
        }
        if (next.size > 0) {
            if (start < 0)
                start = next.offset;
            end = next.offset + int64_t(next.size);
        }
        run.push_back(next);
    }
    console.map.clear();
    console.map_stop.clear();
    int64_t offset = out.position;
    if (start >= 0)
        copy_bytes(out, in, start, end - start);
    for (const LumpEntry& entry : run) {
        append_entry(directory, entry.name, offset, entry.size);
        offset += entry.size;
    }
    entries_done += static_cast<int32_t>(run.size());
}

std::string reason(int error) {
    return std::strerror(error);
}

} // namespace

bool is_map_lump_name(std::string_view name) {
    static const Pieces pieces = pieces_of(kMapLumpNames);
    return contained_in_any(name, pieces);
}

bool is_map_name(std::string_view name) {
    static const Pieces pieces = pieces_of(kMapMarkerNames);
    return contained_in_any(name, pieces);
}

int write_converted_wad(InputFile& in, OutputFile& out, TargetChoice choice, Console& console) {
    const int warnings_before = console.warnings;
    say(console, "open input file and create output file\n");
    write_placeholder_header(out);
    const WadHeader header = read_header(in, console);
    say(console, std::to_string(header.numlumps) + "\n");
    DirectoryCursor cursor = open_directory(in, header, console);
    const WadLookups wad =
        rules_of(choice.target).as_engine_loads ? find_wad_lookups(cursor) : WadLookups{};
    // A hint, never a guess: the game stays the one the command line gave.
    if (choice.target == Target::Engine && !choice.game_given && !wad.strife_hint.empty())
        input_note(console, wad.strife_hint + "; give -game strife to convert its maps as the "
                                              "Strife game loads them");
    std::unique_ptr<MapPrefetch> prefetch;
    if (rules_of(choice.target).as_engine_loads) {
        prefetch = std::make_unique<MapPrefetch>();
        start_map_prefetch(*prefetch, cursor, choice, wad, console);
    }
    OutputDirectory directory;
    int32_t entries_done = 0;
    LumpEntry entry;
    while (entries_done < header.numlumps && in.error == 0 && out.error == 0 &&
           read_entry(cursor, entry)) {
        if (carried_whole(in, entry))
            copy_carried_run(out, cursor, directory, entry, header.numlumps - entries_done,
                             entries_done, console);
        else
            directory_step(out, cursor, directory, entry, entries_done, choice, wad, prefetch.get(),
                           console);
    }

    if (in.error == 0 && out.error == 0) {
        say(console, "write lumps\n");
        const int64_t directory_offset = out.position;
        write_directory(out, directory, console);
        say(console, "write header\n");
        write_final_header(out, static_cast<int32_t>(directory.size()),
                           static_cast<int32_t>(directory_offset));
    }
    console.map.clear();
    if (in.error != 0) {
        report_error(console, "cannot read " + in.path + ": " + reason(in.error));
        return 1;
    }
    if (out.error == 0)
        say(console, "close files\n" + std::to_string(entries_done) + "\n");
    if (out.error != 0) {
        report_error(console, "cannot write " + out.path + ": " + reason(out.error));
        return 1;
    }
    return console.warnings > warnings_before ? 2 : 0;
}

int finish_run(OutputFile& out, int status, Console& console) {
    if (status == 1) {
        discard_output(out);
        return 1;
    }
    if (!finish_output(out) && out.error == EEXIST) {
        // Something appeared at the output path during the run; it stays as it is.
        say(console, kExists);
        discard_output(out);
        return 1;
    }
    if (out.error != 0) {
        report_error(console, "cannot write " + out.path + ": " + reason(out.error));
        discard_output(out);
        return 1;
    }
    return status;
}

int convert_wad(InputFile& in, OutputFile& out, TargetChoice choice, Console& console) {
    // Nearly every conversion writes less than twice what it reads; what it leaves unused is
    // given back when the output is finished.
    reserve_output(out, 2 * in.size);
    return finish_run(out, write_converted_wad(in, out, choice, console), console);
}
