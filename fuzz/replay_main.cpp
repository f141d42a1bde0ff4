// Runs the fuzz target over corpus files or folders without libFuzzer, so the corpus is
// checked on every build.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Gathers the paths first, then passes each file's bytes to the fuzz entry point within one
// process. A failed check there aborts, so the summary line appears only after the last input has
// passed, and its ratio is the largest over the whole run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
double largest_output_ratio();

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        // Folders are read one level deep; subfolders are skipped.
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.push_back(argv[i]);
        }
    }
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replayed %zu inputs; largest output / referenced input: %.2f\n", files.size(),
                largest_output_ratio());
    // Nothing to replay counts as failure, so an empty corpus cannot pass as checked.
    return files.empty() ? 1 : 0;
}
