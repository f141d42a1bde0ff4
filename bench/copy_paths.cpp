// Times the ways this machine can copy a file's bytes into a new file, to choose the one the
// converter uses for carried lumps: positioned reads and writes through user-space buffers of
// several sizes, and the kernel's own copy (copy_file_range) in chunks of several sizes.
// Run: copy_paths SOURCE FOLDER [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool user_copy(int in, int out, off_t size, std::size_t chunk) {
    auto buffer = std::make_unique<char[]>(chunk);
    for (off_t done = 0; done < size;) {
        const ssize_t got = ::pread(in, buffer.get(), chunk, done);
        if (got <= 0 || ::pwrite(out, buffer.get(), std::size_t(got), done) != got)
            return false;
        done += got;
    }
    return true;
}

bool kernel_copy(int in, int out, off_t size, std::size_t chunk) {
    for (off_t from = 0, to = 0; from < size;) {
        const ssize_t got = ::copy_file_range(
            in, &from, out, &to, std::min<std::size_t>(chunk, std::size_t(size - from)), 0);
        if (got <= 0)
            return false;
    }
    return true;
}

// The input mapped, and written from the mapping: one copy, from the input's pages to the output's.
bool mapped_copy(int in, int out, off_t size, std::size_t chunk) {
    void* mapped = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_SHARED | MAP_POPULATE, in, 0);
    if (mapped == MAP_FAILED)
        return false;
    const char* bytes = static_cast<const char*>(mapped);
    bool ok = true;
    for (off_t done = 0; ok && done < size;) {
        const std::size_t n = std::min<std::size_t>(chunk, std::size_t(size - done));
        ok = ::pwrite(out, bytes + done, n, done) == ssize_t(n);
        done += off_t(n);
    }
    ::munmap(mapped, std::size_t(size));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: copy_paths SOURCE FOLDER [ROUNDS]\n");
        return 1;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const int in = ::open(argv[1], O_RDONLY);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0)
        return 1;
    struct Way {
        std::string name;
        bool (*copy)(int, int, off_t, std::size_t);
        std::size_t chunk;
        std::vector<double> seconds;
    };
    std::vector<Way> ways = {{"pread/pwrite 128 KiB", user_copy, 1 << 17, {}},
                             {"pread/pwrite 1 MiB", user_copy, 1 << 20, {}},
                             {"pread/pwrite 4 MiB", user_copy, 1 << 22, {}},
                             {"pread/pwrite 16 MiB", user_copy, 1 << 24, {}},
                             {"mmap/pwrite 1 MiB", mapped_copy, 1 << 20, {}},
                             {"mmap/pwrite 16 MiB", mapped_copy, 1 << 24, {}},
                             {"copy_file_range 1 MiB", kernel_copy, 1 << 20, {}},
                             {"copy_file_range 16 MiB", kernel_copy, 1 << 24, {}},
                             {"copy_file_range whole", kernel_copy, std::size_t(1) << 40, {}}};
    const std::string target = std::string(argv[2]) + "/copy_paths.out";
    // Rounds alternate the ways, so that each meets the same state of the machine.
    for (int round = 0; round <= rounds; ++round) {
        for (Way& way : ways) {
            ::unlink(target.c_str());
            const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            const auto start = Clock::now();
            const bool ok = out >= 0 && way.copy(in, out, st.st_size, way.chunk);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (out >= 0)
                ::close(out);
            if (!ok) {
                std::fprintf(stderr, "%s failed\n", way.name.c_str());
                return 1;
            }
            if (round > 0) // the first round warms the caches
                way.seconds.push_back(seconds);
        }
    }
    ::unlink(target.c_str());
    std::printf("%-24s %10s %8s\n", "way", "median_s", "MB/s");
    for (Way& way : ways) {
        std::sort(way.seconds.begin(), way.seconds.end());
        const double median = way.seconds[way.seconds.size() / 2];
        std::printf("%-24s %10.3f %8.0f\n", way.name.c_str(), median,
                    double(st.st_size) / 1048576 / median);
    }
    return 0;
}
