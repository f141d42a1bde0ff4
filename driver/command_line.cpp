#include "driver/command_line.hpp"

#include <cstring>
#include <sys/stat.h>

namespace {

constexpr const char* kHelpText = "mapquill version 0.3.5b\n"
                                  "written by Tavrenko\n"
                                  "contact: the mapquill issue tracker\n"
                                  "\n"
                                  "Usage: mapquill [switch] [value]...\n"
                                  "====================================================\n"
                                  "Switches: -h        displays this help dialogue\n"
                                  "          -input  (-i)  binary wadfile to convert\n"
                                  "          -output (-o)  converted udmf output file\n"
                                  "          -cl       copy other non-map lumps\n"
                                  "          -maps     specified maps to convert\n"
                                  "          (previous two features will be added later)\n";

bool same_file(int fd_a, int fd_b) {
    struct stat a {
    }, b{};
    return ::fstat(fd_a, &a) == 0 && ::fstat(fd_b, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

int end_run(RunFiles& files, Console& console, const std::string& message, int status) {
    say(console, message);
    abandon_run(files);
    return status;
}

} // namespace

void abandon_run(RunFiles& files) {
    close_input(files.input);
    discard_output(files.output);
}

std::optional<int> parse_command_line(const std::vector<std::string>& args, RunFiles& files,
                                      Console& console) {
    if (args.empty()) {
        say(console, "type 'mapquill -h' for help");
        return 0;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A value is examined in its own turn as well, so "-o -maps" creates "-maps" and then
        // acts on it; that is how the tool has always read its command line.
        const bool has_value = i + 1 < args.size();
        if (arg == "-input" || arg == "-i") {
            if (!has_value)
                continue;
            if (!open_input(files.input, args[i + 1]) ||
                (files.output.fd >= 0 && same_file(files.input.fd, files.output.fd)))
                return end_run(files, console, "Invalid input file, choose another\n", 1);
        } else if (arg == "-output" || arg == "-o") {
            if (!has_value)
                continue;
            OutputFile created;
            int error = create_output(created, args[i + 1]);
            if (error == EEXIST)
                return end_run(files, console, "Output file already exists, choose another\n", 1);
            if (error != 0)
                return end_run(files, console,
                               "Cannot create output file " + args[i + 1] + ": " +
                                   std::strerror(error) + ", choose another\n",
                               1);
            discard_output(files.output); // a first output given up for this one
            files.output = std::move(created);
        } else if (arg == "-h") {
            if (args.size() == 1)
                return end_run(files, console, kHelpText, 0);
        } else if (arg == "-maps") {
            return end_run(files, console,
                           "This not yet included feature will allow the user\n"
                           "to convert selected maps.\n",
                           0);
        } else if (arg == "-engine") {
            files.profile = Profile::Engine;
        }
    }
    const bool no_input = files.input.fd < 0;
    const bool no_output = files.output.fd < 0;
    if (no_input || no_output) {
        const char* missing = no_input && no_output ? "No input file (-i) and no output file (-o)"
                              : no_input            ? "No input file (-i)"
                                                    : "No output file (-o)";
        return end_run(files, console,
                       std::string(missing) + " given; type 'mapquill -h' for help\n", 1);
    }
    return std::nullopt;
}
