// Runs stopped or disturbed in mid-conversion, with the real binary: the output path holds
// nothing or the complete output, at every moment.
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// About 300 MB that cost nothing to make: a sparse lump of zeros, then a small map.
void write_large_wad(const std::string& path) {
    // 300 << 20 is 314572800, so every offset in this file still fits the 32-bit fields it is cast
    // to below.
    const int64_t big = int64_t(300) << 20;
    std::string tail;
    std::vector<RawEntry> entries = {{12, static_cast<int32_t>(big), "ZEROS"}};
    int64_t at = 12 + big;
    // The variable at runs along with the data: it gives each lump its offset and ends up just
    // past the last one, which is where the directory goes.
    for (const TestLump& lump : doom_map("MAP01", square_room(false))) {
        entries.push_back(
            {static_cast<int32_t>(at), static_cast<int32_t>(lump.data.size()), lump.name});
        tail += lump.data;
        at += static_cast<int64_t>(lump.data.size());
    }
    std::string directory;
    for (const RawEntry& entry : entries)
        directory += le32(entry.offset) + le32(entry.size) + name8(entry.name);
    std::ofstream file(path, std::ios::binary);
    file << "PWAD" << le32(static_cast<int64_t>(entries.size())) << le32(at);
    // Seeking past the end leaves a hole that reads as zeros, so the lump takes hardly any disk
    // space or time to write.
    file.seekp(12 + big);
    file << tail << directory;
}

// True once the running converter has its output open: a file of the folder other than the
// input shows among its descriptors.
bool output_is_open(int pid, const TempDir& dir) {
    // Descriptors can close and the process can end while they are being listed. Errors are
    // therefore swallowed: a failed open gives an empty listing, and an unreadable link gives an
    // empty path that does not match.
    std::error_code ignored;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        std::string target = fs::read_symlink(fd.path(), ignored).string();
        // The slash keeps a folder whose name merely begins with the same characters from
        // matching. In the Interrupted tests in.wad is a link into another folder, and the
        // descriptor shows that resolved path.
        if (target.starts_with(dir.path + "/") && target != dir.file("in.wad"))
            return true;
    }
    return false;
}

RunningProgram start_underway(const TempDir& dir, const BinaryOptions& options = {}) {
    RunningProgram running = start_program(
        MAPQUILL_TEST_BINARY, {"-i", dir.file("in.wad"), "-o", dir.file("out.wad")}, options);
    // Polls for at least one second in total (5000 times 200 microseconds), then returns even if
    // no output was seen, so a run that fails early cannot hang the test.
    for (int i = 0; i < 5000 && !output_is_open(running.pid, dir); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return running;
}

class Interrupted : public ::testing::Test {
  protected:
    // The large WAD is made once for the whole suite, and each test reaches it through a link in
    // its own folder, so no test copies 300 MB. The static pointer owns the shared folder until
    // the suite is torn down.
    static void SetUpTestSuite() {
        wad_dir = new TempDir;
        write_large_wad(wad_dir->file("large.wad"));
    }
    static void TearDownTestSuite() { delete wad_dir; }
    static TempDir* wad_dir;
    void SetUp() override { fs::create_symlink(wad_dir->file("large.wad"), dir.file("in.wad")); }
    TempDir dir;
};
TempDir* Interrupted::wad_dir = nullptr;

TEST_F(Interrupted, BySignalLeavesNothing) {
    // SIGKILL cannot be caught, so in that case an empty folder cannot come from a cleanup
    // handler. The turns share one folder, and each must leave it as it found it for the next.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        RunningProgram running = start_underway(dir);
        ::kill(running.pid, signal);
        RunResult result = wait_for(running);
        // SIGINT is signal 2 and gives 130; SIGKILL is 9 and gives 137.
        EXPECT_EQ(result.status, 128 + signal);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.wad"});
    }
}

TEST_F(Interrupted, IgnoredInterruptStaysIgnored) {
    BinaryOptions options;
    // The program starts with SIGINT already ignored, as under a shell that runs it in the
    // background, and must not replace that with a handler of its own.
    options.ignore_sigint = true;
    RunningProgram running = start_underway(dir, options);
    ::kill(running.pid, SIGINT);
    RunResult result = wait_for(running);
    EXPECT_EQ(result.status, 0) << result.err;
    // The 12 entries are the ZEROS lump, the map marker and the map's ten lumps.
    EXPECT_TRUE(result.out.ends_with("close files\n12\n"));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.wad", "out.wad"}));
}

