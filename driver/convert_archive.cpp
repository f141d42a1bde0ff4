/*
 * Rewrites a zip archive in the order its data lies in the input. The central directory is first
 * read into a list of places, sorted by local offset. Each place's entry is then converted, copied
 * as stored or left out, and the place records where it went and any new fields. Last, a new
 * central directory is made from the input's headers and those records, so it must follow the
 * data. Damage to an entry only warns, while a failed read or write stops the run and gives up the
 * output.
 */
#include "driver/convert_archive.hpp"

#include "driver/convert.hpp"
#include "map/map_lumps.hpp"
#include "map/map_scan.hpp"
#include "map/text_map.hpp"
#include "targets/text_translation.hpp"
#include "wad/copy_lump.hpp"
#include "wad/directory.hpp"
#include "wad/names.hpp"
#include "zip/compression.hpp"
#include "zip/zip_reader.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

// No WAD can describe more than 2 GiB.
constexpr int64_t kLargestWad = int64_t(1) << 31;
// Goes into both the local and the central header of a converted entry, so that the two agree.
constexpr uint16_t kNeededForDeflate = 20;

// An entry in the order of its data, and what the output makes of it.
struct EntryPlace {
    int64_t central_at;      // its file header in the input's central directory
    int64_t local_offset;    // its local header in the input
    int64_t new_offset = -1; // in the output; -1 for an entry left out
    // When false, the central header keeps the input's values and the fields below are not used.
    bool converted = false;
    uint32_t crc = 0, compressed_size = 0, size = 0; // a converted entry's new fields
    uint16_t flags = 0;
};

// Serves the warnings only: an entry's first bytes, not its name, decide whether it is a WAD.
bool names_a_wad(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    // tolower is undefined for negative values, which a plain char beyond ASCII may have, hence
    // the cast to unsigned char.
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".wad";
}

// Whether a text map's TEXTMAP declares a namespace that -translate converts.
bool in_translated_namespace(InputFile& wad, const LumpEntry& textmap) {
    TextMapReader reader;
    return open_text_map(reader, wad, textmap.offset, textmap.size) && reader.has_namespace &&
           translated_namespace(reader.space);
}

// Whether the WAD converter converts a map of this WAD: a marker followed by a name that
// contains THINGS (a binary map), or under -translate by a TEXTMAP in a namespace it
// translates.
bool holds_convertible_map(InputFile& wad, bool translates_text) {
    unsigned char bytes[kHeaderSize];
    if (read_at(wad, 0, bytes, sizeof bytes) != sizeof bytes)
        return false;
    DirectoryCursor cursor;
    cursor.in = &wad;
    cursor.start = read_s32(bytes + 8);
    const int64_t count = read_s32(bytes + 4);
    // Both fields are signed, so a damaged header can give a negative count or start.
    if (count <= 0 || cursor.start < 0)
        return false;
    // Keeps to the entries that lie whole inside the file, 16 bytes each: a count of 10 with 100
    // bytes left gives 6.
    cursor.readable = std::min<int64_t>(count, bytes_inside(wad, cursor.start, count * 16) / 16);
    bool after_marker = false;
    for (LumpEntry entry; read_entry(cursor, entry);) {
        const std::string_view name = name_text(entry.name);
        if (after_marker && name_contains(name, kMapLumpOrder[kThings]))
            return true;
        if (after_marker && translates_text && name == "TEXTMAP" &&
            in_translated_namespace(wad, entry))
            return true;
        // Set last, so that the tests above ask about the entry before this one.
        after_marker = passes_marker_test(name);
    }
    return false;
}

// Shared by the steps of one archive's conversion. The flag is needed beside in.error and
// out.error because a scratch file can fail while both of those stay 0.
struct ArchiveRun {
    InputFile& in;
    OutputFile& out;
    TargetChoice choice;
    Console& console;
    int failed = 0; // 1 once a read or write of the run failed
};

