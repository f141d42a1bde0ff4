#include "wad/platform.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

namespace {

// The one temporary file that exists, for the console handler to remove; a handler can reach
// nothing else, so this is the program's only global state. The lock keeps the handler out
// while the file is named or removed.
SRWLOCK g_lock = SRWLOCK_INIT;
std::wstring g_temporary_path;

struct Held {
    Held() { AcquireSRWLockExclusive(&g_lock); }
    ~Held() { ReleaseSRWLockExclusive(&g_lock); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

BOOL WINAPI on_console_event(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
        event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        Held held;
        // Opened for sharing deletion, so it goes as soon as the process lets go of it.
        if (!g_temporary_path.empty())
            DeleteFileW(g_temporary_path.c_str());
    }
    return FALSE; // and the process ends as it would have
}

HANDLE handle_of(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

FileHandle file_of(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(handle);
}

std::wstring wide(const std::string& text) {
    if (text.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), n);
    return result;
}

std::string narrow(const wchar_t* text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(std::size_t(n > 0 ? n - 1 : 0), '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), n, nullptr, nullptr);
    return result;
}

// The errno value that the messages of the POSIX build use for the same failure.
int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_BUFFER_OVERFLOW:
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// Splits a path into its folder and final name; "a.wad" lies in ".".
bool split_path(const std::string& path, std::string& folder, std::string& name) {
    if (path.empty() || is_separator(path.back()) || path.back() == ':')
        return false;
    std::size_t cut = path.find_last_of("/\\:");
    if (cut == std::string::npos) {
        folder.assign(1, '.');
    } else {
        folder = path.substr(0, cut + 1);
        if (path[cut] != ':' && folder.size() > 1 && folder[folder.size() - 2] != ':')
            folder.pop_back(); // "C:\" and "/" keep their separator
    }
    name = cut == std::string::npos ? path : path.substr(cut + 1);
    return true;
}

HANDLE open_folder(const std::string& folder) {
    return CreateFileW(wide(folder).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::wstring in_folder(const PendingFile& pending, const std::string& name) {
    std::string path = pending.folder_path;
    if (!is_separator(path.back()) && path.back() != ':')
        path += '\\';
    return wide(path + name);
}

void close_pending(PendingFile& pending) {
    if (pending.file != kNoFile)
        CloseHandle(handle_of(pending.file));
    if (pending.folder != kNoFile)
        CloseHandle(handle_of(pending.folder));
    pending = PendingFile{};
}

} // namespace

bool open_regular_file(const std::string& path, FileHandle& file, int64_t& size) {
    // A folder cannot be opened this way, and devices and pipes are refused below.
    HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER length{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length)) {
        CloseHandle(handle);
        return false;
    }
    file = file_of(handle);
    size = length.QuadPart;
    return true;
}

void close_file(FileHandle file) {
    if (file != kNoFile)
        CloseHandle(handle_of(file));
}

int64_t read_file_at(FileHandle file, int64_t offset, void* buffer, std::size_t n, int& error) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD wanted = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    if (ReadFile(handle_of(file), buffer, wanted, &got, &at))
        return got;
    if (GetLastError() == ERROR_HANDLE_EOF)
        return 0;
    error = errno_of(GetLastError());
    return -1;
}

int append_to_file(FileHandle file, const void* data, std::size_t n) {
    const char* from = static_cast<const char*>(data);
    while (n > 0) {
        const DWORD wanted = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
        DWORD put = 0;
        if (!WriteFile(handle_of(file), from, wanted, &put, nullptr))
            return errno_of(GetLastError());
        if (put == 0)
            return EIO;
        from += put;
        n -= put;
    }
    return 0;
}

int write_file_at(FileHandle file, int64_t offset, const void* data, std::size_t n) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD put = 0;
    if (!WriteFile(handle_of(file), data, static_cast<DWORD>(n), &put, &at))
        return errno_of(GetLastError());
    return put == n ? 0 : EIO;
}

int create_pending_file(PendingFile& pending, const std::string& path, bool) {
    std::string folder, name;
    if (!split_path(path, folder, name))
        return path.empty()                                                        ? ENOENT
               : GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES ? EEXIST
                                                                                   : EISDIR;
    PendingFile made;
    HANDLE folder_handle = open_folder(folder);
    if (folder_handle == INVALID_HANDLE_VALUE)
        return errno_of(GetLastError());
    made.folder = file_of(folder_handle);
    made.folder_path = folder;
    made.name = name;
    // Anything at the path, a dangling link included, is refused.
    if (GetFileAttributesW(in_folder(made, name).c_str()) != INVALID_FILE_ATTRIBUTES) {
        close_pending(made);
        return EEXIST;
    }
    if (DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
        close_pending(made);
        return errno_of(error);
    }
    // Windows has no unnamed files: the output is written under a hidden name beside its path.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = hidden_name_for(name);
        const std::wstring hidden_path = in_folder(made, hidden);
        Held held;
        HANDLE handle = CreateFileW(hidden_path.c_str(), GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
            continue;
        if (handle == INVALID_HANDLE_VALUE) {
            const int error = errno_of(GetLastError());
            close_pending(made);
            return error;
        }
        made.file = file_of(handle);
        made.temporary_name = hidden;
        g_temporary_path = hidden_path;
        pending = std::move(made);
        return 0;
    }
    close_pending(made);
    return EEXIST;
}

bool same_destination(const PendingFile& pending, const std::string& path) {
    std::string folder, name;
    if (pending.folder == kNoFile || !split_path(path, folder, name) ||
        CompareStringOrdinal(wide(name).c_str(), -1, wide(pending.name).c_str(), -1, TRUE) !=
            CSTR_EQUAL)
        return false;
    HANDLE other = open_folder(folder);
    if (other == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    const bool same = GetFileInformationByHandle(handle_of(pending.folder), &a) &&
                      GetFileInformationByHandle(other, &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                      a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(other);
    return same;
}

int publish_pending_file(PendingFile& pending) {
    Held held;
    const std::wstring temporary = in_folder(pending, pending.temporary_name);
    int error = 0;
    if (!CloseHandle(handle_of(pending.file)))
        error = errno_of(GetLastError());
    pending.file = kNoFile;
    // Without MOVEFILE_REPLACE_EXISTING the move never replaces what is at the path.
    if (error == 0 && !MoveFileExW(temporary.c_str(), in_folder(pending, pending.name).c_str(),
                                   MOVEFILE_WRITE_THROUGH))
        error = errno_of(GetLastError());
    if (error != 0)
        DeleteFileW(temporary.c_str());
    g_temporary_path.clear();
    close_pending(pending);
    return error;
}

void abandon_pending_file(PendingFile& pending) {
    Held held;
    if (pending.file != kNoFile) {
        CloseHandle(handle_of(pending.file));
        pending.file = kNoFile;
    }
    if (!pending.temporary_name.empty())
        DeleteFileW(in_folder(pending, pending.temporary_name).c_str());
    g_temporary_path.clear();
    close_pending(pending);
}

std::vector<std::string> program_arguments(int, char**) {
    // The narrow arguments are in the system's code page; the wide ones hold every name.
    int count = 0;
    wchar_t** wide_args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide_args && i < count; ++i)
        args.push_back(narrow(wide_args[i]));
    LocalFree(wide_args);
    return args;
}

void prepare_process() {
    // The same bytes as on every other system: no line-end translation, UTF-8 names.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}
