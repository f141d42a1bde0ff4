#include "wad/platform.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

// Linux: an output is an unnamed file (O_TMPFILE) named through /proc once complete. Where the
// system or the file system has no unnamed files, or /proc is missing, it is written under a
// hidden name instead, which needs nothing beyond POSIX.

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// The one hidden temporary file that exists, for the interrupt handler to remove, and whether
// the output has its name already. A handler can reach nothing else, so this is the program's
// only global state.
int g_hidden_folder = -1;
char g_hidden_name[NAME_MAX + 1];
volatile std::sig_atomic_t g_published = 0;

// Keeps interrupts out while the hidden file's record or its name on disk changes.
struct InterruptsHeld {
    sigset_t old_mask;
    InterruptsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : kInterrupts)
            sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &old_mask);
    }
    ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &old_mask, nullptr); }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

void on_interrupt(int signal) {
    // Once the output has its name an interrupt cannot undo the run: it ends as a successful one.
    if (g_published)
        return;
    if (g_hidden_folder >= 0)
        ::unlinkat(g_hidden_folder, g_hidden_name, 0);
    // End by the same signal, so that the caller sees how the run ended.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

#ifdef O_PATH
constexpr int kFolderOnly = O_PATH;
#else
constexpr int kFolderOnly = O_RDONLY;
#endif

int fd_of(FileHandle file) {
    return static_cast<int>(file);
}

// Splits a path into its folder and final name; "a.wad" lies in ".".
bool split_path(const std::string& path, std::string& folder, std::string& name) {
    if (path.empty() || path.back() == '/')
        return false;
    std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    return true;
}

int create_hidden(PendingFile& pending) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string hidden = hidden_name_for(pending.name);
        InterruptsHeld held;
        int fd = ::openat(fd_of(pending.folder), hidden.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return errno;
        pending.file = fd;
        pending.temporary_name = hidden;
        g_hidden_folder = fd_of(pending.folder);
        std::snprintf(g_hidden_name, sizeof g_hidden_name, "%s", hidden.c_str());
        return 0;
    }
    return EEXIST;
}

bool interrupt_pending() {
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return false;
    for (int signal : kInterrupts)
        if (sigismember(&pending, signal) == 1)
            return true;
    return false;
}

// Whether an unnamed file can be given a name later: through /proc, which a chroot or a
// container may lack.
bool can_be_named(int fd) {
    char proc_path[64];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
    struct stat st {};
    return ::stat(proc_path, &st) == 0;
}

void forget_hidden() {
    g_hidden_folder = -1;
    g_hidden_name[0] = '\0';
}

void close_pending(PendingFile& pending) {
    if (pending.file != kNoFile)
        ::close(fd_of(pending.file));
    if (pending.folder != kNoFile)
        ::close(fd_of(pending.folder));
    pending.release();
}

} // namespace

bool open_regular_file(const std::string& path, FileHandle& file, int64_t& size) {
    // Non-blocking so that a FIFO cannot hang the open; it is refused below anyway.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    file = fd;
    size = st.st_size;
    return true;
}

void close_file(FileHandle file) {
    if (file != kNoFile)
        ::close(fd_of(file));
}