// The WAD an entry holds, inflated into a scratch file: converted into a second one and
// deflated onto the output. False when the entry is to be copied as stored after all.
bool convert_entry(ArchiveRun& run, const CentralHeader& central, const LocalRecord& local,
                   const EntryData& data, EntryPlace& place) {
    const std::string& name = central.name;
    InputFile wad;
    FileHandle scratch = kNoFile;
    // A false return also means "copy it", so run.failed must be set first: write_entry checks it
    // before copying.
    if (int error = create_scratch_file(run.out.path, scratch); error != 0) {
        report_error(run.console, "cannot write " + run.out.path + ": " + reason(error));
        run.failed = 1;
        return false;
    }
    // From here wad holds the scratch handle, so each way out has to close it. Its size is set
    // once the data is in.
    adopt_input(wad, scratch, 0, run.in.path);
    int write_error = 0;
    const Inflated inflated = inflate_into(run.in, data, scratch, central.entry.size, write_error);
    wad.size = std::min<int64_t>(inflated.size, central.entry.size);
    // Asked before inflated.ok, since a failed write ends the whole run while bad data only turns
    // this entry into a copy.
    if (write_error != 0) {
        report_error(run.console, "cannot write " + run.out.path + ": " + reason(write_error));
        run.failed = 1;
        close_input(wad);
        return false;
    }
    if (!inflated.ok) {
        warn(run.console, name, "its data cannot be inflated; copied as it is stored");
        close_input(wad);
        return false;
    }
    // The size is named first: 900 bytes where the directory gives 1000 is reported as a size,
    // whatever the CRC.
    if (inflated.size != central.entry.size || inflated.crc != central.entry.crc) {
        warn(run.console, name,
             inflated.size != central.entry.size
                 ? "inflates to " + std::to_string(inflated.size) + " bytes, not the " +
                       std::to_string(central.entry.size) +
                       " the central directory gives; "
                       "copied as it is stored"
                 : "its CRC-32 does not match the central directory's; copied as it is stored");
        close_input(wad);
        return false;
    }
    // Comes before the entry is announced, so a WAD with no map to convert is copied without a
    // console line.
    if (!holds_convertible_map(wad, rules_of(run.choice.target).translates_doom_maps)) {
        close_input(wad);
        return false;
    }
    say(run.console, "entry " + name + "\n");
    OutputFile converted;
    if (int error = create_scratch_output(converted, run.out.path); error != 0) {
        report_error(run.console, "cannot write " + run.out.path + ": " + reason(error));
        run.failed = 1;
        close_input(wad);
        return false;
    }
    // Set before the call because start_map_prefetch copies the name for its threads' consoles,
    // and cleared after it so that later lines do not carry it.
    run.console.entry = name;
    const int status = write_converted_wad(wad, converted, run.choice, run.console);
    run.console.entry.clear();
    close_input(wad);
    // Flushed before the error is looked at, so that a failure of the last writes counts, and
    // before the file is read back.
    flush_output(converted);
    // Returns true even though it failed, and write_entry then copies nothing. Status 2, a
    // conversion with warnings, goes on.
    if (status == 1 || converted.error != 0) {
        run.failed = 1;
        discard_output(converted);
        return true;
    }
    InputFile result;
    // The finished WAD is read back through the handle it was written with; converted then lets go
    // of it, leaving result to close it.
    adopt_input(result, converted.pending.file, converted.position, run.out.path);
    converted.pending.release();

    // The local header goes in once its sizes and CRC are known.
    LocalHeader header = local.header;
    header.needed = kNeededForDeflate;
    // Only the UTF-8 flag is kept. The descriptor flag must go, because the sizes and CRC are put
    // in the header itself and no descriptor follows the data.
    header.flags = central.entry.flags & kUtf8Names;
    header.method = kDeflated;
    // The whole old header is copied first to hold the place, name and extra field included. With
    // the header at 1000 and data at 1038, that is 38 bytes, of which the fixed part is
    // overwritten once the data is deflated.
    const int64_t header_at = run.out.position;
    const int64_t header_size = local.data_at - place.local_offset;
    copy_bytes(run.out, run.in, place.local_offset, header_size);
    const Deflated deflated = deflate_onto(result, result.size, run.out);
    if (result.error != 0)
        run.failed = 1;
    close_input(result);
    // The header field has 32 bits, and the cast below would turn 4294967297 into 1. Setting the
    // output's error stops the run instead.
    if (deflated.compressed_size > int64_t(UINT32_MAX))
        run.out.error = EFBIG;
    header.crc = deflated.crc;
    header.compressed_size = static_cast<uint32_t>(deflated.compressed_size);
    header.size = static_cast<uint32_t>(converted.position);
    unsigned char bytes[kLocalSize];
    encode_local(header, bytes);
    write_at(run.out, header_at, bytes, sizeof bytes);

    // Kept for write_central_directory, whose header for this entry must give the same values as
    // the local one.
    place.converted = true;
    place.crc = header.crc;
    place.compressed_size = header.compressed_size;
    place.size = header.size;
    place.flags = header.flags;
    return true;
}

