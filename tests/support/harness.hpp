// Running the converter in tests: in-process through the library, or as the real binary.
#pragma once

#include <string>
#include <vector>

// A private folder, removed with everything in it when the test ends.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::vector<std::string> entries() const; // names of what the folder holds, sorted
};

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

RunResult run_in_process(const std::vector<std::string>& args);

// Where a program's standard output goes.
enum class StdoutTo { File, ClosedPipe, FullDevice };

struct BinaryOptions {
    std::string cwd;                // empty: the test's own
    long long file_size_limit = -1; // RLIMIT_FSIZE in bytes; -1 for none
    StdoutTo stdout_to = StdoutTo::File;
    bool ignore_sigint = false; // started as a background job of a script would be
    bool merge_streams = false; // standard output into standard error, as with 2>&1
};
RunResult run_binary(const std::vector<std::string>& args, const BinaryOptions& options = {});
// Any program, found on PATH when its name has no slash.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const BinaryOptions& options = {});

// A program started and not yet waited for; its output is captured as by run_program.
struct RunningProgram {
    int pid = -1;
    std::string capture; // a private folder holding stdout and stderr
};
RunningProgram start_program(const std::string& program, const std::vector<std::string>& args,
                             const BinaryOptions& options = {});
// Waits for it to end; the status is 128 + N when signal N ended it.
RunResult wait_for(RunningProgram& running);
// The full path of a program on PATH, or "".
std::string find_program(const std::string& name);
// The tab-separated fields of a line of the facts' tables.
std::vector<std::string> tab_fields(const std::string& line);
// A file of this source tree, e.g. "examples/sample.wad".
std::string source_file(const std::string& relative);

// An installed game WAD, or "" when its package is absent.
std::string installed_wad(const std::string& file_name);

// Converts a WAD held in memory; returns the result and the output file's bytes ("" if none).
struct Conversion {
    RunResult run;
    std::string output;
    bool output_exists = false;
};
// extra: further arguments, such as -engine.
Conversion convert_bytes(const std::string& input, const std::vector<std::string>& extra = {});