int64_t read_file_at(FileHandle file, int64_t offset, void* buffer, std::size_t n, int& error) {
    for (;;) {
        ssize_t got = ::pread(fd_of(file), buffer, n, static_cast<off_t>(offset));
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

int append_to_file(FileHandle file, const void* data, std::size_t n) {
    const char* at = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t put = ::write(fd_of(file), at, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : EIO;
        at += put;
        n -= static_cast<std::size_t>(put);
    }
    return 0;
}

int write_file_at(FileHandle file, int64_t offset, const void* data, std::size_t n) {
    const char* at = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t put = ::pwrite(fd_of(file), at, n, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : EIO;
        at += put;
        offset += put;
        n -= static_cast<std::size_t>(put);
    }
    return 0;
}

void reserve_file_room(FileHandle file, int64_t offset, int64_t n) {
    // Best effort: a file system without it, or a disk short of room, writes as it always does.
    ::fallocate(fd_of(file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                static_cast<off_t>(n));
}

void give_back_room_past(FileHandle file, int64_t size) {
    // Room is all that is at stake: the file's bytes and size are already what they should be.
    if (::ftruncate(fd_of(file), static_cast<off_t>(size)) != 0)
        return;
}

int create_pending_file(PendingFile& pending, const std::string& path, bool allow_unnamed) {
    std::string folder, name;
    if (!split_path(path, folder, name)) {
        struct stat st {};
        return !path.empty() && ::lstat(path.c_str(), &st) == 0 ? EEXIST
               : path.empty()                                   ? ENOENT
                                                                : EISDIR;
    }
    PendingFile made;
    int folder_fd = ::open(folder.c_str(), kFolderOnly | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0)
        return errno;
    made.folder = folder_fd;
    made.folder_path = folder;
    made.name = name;
    struct stat st {};
    const int found = ::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    if (found != ENOENT) {
        close_pending(made);
        return found == 0 ? EEXIST : found;
    }
    int error = 0;
#ifdef O_TMPFILE
    int fd = allow_unnamed ? ::openat(folder_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
    const int open_error = errno;
    if (fd >= 0 && !can_be_named(fd)) {
        ::close(fd); // decided now, so that a finished conversion is never lost
        fd = -1;
        allow_unnamed = false;
    }
#else
    const int fd = -1, open_error = EOPNOTSUPP;
#endif
    if (fd >= 0)
        made.file = fd;
    else if (!allow_unnamed || open_error == EOPNOTSUPP || open_error == EISDIR ||
             open_error == EINVAL)
        error = create_hidden(made); // a file system without unnamed files
    else
        error = open_error;
    if (error != 0) {
        close_pending(made);
        return error;
    }
    pending = std::move(made);
    g_published = 0;
    return 0;
}

bool same_destination(const PendingFile& pending, const std::string& path) {
    std::string folder, name;
    if (pending.folder == kNoFile || !split_path(path, folder, name) || name != pending.name)
        return false;
    struct stat a {
    }, b{};
    return ::fstat(fd_of(pending.folder), &a) == 0 && ::stat(folder.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int publish_pending_file(PendingFile& pending) {
    InterruptsHeld held;
    // An interrupt that came while the output was being finished wins: nothing is named, and
    // the signal ends the run once it is let through.
    if (interrupt_pending()) {
        abandon_pending_file(pending);
        return EINTR;
    }
    const int folder = fd_of(pending.folder);
    const char* name = pending.name.c_str();
    int error = 0;
    if (pending.temporary_name.empty()) {
        // Linking through /proc needs no privilege; AT_EMPTY_PATH is the way without /proc.
        char proc_path[64];
        std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd_of(pending.file));
        if (::linkat(AT_FDCWD, proc_path, folder, name, AT_SYMLINK_FOLLOW) != 0) {
            error = errno;
#ifdef AT_EMPTY_PATH
            if (error != EEXIST &&
                ::linkat(fd_of(pending.file), "", folder, name, AT_EMPTY_PATH) == 0)
                error = 0;
#endif
        }
    } else {
        error = ::linkat(folder, pending.temporary_name.c_str(), folder, name, 0) == 0 ? 0 : errno;
        ::unlinkat(folder, pending.temporary_name.c_str(), 0);
        forget_hidden();
    }
    if (::close(fd_of(pending.file)) != 0 && error == 0) {
        error = errno;
        ::unlinkat(folder, name, 0);
    }
    if (error == 0)
        g_published = 1;
    pending.file = kNoFile;
    close_pending(pending);
    return error;
}

int create_scratch_file(const std::string& beside, FileHandle& file) {
    std::string folder, name;
    if (!split_path(beside, folder, name))
        return EISDIR;
#ifdef O_TMPFILE
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        file = fd;
        return 0;
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = folder + "/" + hidden_name_for(name);
        InterruptsHeld held;
        const int made = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (made < 0 && errno == EEXIST)
            continue;
        if (made < 0)
            return errno;
        ::unlink(path.c_str());
        file = made;
        return 0;
    }
    return EEXIST;
}

void abandon_pending_file(PendingFile& pending) {
    InterruptsHeld held;
    if (!pending.temporary_name.empty()) {
        ::unlinkat(fd_of(pending.folder), pending.temporary_name.c_str(), 0);
        forget_hidden();
    }
    close_pending(pending);
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

void prepare_process() {
#ifdef __GLIBC__
    // Each thread's heap grows by a call that takes the whole address space's lock; with node
    // trees built on many threads, growing it in steps of 16 MiB instead of what each allocation
    // asks for spares nearly all of those calls. Untouched, the room costs no memory.
    mallopt(M_TOP_PAD, 16 << 20);
#endif
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    for (int signal : kInterrupts) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        // A run started with an interrupt ignored (nohup, a script's background job) keeps it so.
        if (current.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = on_interrupt;
        sigemptyset(&handler.sa_mask);
        for (int other : kInterrupts)
            sigaddset(&handler.sa_mask, other);
        sigaction(signal, &handler, nullptr);
    }
}