TEST_F(Interrupted, FileThatAppearsMidRunIsKept) {
    RunningProgram running = start_underway(dir);
    // The name is free when the run starts and taken before it ends. The conflict therefore
    // surfaces only after "close files", and the finished output has to be given up rather than
    // replace the other file.
    write_file(dir.file("out.wad"), "theirs");
    RunResult result = wait_for(running);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(
        result.out.ends_with("close files\n12\nOutput file already exists, choose another\n"))
        << result.out;
    EXPECT_EQ(read_file(dir.file("out.wad")), "theirs");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.wad", "out.wad"}));
}

// Enough maps for standard output to be written during the run, and a damaged lump whose
// warning makes it flush there too.
std::string wad_with_much_progress() {
    std::vector<TestLump> lumps;
    for (int map = 1; map <= 300; ++map)
        for (const TestLump& lump : doom_map("MAP" + std::to_string(map), square_room(false)))
            lumps.push_back(lump);
    std::string wad = build_wad(lumps);
    // The last map's SECTORS (third entry from the end) runs far past the end of the file.
    wad.replace(wad.size() - 3 * 16 + 4, 4, le32(1 << 20));
    return wad;
}

TEST(ClosedConsole, ConversionGoesOnAsWithAWorkingOne) {
    TempDir dir;
    write_file(dir.file("in.wad"), wad_with_much_progress());
    RunResult normal = run_binary({"-i", dir.file("in.wad"), "-o", dir.file("normal.wad")});
    ASSERT_EQ(normal.status, 2) << normal.err;
    // Makes sure there is enough progress text for writes to a broken standard output to happen
    // during the run, not just at its end.
    ASSERT_GT(normal.out.size(), 20000u);
    for (StdoutTo to : {StdoutTo::ClosedPipe, StdoutTo::FullDevice}) {
        SCOPED_TRACE(to == StdoutTo::ClosedPipe ? "closed pipe" : "full device");
        // An existing output is refused, so the file from the previous turn has to go first. On
        // the first turn there is nothing to remove, which is not an error.
        fs::remove(dir.file("out.wad"));
        BinaryOptions options;
        options.stdout_to = to;
        RunResult result =
            run_binary({"-i", dir.file("in.wad"), "-o", dir.file("out.wad")}, options);
        EXPECT_EQ(result.status, normal.status);
        EXPECT_EQ(result.err, normal.err);
        EXPECT_TRUE(read_file(dir.file("out.wad")) == read_file(dir.file("normal.wad")));
    }
}

// Standard output is flushed before a warning, so a combined stream reads in order.
TEST(ClosedConsole, CombinedStreamsReadInOrder) {
    TempDir dir;
    const MapData room = square_room(false);
    // SEGS, SSECTORS and NODES are left out, so the map breaks off at SECTORS and the run warns
    // between two progress lines.
    write_file(dir.file("in.wad"), build_wad({{"MAP01", ""},
                                              {"THINGS", room.things},
                                              {"LINEDEFS", room.linedefs},
                                              {"SIDEDEFS", room.sidedefs},
                                              {"VERTEXES", room.vertexes},
                                              {"SECTORS", room.sectors},
                                              {"PLAYPAL", "p"}}));
    BinaryOptions options;
    options.merge_streams = true;
    RunResult result = run_binary({"-i", dir.file("in.wad"), "-o", dir.file("out.wad")}, options);
    EXPECT_EQ(result.status, 2);
    // With the streams merged, all text arrives in err. Seven entries go in and four lumps come
    // out: the marker, TEXTMAP, ENDMAP and PLAYPAL. The 26 bytes are one sector record.
    EXPECT_EQ(result.err, "open input file and create output file\n7\nMAP01 map found\n"
                          "THINGS\nLINEDEFS\nSIDEDEFS\nVERTEXES\n"
                          "mapquill: warning: MAP01: the map stops at SECTORS, where SEGS was "
                          "expected; its later lumps are left out\n"
                          "mapquill: warning: MAP01: SECTORS: left out of the output with its "
                          "26 bytes of data\n"
                          "write lumps\nnumlumps 4\nwrite header\nclose files\n7\n");
}

} // namespace
