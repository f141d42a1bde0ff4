// Faults around the files, with the real binary: each run fails cleanly and changes nothing
// that existed before it.
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A WAD of about 600 KB: one big ordinary lump and a map.
std::string large_wad() {
    // The lump alone is six times the 100000-byte limit set in the write failure test, so writing
    // has to fail partway through the output.
    std::vector<TestLump> lumps = {{"BIGLUMP", std::string(600000, 'x')}};
    for (const TestLump& lump : doom_map("MAP01", square_room(false)))
        lumps.push_back(lump);
    return build_wad(lumps);
}

// Binding creates the socket's file, and closing the descriptor does not remove it, so the path
// stays behind as an input that exists but cannot be opened as a file. The function returns void
// because ASSERT_EQ needs that; a failed assertion leaves only this helper, not the calling test.
void make_socket(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the last byte is left alone, so the path stays terminated. A
    // path too long for the field would be cut short and bound under another name.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(Faults, WriteFailureRemovesTheOutput) {
    TempDir dir;
    write_file(dir.file("in.wad"), large_wad());
    BinaryOptions limited;
    limited.file_size_limit = 100000;
    RunResult result = run_binary({"-i", dir.file("in.wad"), "-o", dir.file("out.wad")}, limited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "mapquill: cannot write " + dir.file("out.wad") + ": File too large\n");
    EXPECT_FALSE(fs::exists(dir.file("out.wad")));
    // large_wad builds the same bytes on each call, so a fresh copy serves as the reference for
    // the input.
    EXPECT_EQ(read_file(dir.file("in.wad")), large_wad());
}

TEST(Faults, InputsThatCannotBeRead) {
    TempDir dir;
    make_socket(dir.file("socket"));
    fs::create_directory(dir.file("folder"));
    // These cover a special file, two directories and a path that does not exist. All must give
    // the same message on standard output, and the output must not have been created by the time
    // the input is refused.
    for (const std::string& input : {dir.file("socket"), dir.file("folder"), dir.file("missing"),
                                     std::string("/proc/self/fd")}) {
        SCOPED_TRACE(input);
        RunResult result = run_binary({"-o", dir.file("out.wad"), "-i", input});
        EXPECT_EQ(result.out, "Invalid input file, choose another\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(fs::exists(dir.file("out.wad")));
    }
}

TEST(Faults, InputWithoutReadPermission) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, where permission bits do not stop a read";
    TempDir dir;
    // An empty WAD is valid input, so the permission bits set next are the only reason left for a
    // refusal.
    write_file(dir.file("in.wad"), build_wad({}));
    ::chmod(dir.file("in.wad").c_str(), 0);
    RunResult result = run_binary({"-i", dir.file("in.wad"), "-o", dir.file("out.wad")});
    EXPECT_EQ(result.out, "Invalid input file, choose another\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(fs::exists(dir.file("out.wad")));
}

TEST(Faults, OutputsThatCannotBeCreated) {
    TempDir dir;
    const std::string input = build_wad({{"PLAYPAL", "p"}});
    write_file(dir.file("in.wad"), input);
    // One path lacks its parent directory; the other lies in /proc, where ordinary files cannot be
    // created. The message goes to the error stream and standard output stays empty, so the
    // failure has to come before the first progress line.
    for (const std::string& output :
         {dir.file("missing/out.wad"), std::string("/proc/mapquill-test.wad")}) {
        SCOPED_TRACE(output);
        RunResult result = run_binary({"-i", dir.file("in.wad"), "-o", output});
        EXPECT_TRUE(result.err.starts_with("Cannot create output file " + output + ": "))
            << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(fs::exists(output));
    }
    EXPECT_EQ(read_file(dir.file("in.wad")), input);
}

TEST(Faults, ExistingOutputsAreLeftAlone) {
    TempDir dir;
    const std::string input = build_wad({{"PLAYPAL", "p"}});
    write_file(dir.file("in.wad"), input);
    write_file(dir.file("private"), "private bytes");
    ::chmod(dir.file("private").c_str(), 0);
    fs::create_directory(dir.file("folder"));
    // The link exists but its target does not. A check that follows links would take the name for
    // free and create the target, so the link itself has to count as an existing output.
    fs::create_symlink(dir.file("target"), dir.file("dangling"));
    // The last name is the input itself, which must be refused like any other existing file, or
    // the run would destroy what it reads.
    for (const char* name : {"private", "folder", "dangling", "in.wad"}) {
        SCOPED_TRACE(name);
        RunResult result = run_binary({"-i", dir.file("in.wad"), "-o", dir.file(name)});
        EXPECT_EQ(result.out, "Output file already exists, choose another\n");
        EXPECT_EQ(result.status, 1);
    }
    EXPECT_EQ(read_file(dir.file("in.wad")), input);
    EXPECT_FALSE(fs::exists(dir.file("target")));
    EXPECT_TRUE(fs::is_empty(dir.file("folder")));
    ::chmod(dir.file("private").c_str(), 0600);
    // The mode was restored just above because the test could not otherwise read the file back.
    EXPECT_EQ(read_file(dir.file("private")), "private bytes");
    // The full listing also shows that no refused run left an extra file in the folder.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"dangling", "folder", "in.wad", "private"}));
}

// Sizes that promise far more than the file holds finish at once with a small output.
TEST(Faults, HostileSizes) {
    struct Hostile {
        std::string what;
        std::string input;
    };
    // In the first case the directory would take 2^31-1 times 16 bytes, nearly 32 GiB, though only
    // 8 bytes follow the header. In the second, 0x7FFFFFFF plus 0x7FFFFFFF wraps to -2 in signed
    // 32 bits. In the third, the file is 60 bytes long, so each record lump has just 48 bytes
    // inside it, namely the directory itself.
    const std::vector<Hostile> cases = {
        {"2^31-1 entries in a 20-byte file", build_raw_wad(0x7FFFFFFF, 12, "12345678", {})},
        {"offset plus size past 32 bits", build_raw_wad(2, 12, "",
                                                        {{0x7FFFFFFF, 0x7FFFFFFF, "PLAYPAL"},
                                                         {0x40000000, 0x7FFFFFFF, "COLORMAP"}})},
        {"a record lump of 2 GiB",
         build_raw_wad(
             3, 12, "",
             {{0, 0, "MAP01"}, {12, 0x7FFFFFFF, "THINGS"}, {12, 0x7FFFFFFF, "LINEDEFS"}})},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir.file("in.wad"), c.input);
        RunResult result = run_binary({"-i", dir.file("in.wad"), "-o", dir.file("out.wad")});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("warning"), std::string::npos);
        ASSERT_TRUE(fs::exists(dir.file("out.wad")));
        // The bound ties the output's size to the bytes present, not to the sizes claimed.
        EXPECT_LT(fs::file_size(dir.file("out.wad")), 4096u);
        EXPECT_TRUE(parse_wad(read_file(dir.file("out.wad"))).well_formed);
    }
}

} // namespace
