/*
 * Runs one conversion from command line to exit status. run_mapquill has the files and target
 * filled in from the arguments, and convert_input picks the converter by looking at the file's
 * first bytes and, for zip archives, its end. The order of those tests decides what an ambiguous
 * file is taken for.
 */
#include "driver/run.hpp"

#include "driver/command_line.hpp"
#include "driver/convert.hpp"
#include "driver/convert_archive.hpp"
#include "zip/zip_reader.hpp"
#include "zip/zip_records.hpp"

#include <cstring>
#include <optional>

namespace {

// Other archive formats, named where a WAD run would only report a damaged directory.
struct ForeignMagic {
    const char* bytes;
    // Given apart from the bytes so that the comparison leaves out the literal's closing null.
    std::size_t size;
    const char* what;
};
constexpr ForeignMagic kForeignArchives[] = {{"7z\xBC\xAF\x27\x1C", 6, "a 7z archive"},
                                             {"Rar!\x1A\x07", 6, "a RAR archive"}};

} // namespace

InputRun convert_input(InputFile& in, OutputFile& out, TargetChoice choice, Console& console) {
    // A file shorter than this leaves the rest zero, so each test below also checks how many bytes
    // were really read.
    unsigned char start[8] = {};
    const std::size_t got = read_at(in, 0, start, sizeof start);
    // Tested first, so a WAD with a zip archive appended is still converted as a WAD.
    if (got >= 4 && is_wad_magic(start))
        return {Container::Wad, convert_wad(in, out, choice, console)};
    if (std::optional<ZipEnd> end = find_zip_end(in))
        return {Container::Archive, convert_archive(in, out, *end, choice, console)};
    if (got >= 4 && read_u32(start) == kLocalSignature) {
        report_error(console, "cannot read the archive: no end of central directory record ends "
                              "the file");
        return {Container::Archive, finish_run(out, 1, console)};
    }
    // A match only warns; the input still goes to convert_wad below.
    for (const ForeignMagic& magic : kForeignArchives)
        if (got >= magic.size && std::memcmp(start, magic.bytes, magic.size) == 0)
            warn(console, "input",
                 std::string("this is ") + magic.what +
                     ", which mapquill does not read; it is "
                     "read as a WAD");
    return {Container::Wad, convert_wad(in, out, choice, console)};
}

// A status from parse_command_line ends the run before any conversion. Only the input is closed
// here, since convert_input has already completed or removed the output.
int run_mapquill(const std::vector<std::string>& args, Console& console) {
    RunFiles files;
    if (std::optional<int> status = parse_command_line(args, files, console))
        return *status;
    const int status = convert_input(files.input, files.output, files.choice, console).status;
    close_input(files.input);
    return status;
}
