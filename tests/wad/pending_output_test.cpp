// The output is invisible until complete, with or without unnamed files, and an interrupt
// leaves nothing of it.
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"
#include "wad/output_file.hpp"
#include "wad/platform.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The tests run once for each kind, since the two take different routes to the final name. With
// allow_unnamed set, the directory must look empty until the output is finished; without it, one
// hidden entry shows.
struct Kind {
    const char* what;
    bool allow_unnamed;
};
// The first row needs a test directory on a file system that can hold unnamed files, or the empty
// listing expected below won't be seen.
const Kind kKinds[] = {{"unnamed", true}, {"hidden temporary name", false}};

// Replaces the random ending of a temporary name with a fixed one, so that listings can be
// compared exactly. Other names are returned as they are, so a stray file still shows up in the
// comparison.
std::vector<std::string> hidden_names_only(const TempDir& dir) {
    std::vector<std::string> names = dir.entries();
    // The prefix is 18 characters long, and six random ones make 24.
    for (std::string& name : names)
        if (name.starts_with(".out.wad.mapquill-") && name.size() == 24)
            name = ".out.wad.mapquill-XXXXXX";
    return names;
}

// An output with a few bytes written and not yet complete.
void start_output(OutputFile& out, const TempDir& dir, const Kind& kind) {
    // ASSERT_EQ returns from this helper only, which must be void for that; the calling test goes
    // on after a failure here.
    ASSERT_EQ(create_output(out, dir.file("out.wad"), kind.allow_unnamed), 0);
    write_bytes(out, "PWAD", 4);
}

TEST(PendingOutput, NamedOnlyWhenComplete) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        TempDir dir;
        OutputFile out;
        start_output(out, dir, kind);
        const std::vector<std::string> meanwhile =
            kind.allow_unnamed ? std::vector<std::string>{}
                               : std::vector<std::string>{".out.wad.mapquill-XXXXXX"};
        // The listing has to be taken before finish_output, which gives the file its final name.
        EXPECT_EQ(hidden_names_only(dir), meanwhile);
        ASSERT_TRUE(finish_output(out));
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wad"});
        EXPECT_EQ(read_file(dir.file("out.wad")), "PWAD");
    }
}

// Room set aside for far more than is written: the file has its bytes, its size, and no room
// held past its end (where the file system sets no room aside, the last holds trivially).
TEST(PendingOutput, RoomSetAsideAndUnusedIsGivenBack) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        TempDir dir;
        OutputFile out;
        start_output(out, dir, kind);
        reserve_output(out, int64_t(64) << 20);
        const std::string rest(3 << 20, 'x');
        write_bytes(out, rest.data(), rest.size());
        ASSERT_TRUE(finish_output(out));
        EXPECT_EQ(read_file(dir.file("out.wad")), "PWAD" + rest);
        struct stat st {};
        ASSERT_EQ(::stat(dir.file("out.wad").c_str(), &st), 0);
        EXPECT_LT(int64_t(st.st_blocks) * 512, int64_t(4) << 20);
    }
}

TEST(PendingOutput, AbandonedLeavesNothing) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        TempDir dir;
        OutputFile out;
        start_output(out, dir, kind);
        discard_output(out);
        EXPECT_TRUE(dir.entries().empty());
    }
}

TEST(PendingOutput, NeverReplacesWhatAppearedMeanwhile) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        TempDir dir;
        OutputFile out;
        start_output(out, dir, kind);
        // The rival file appears after create_output has succeeded, so only the naming step can
        // notice it. A rename that replaces its target would lose "theirs" here.
        write_file(dir.file("out.wad"), "theirs");
        EXPECT_FALSE(finish_output(out));
        EXPECT_EQ(out.error, EEXIST);
        // The failed output must not leave its hidden name behind either.
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wad"});
        EXPECT_EQ(read_file(dir.file("out.wad")), "theirs");
    }
}

TEST(PendingOutput, SameDestinationHoweverSpelled) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    // The target "sub" is relative to the directory that holds the link, so link/out.wad and
    // sub/out.wad are one destination.
    std::filesystem::create_directory_symlink("sub", dir.file("link"));
    OutputFile out;
    ASSERT_EQ(create_output(out, dir.file("sub/out.wad")), 0);
    // No out.wad exists yet, so the answer can't come from looking up the finished file under both
    // paths.
    EXPECT_TRUE(same_destination(out.pending, dir.file("sub/out.wad")));
    EXPECT_TRUE(same_destination(out.pending, dir.file("sub/./out.wad")));
    EXPECT_TRUE(same_destination(out.pending, dir.file("link/out.wad")));
    EXPECT_FALSE(same_destination(out.pending, dir.file("sub/other.wad")));
    // The same file name in the parent directory is a different destination: comparing last
    // components would not do.
    EXPECT_FALSE(same_destination(out.pending, dir.file("out.wad")));
    discard_output(out);
}

