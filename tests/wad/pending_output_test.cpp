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
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Kind {
    const char* what;
    bool allow_unnamed;
};
const Kind kKinds[] = {{"unnamed", true}, {"hidden temporary name", false}};

std::vector<std::string> hidden_names_only(const TempDir& dir) {
    std::vector<std::string> names = dir.entries();
    for (std::string& name : names)
        if (name.starts_with(".out.wad.mapquill-") && name.size() == 24)
            name = ".out.wad.mapquill-XXXXXX";
    return names;
}

// An output with a few bytes written and not yet complete.
void start_output(OutputFile& out, const TempDir& dir, const Kind& kind) {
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
        EXPECT_EQ(hidden_names_only(dir), meanwhile);
        ASSERT_TRUE(finish_output(out));
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wad"});
        EXPECT_EQ(read_file(dir.file("out.wad")), "PWAD");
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
        write_file(dir.file("out.wad"), "theirs");
        EXPECT_FALSE(finish_output(out));
        EXPECT_EQ(out.error, EEXIST);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wad"});
        EXPECT_EQ(read_file(dir.file("out.wad")), "theirs");
    }
}

TEST(PendingOutput, SameDestinationHoweverSpelled) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_directory_symlink("sub", dir.file("link"));
    OutputFile out;
    ASSERT_EQ(create_output(out, dir.file("sub/out.wad")), 0);
    EXPECT_TRUE(same_destination(out.pending, dir.file("sub/out.wad")));
    EXPECT_TRUE(same_destination(out.pending, dir.file("sub/./out.wad")));
    EXPECT_TRUE(same_destination(out.pending, dir.file("link/out.wad")));
    EXPECT_FALSE(same_destination(out.pending, dir.file("sub/other.wad")));
    EXPECT_FALSE(same_destination(out.pending, dir.file("out.wad")));
    discard_output(out);
}

// With a hidden temporary file, the interrupt handler is what removes it.
TEST(PendingOutput, InterruptRemovesTheHiddenFile) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        pid_t child = ::fork();
        if (child == 0) {
            prepare_process();
            OutputFile out;
            if (create_output(out, dir.file("out.wad"), false) != 0)
                ::_exit(3);
            write_bytes(out, "PWAD", 4);
            std::raise(signal);
            ::_exit(4);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(dir.entries().empty());
    }
}

} // namespace
