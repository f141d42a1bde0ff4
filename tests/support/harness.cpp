/*
 * Runs the converter for the tests, either inside this process on temporary streams or as a child
 * process started with fork and execv. A child run has two halves: start_program makes a private
 * capture folder and points the child's streams at files in it, then wait_for reaps the child,
 * reads those files back and deletes the folder. run_program chains the two halves, and run_binary
 * is run_program with the built converter filled in. The in-process and child routes both end in a
 * RunResult, so a test checks either in the same way.
 */
#include "tests/support/harness.hpp"

#include "driver/run.hpp"
#include "tests/support/wad_builder.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp replaces the X characters in place, so it needs a writable string, which holds the
    // real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "mapquill-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    // The error_code overloads keep a failed cleanup from throwing, because an exception that
    // leaves a destructor ends the whole test program.
    std::error_code ignored;
    // Tests may leave read-only folders behind; make them removable first.
    for (auto it = fs::recursive_directory_iterator(path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order; sorting lets a test compare the names with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// Reads back all that was written to the stream and closes it, so the caller must not use the
// stream again. The flush and rewind are needed to switch from writing to reading at the start.
static std::string take_stream(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        text.append(buffer, got);
    std::fclose(stream);
    return text;
}

RunResult run_in_process(const std::vector<std::string>& args) {
    Console console;
    console.out = std::tmpfile();
    console.err = std::tmpfile();
    RunResult result;
    result.status = run_mapquill(args, console);
    result.out = take_stream(console.out);
    result.err = take_stream(console.err);
    return result;
}

RunResult run_binary(const std::vector<std::string>& args, const BinaryOptions& options) {
    return run_program(MAPQUILL_BINARY, args, options);
}

std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // Each round takes the text up to the next colon. With "/usr/bin:/bin" the first folder ends
    // at 8, the next starts at 9 and ends at 13, and start then becomes 14, past the size, which
    // ends the loop.
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

std::vector<std::string> tab_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    // An empty field between two tabs is kept, so columns don't shift, but a tab at the end of the
    // line adds no empty last field.
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

std::string source_file(const std::string& relative) {
    return std::string(MAPQUILL_SOURCE_DIR) + "/" + relative;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const BinaryOptions& options) {
    RunningProgram running = start_program(program, args, options);
    return wait_for(running);
}

RunningProgram start_program(const std::string& program, const std::vector<std::string>& args,
                             const BinaryOptions& options) {
    RunningProgram running;
    std::string pattern = (fs::temp_directory_path() / "mapquill-capture-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    running.capture = pattern;
    const std::string out_path = running.capture + "/stdout";
    const std::string err_path = running.capture + "/stderr";
    int closed_pipe[2] = {-1, -1};
    if (options.stdout_to == StdoutTo::ClosedPipe && ::pipe(closed_pipe) != 0)
        throw std::runtime_error("pipe failed");
    pid_t child = ::fork();
    if (child == 0) {
        // The child leaves through _exit, so that it doesn't run the test program's exit handlers
        // or flush its buffered output a second time.
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0)
            ::_exit(127);
        if (options.file_size_limit >= 0) {
            // By default SIGXFSZ kills a process that writes past the limit. Ignored, it lets the
            // write fail with an error the program can report, and an ignored signal stays ignored
            // across execv.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.ignore_sigint)
            std::signal(SIGINT, SIG_IGN);
        int out_fd = -1;
        if (options.stdout_to == StdoutTo::ClosedPipe) {
            ::close(closed_pipe[0]); // nobody will ever read it
            out_fd = closed_pipe[1];
        } else if (options.stdout_to == StdoutTo::FullDevice) {
            out_fd = ::open("/dev/full", O_WRONLY);
        } else {
            out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(options.merge_streams ? err_fd : out_fd, 1);
        ::dup2(err_fd, 2);
        std::vector<char*> argv;
        // The lookup and execv both come after chdir, so a relative program path that has a slash
        // is resolved against options.cwd.
        std::string binary =
            program.find('/') == std::string::npos ? find_program(program) : program;
        argv.push_back(binary.data());
        // execv wants pointers to writable characters while args is const. The copies must not
        // grow or move once argv points into them.
        std::vector<std::string> copies = args;
        for (std::string& arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    // The parent drops its ends too: while it held the read end, the pipe would still have a
    // reader and the child's writes could succeed.
    if (options.stdout_to == StdoutTo::ClosedPipe) {
        ::close(closed_pipe[0]);
        ::close(closed_pipe[1]);
    }
    running.pid = child;
    return running;
}

RunResult wait_for(RunningProgram& running) {
    int wait_status = 0;
    ::waitpid(running.pid, &wait_status, 0);
    RunResult result;
    // A program that ends by itself gives its own exit code; one killed by signal 2 gives 128 + 2
    // = 130.
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    // Only StdoutTo::File creates this file; for the other choices out stays empty. With
    // merge_streams, standard output is found in err.
    if (fs::exists(running.capture + "/stdout"))
        result.out = read_file(running.capture + "/stdout");
    result.err = read_file(running.capture + "/stderr");
    std::error_code ignored;
    fs::remove_all(running.capture, ignored);
    return result;
}

std::string installed_wad(const std::string& file_name) {
    for (const char* folder : {"/usr/share/games/doom/", "/usr/share/doom/"}) {
        std::string path = std::string(folder) + file_name;
        if (fs::exists(path))
            return path;
    }
    return "";
}

Conversion convert_bytes(const std::string& input, const std::vector<std::string>& extra) {
    TempDir dir;
    write_file(dir.file("in.wad"), input);
    Conversion conversion;
    std::vector<std::string> args = {"-i", dir.file("in.wad"), "-o", dir.file("out.wad")};
    args.insert(args.end(), extra.begin(), extra.end());
    conversion.run = run_in_process(args);
    // Kept apart from the bytes, so that an empty output file can be told from none. Both are read
    // before dir goes out of scope and takes the files with it.
    conversion.output_exists = fs::exists(dir.file("out.wad"));
    if (conversion.output_exists)
        conversion.output = read_file(dir.file("out.wad"));
    return conversion;
}
