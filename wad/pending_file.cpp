// What every platform shares of a pending output: who owns its handles, and its hidden name.
#include "wad/platform.hpp"

#include <random>
#include <utility>

// The source is left without handles, so its destructor does nothing. Its temporary name is
// emptied explicitly, since a plain move leaves a string's contents unspecified.
PendingFile::PendingFile(PendingFile&& other) noexcept
    : file(std::exchange(other.file, kNoFile)), folder(std::exchange(other.folder, kNoFile)),
      folder_path(std::move(other.folder_path)), name(std::move(other.name)),
      temporary_name(std::exchange(other.temporary_name, {})) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    // Without this test, assigning to itself would abandon the very file being kept.
    if (this != &other) {
        // The output held until now is closed and its hidden file removed before its handles are
        // overwritten.
        abandon_pending_file(*this);
        file = std::exchange(other.file, kNoFile);
        folder = std::exchange(other.folder, kNoFile);
        folder_path = std::move(other.folder_path);
        name = std::move(other.name);
        temporary_name = std::exchange(other.temporary_name, {});
    }
    return *this;
}

// Closes nothing itself: handles still open when this is called would leak.
void PendingFile::release() {
    file = folder = kNoFile;
    folder_path.clear();
    name.clear();
    temporary_name.clear();
}

PendingFile::~PendingFile() {
    // A published output has no handles left, so it is not abandoned here.
    if (file != kNoFile || folder != kNoFile)
        abandon_pending_file(*this);
}

std::string hidden_name_for(const std::string& name) {
    static std::random_device seed;
    // Seeded once per process; later calls continue the sequence.
    static std::mt19937_64 random(seed());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Short enough for every file system's name limit.
    std::string hidden = ".";
    hidden.append(name, 0, 200);
    hidden += ".mapquill-";
    for (int i = 0; i < 6; ++i)
        hidden += letters[random() % (sizeof letters - 1)];
    return hidden;
}