// With a hidden temporary file, the interrupt handler is what removes it.
TEST(PendingOutput, InterruptRemovesTheHiddenFile) {
    // Each signal ends its own child process, so the test runner survives and can look at the
    // directory afterwards.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        pid_t child = ::fork();
        if (child == 0) {
            // Called in the child alone, so that what it sets up for signals does not reach the
            // test runner.
            prepare_process();
            OutputFile out;
            if (create_output(out, dir.file("out.wad"), false) != 0)
                ::_exit(3);
            write_bytes(out, "PWAD", 4);
            // raise returns only once a handler has returned, so exit code 4 means that the signal
            // did not end the process. _exit skips the destructors and exit handlers inherited
            // from the runner.
            std::raise(signal);
            ::_exit(4);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must die by the signal itself, not by an ordinary exit after cleaning up, so
        // that whoever waits for it can see the interrupt.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(dir.entries().empty());
    }
}

// An interrupt that comes while the output is being named either wins, and nothing is named,
// or comes too late, and the run ends as a successful one with its output in place.
TEST(PendingOutput, InterruptWhileNaming) {
    for (const Kind& kind : kKinds) {
        for (bool before_naming : {true, false}) {
            SCOPED_TRACE(std::string(kind.what) + (before_naming ? ", before" : ", after"));
            TempDir dir;
            pid_t child = ::fork();
            if (child == 0) {
                prepare_process();
                OutputFile out;
                if (create_output(out, dir.file("out.wad"), kind.allow_unnamed) != 0)
                    ::_exit(3);
                write_bytes(out, "PWAD", 4);
                sigset_t interrupt;
                sigemptyset(&interrupt);
                sigaddset(&interrupt, SIGINT);
                if (before_naming) {
                    // Held, so that it is pending when the naming begins.
                    sigprocmask(SIG_BLOCK, &interrupt, nullptr);
                    std::raise(SIGINT);
                }
                // With SIGINT blocked and pending, no handler can have run yet, so finish_output
                // has to find the signal itself and give up with EINTR.
                const bool named = finish_output(out);
                if (before_naming) {
                    if (named || out.error != EINTR || !dir.entries().empty())
                        ::_exit(5);
                    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr); // the interrupt ends it
                    ::_exit(6);
                }
                // The file has its name by now, so this signal must neither end the process nor
                // remove the output; the child goes on to exit with 0.
                std::raise(SIGINT);
                ::_exit(named ? 0 : 7);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            // The exit codes 3, 5, 6 and 7 mark the step that failed in the child. None of them
            // passes: the first branch wants death by SIGINT, the second wants exactly 0.
            if (before_naming) {
                ASSERT_TRUE(WIFSIGNALED(status)) << status;
                EXPECT_EQ(WTERMSIG(status), SIGINT);
                EXPECT_TRUE(dir.entries().empty());
            } else {
                ASSERT_TRUE(WIFEXITED(status)) << status;
                EXPECT_EQ(WEXITSTATUS(status), 0);
                EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wad"});
            }
        }
    }
}

// Where /proc is missing, the unnamed file could never be named: the output takes a hidden
// name from the start, and the finished conversion is kept.
TEST(PendingOutput, WithoutProc) {
    if (::geteuid() != 0 || find_program("unshare").empty())
        GTEST_SKIP() << "needs root and unshare to hide /proc in a mount namespace";
    TempDir dir;
    write_file(dir.file("in.wad"), build_wad(doom_map("MAP01", square_room(false))));
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers need /proc themselves";
#endif
    // The words after the script become $0, $1 and $2: the binary, the input and the output. exec
    // makes the binary's status the script's own, and 99 is kept for a mount that fails.
    const std::string script =
        "mount -t tmpfs none /proc || exit 99; exec \"$0\" -i \"$1\" -o \"$2\"";
    // Private propagation keeps the mount over /proc inside the new namespace, away from the rest
    // of the system.
    const RunResult run =
        run_program("unshare", {"--mount", "--propagation", "private", "sh", "-c", script,
                                MAPQUILL_TEST_BINARY, dir.file("in.wad"), dir.file("out.wad")});
    // Status 1 with unshare named in the message means that the namespace could not be made, which
    // says nothing about the converter, so the test is skipped.
    if (run.status == 99 || (run.status == 1 && run.err.find("unshare") != std::string::npos))
        GTEST_SKIP() << "cannot hide /proc here: " << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    // The same conversion with /proc in place serves as the reference, and the final listing shows
    // that no hidden name was left.
    const RunResult plain = run_binary({"-i", dir.file("in.wad"), "-o", dir.file("plain.wad")});
    EXPECT_EQ(plain.status, 0);
    EXPECT_TRUE(read_file(dir.file("out.wad")) == read_file(dir.file("plain.wad")));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.wad", "out.wad", "plain.wad"}));
}

} // namespace