// Where the entry's stored bytes end: its data, and the data descriptor that may follow it.
int64_t stored_end(InputFile& in, const CentralEntry& entry, const LocalRecord& local) {
    // The central directory's size is used because a local header may hold zero when a descriptor
    // follows. Data at 1038 with 500 bytes ends at 1538, before any descriptor.
    const int64_t data_end = local.data_at + entry.compressed_size;
    return entry.flags & kHasDescriptor ? data_end + descriptor_size(in, data_end) : data_end;
}

// One entry, in the order of the data: converted, copied as stored, or left out.
void write_entry(ArchiveRun& run, EntryPlace& place, int64_t& earlier_end, int& converted) {
    CentralHeader central;
    // A return before new_offset is set leaves it at -1, which keeps the entry out of the new
    // central directory.
    if (!read_central_header(run.in, place.central_at, central))
        return;
    const CentralEntry& e = central.entry;
    const std::string& name = central.name;
    LocalRecord local;
    if (!read_local_header(run.in, place.local_offset, local)) {
        warn(run.console, name,
             "no local header at offset " + std::to_string(place.local_offset) + "; left out");
        return;
    }
    const int64_t end = stored_end(run.in, e, local);
    // Enough to find an overlap because the places are sorted: after an entry ending at 500, one
    // at 480 is left out and one at 500 is kept.
    if (place.local_offset < earlier_end) {
        warn(run.console, name, "overlaps the entry before it; left out");
        return;
    }
    if (bytes_inside(run.in, place.local_offset, end - place.local_offset) <
        end - place.local_offset) {
        warn(run.console, name,
             "its data runs past the end of the archive (" + std::to_string(end) + " of " +
                 std::to_string(run.in.size) + " bytes); left out");
        return;
    }
    // Moved only by an entry that passed the checks, so one left out cannot push out those after
    // it.
    earlier_end = end;
    const LocalHeader& h = local.header;
    // With a descriptor the local CRC and sizes may be zero, so they are compared only without
    // one.
    if (h.method != e.method || local.name != name ||
        (!(e.flags & kHasDescriptor) &&
         (h.crc != e.crc || h.compressed_size != e.compressed_size || h.size != e.size)))
        warn(run.console, name,
             "its local header disagrees with the central directory, which "
             "is followed");

    // Taken before a byte of the entry is written, as its local header starts here whether it is
    // converted or copied.
    place.new_offset = run.out.position;
    const bool readable = !(e.flags & kEncrypted) && (e.method == kStored || e.method == kDeflated);
    const EntryData data{local.data_at, e.compressed_size, e.method};
    unsigned char magic[kHeaderSize] = {};
    bool wad = false;
    if (!readable) {
        // The contents cannot be looked into here, so the name is the only sign that a WAD may go
        // unconverted.
        if (names_a_wad(name))
            warn(run.console, name,
                 e.flags & kEncrypted ? "encrypted; copied as it is stored"
                                      : "stored by method " + std::to_string(e.method) +
                                            ", which mapquill cannot inflate; copied as it is "
                                            "stored");
    } else if (peek_inflated(run.in, data, magic, sizeof magic) == sizeof magic &&
               is_wad_magic(magic)) {
        wad = true;
    } else if (names_a_wad(name)) {
        warn(run.console, name, "named like a WAD but holds none; copied as it is stored");
    }
    // Tested before convert_entry, so that nothing this large is inflated into a scratch file.
    // Exactly 2147483648 bytes still passes.
    if (wad && e.size > kLargestWad) {
        warn(run.console, name,
             "declares " + std::to_string(e.size) +
                 " bytes, more than a WAD can hold; copied as "
                 "it is stored");
        wad = false;
    }
    if (wad && convert_entry(run, central, local, data, place)) {
        ++converted;
        return;
    }
    if (run.failed)
        return;
    // Header, data and descriptor go over as one stretch, so only the offset in the central
    // directory changes.
    copy_bytes(run.out, run.in, place.local_offset, end - place.local_offset);
}

// The central directory again, each file header with what changed, in the order of the data.
void write_central_directory(ArchiveRun& run, const std::vector<EntryPlace>& places,
                             const ZipEnd& end) {
    const int64_t start = run.out.position;
    int64_t written = 0;
    for (const EntryPlace& place : places) {
        CentralHeader central;
        if (place.new_offset < 0 || !read_central_header(run.in, place.central_at, central))
            continue;
        CentralEntry e = central.entry;
        if (place.converted) {
            e.needed = kNeededForDeflate;
            e.flags = place.flags;
            e.method = kDeflated;
            e.crc = place.crc;
            e.compressed_size = place.compressed_size;
            e.size = place.size;
        }
        e.disk = 0;
        e.local_offset = static_cast<uint32_t>(place.new_offset);
        unsigned char bytes[kCentralSize];
        encode_central(e, bytes);
        write_bytes(run.out, bytes, sizeof bytes);
        // The name, extra field and comment after the fixed part are carried over unchanged, so
        // the lengths kept in e still hold.
        copy_bytes(run.out, run.in, place.central_at + int64_t(kCentralSize),
                   central.size - int64_t(kCentralSize));
        ++written;
    }
    EndRecord record = end.record;
    record.disk = record.central_disk = 0;
    // Counts what was written: 10 entries with one left out give 9. It cannot exceed the input's
    // own 16-bit count.
    record.entries = record.entries_here = static_cast<uint16_t>(written);
    // Must be measured before the end record is written, or that record would be counted in.
    record.central_size = static_cast<uint32_t>(run.out.position - start);
    record.central_offset = static_cast<uint32_t>(start);
    unsigned char bytes[kEndSize];
    encode_end(record, bytes);
    write_bytes(run.out, bytes, sizeof bytes);
    copy_bytes(run.out, run.in, end.at + int64_t(kEndSize), record.comment_size);
}

} // namespace

// Refuses archives it cannot handle before writing anything. Each way out passes through
// finish_run, which settles what becomes of the output.
int convert_archive(InputFile& in, OutputFile& out, const ZipEnd& end, TargetChoice choice,
                    Console& console) {
    const EndRecord& r = end.record;
    if (end.zip64) {
        report_error(console, "ZIP64 archives are not supported yet");
        return finish_run(out, 1, console);
    }
    if (r.disk != 0 || r.central_disk != 0 || r.entries_here != r.entries) {
        report_error(console, "cannot read the archive: it spans several disks");
        return finish_run(out, 1, console);
    }
    // Added in 64 bits, since in 32 an offset of 4294967295 and a size of 2 would wrap to 1 and
    // pass.
    if (int64_t(r.central_offset) + r.central_size > end.at) {
        report_error(console, "cannot read the archive: its central directory (offset " +
                                  std::to_string(r.central_offset) + ", " +
                                  std::to_string(r.central_size) +
                                  " bytes) does not lie before its end record");
        return finish_run(out, 1, console);
    }
    // Offsets in the headers written here have 32 bits, so the output may not grow past what they
    // can hold.
    out.limit = UINT32_MAX;
    ArchiveRun run{in, out, choice, console};
    std::vector<EntryPlace> places;
    int64_t at = r.central_offset;
    for (uint16_t i = 0; i < r.entries; ++i) {
        CentralHeader central;
        // A header must start its fixed part inside the declared directory. The next one is found
        // only by this one's size, so the walk cannot skip a damaged header.
        if (at + int64_t(kCentralSize) > int64_t(r.central_offset) + r.central_size ||
            !read_central_header(in, at, central)) {
            warn(console, "central directory",
                 "file header " + std::to_string(i + 1) + " of " + std::to_string(r.entries) +
                     " is damaged; the entries from it on are left out");
            break;
        }
        places.push_back({at, central.entry.local_offset});
        at += central.size;
    }
    // Stable, so that of two entries with the same local offset the one listed first is tried
    // first, and once kept makes the other an overlap.
    std::stable_sort(places.begin(), places.end(), [](const EntryPlace& a, const EntryPlace& b) {
        return a.local_offset < b.local_offset;
    });
    int converted = 0;
    int64_t earlier_end = 0;
    for (EntryPlace& place : places) {
        if (run.failed || in.error != 0 || out.error != 0)
            break;
        write_entry(run, place, earlier_end, converted);
    }
    if (!run.failed && in.error == 0 && out.error == 0)
        write_central_directory(run, places, end);
    // Errors held by the two files are reported here, once; if both are set, only the read is
    // named.
    if (in.error != 0) {
        report_error(console, "cannot read " + in.path + ": " + reason(in.error));
        run.failed = 1;
    } else if (out.error != 0) {
        report_error(console, "cannot write " + out.path + ": " + reason(out.error));
        run.failed = 1;
    }
    if (run.failed)
        return finish_run(out, 1, console);
    // The first number is the input's count, entries left out included.
    say(console, "archive: " + std::to_string(r.entries) + " entries, " +
                     std::to_string(converted) + " converted\n");
    return finish_run(out, console.warnings > 0 ? 2 : 0, console);
}
