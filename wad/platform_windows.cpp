#include "wad/platform.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <vector>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

namespace {

// Whether an interrupt came and whether the output has its name, for the console handler;
// the lock keeps the handler waiting while the file is named or removed, and the console's
// output code page to give back at the end. A handler can reach nothing else, so this is the
// program's only global state.
SRWLOCK g_lock = SRWLOCK_INIT;
volatile LONG g_interrupted = 0;
volatile LONG g_published = 0;
UINT g_console_code_page = 0;

struct Held {
    Held() { AcquireSRWLockExclusive(&g_lock); }
    ~Held() { ReleaseSRWLockExclusive(&g_lock); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

void restore_console() {
    if (g_console_code_page != 0)
        SetConsoleOutputCP(g_console_code_page);
}

BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT &&
        event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT)
        return FALSE;
    InterlockedExchange(&g_interrupted, 1);
    Held held; // naming, if it is under way, ends first
    // Once the output has its name the run ends as a successful one.
    if (g_published)
        return TRUE;
    restore_console();
    // The process ends as it would have; the file, marked for deletion, goes with its handle.
    return FALSE;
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

// Marks an open file for deletion when its last handle closes, or takes the mark back.
bool mark_for_deletion(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// Gives an open file a new name, failing when anything is there.
bool rename_to(HANDLE file, const std::wstring& path) {
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 4)
        return false;
    std::vector<char> bytes(sizeof(FILE_RENAME_INFO) + length * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(bytes.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = length * sizeof(wchar_t);
    std::memcpy(rename->FileName, full, length * sizeof(wchar_t));
    return SetFileInformationByHandle(file, FileRenameInfo, rename, DWORD(bytes.size())) != 0;
}

void close_pending(PendingFile& pending) {
    if (pending.file != kNoFile)
        CloseHandle(handle_of(pending.file));
    if (pending.folder != kNoFile)
        CloseHandle(handle_of(pending.folder));
    pending.release();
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

namespace {

int write_at_moving(FileHandle file, int64_t offset, const void* data, std::size_t n) {
    const char* from = static_cast<const char*>(data);
    while (n > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD wanted = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
        DWORD put = 0;
        if (!WriteFile(handle_of(file), from, wanted, &put, &at))
            return errno_of(GetLastError());
        if (put == 0)
            return EIO;
        from += put;
        offset += put;
        n -= put;
    }
    return 0;
}

} // namespace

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
    // A positioned WriteFile moves the file's position; the appends after it expect it where
    // it was, as on Linux.
    LARGE_INTEGER zero{}, position{};
    if (!SetFilePointerEx(handle_of(file), zero, &position, FILE_CURRENT))
        return errno_of(GetLastError());
    const int error = write_at_moving(file, offset, data, n);
    if (!SetFilePointerEx(handle_of(file), position, nullptr, FILE_BEGIN) && error == 0)
        return errno_of(GetLastError());
    return error;
}

// Windows finds room for a file's writes well enough as they come.
void reserve_file_room(FileHandle, int64_t, int64_t) {}
void give_back_room_past(FileHandle, int64_t) {}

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
    // Windows has no unnamed files: the output is written under a hidden name beside its path,
    // marked for deletion through its handle, so that however the process ends before it is
    // named (even from the Task Manager) nothing is left. The handle stays open to the end, so
    // that nothing another program does to the file meanwhile can keep it from being named.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = hidden_name_for(name);
        HANDLE handle = CreateFileW(in_folder(made, hidden).c_str(), GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
            continue;
        if (handle == INVALID_HANDLE_VALUE) {
            const int error = errno_of(GetLastError());
            close_pending(made);
            return error;
        }
        made.file = file_of(handle);
        made.temporary_name = hidden;
        if (!mark_for_deletion(handle, true)) {
            const int error = errno_of(GetLastError());
            CloseHandle(handle);
            made.file = kNoFile;
            DeleteFileW(in_folder(made, hidden).c_str());
            close_pending(made);
            return error;
        }
        pending = std::move(made);
        InterlockedExchange(&g_published, 0);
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
    // An interrupt that came while the output was being finished wins: nothing is named.
    if (g_interrupted) {
        close_pending(pending); // the mark deletes the file
        return EINTR;
    }
    HANDLE file = handle_of(pending.file);
    int error = 0;
    // Renamed through its own handle, never replacing what is at the path, then unhidden.
    if (!mark_for_deletion(file, false) || !rename_to(file, in_folder(pending, pending.name)))
        error = errno_of(GetLastError());
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (error == 0 && !SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic))
        error = errno_of(GetLastError());
    if (error != 0)
        mark_for_deletion(file, true);
    if (!CloseHandle(file) && error == 0) {
        error = errno_of(GetLastError());
        DeleteFileW(in_folder(pending, pending.name).c_str());
    }
    pending.file = kNoFile;
    if (error == 0)
        InterlockedExchange(&g_published, 1);
    close_pending(pending);
    return error;
}

int create_scratch_file(const std::string& beside, FileHandle& file) {
    std::string folder, name;
    if (!split_path(beside, folder, name))
        return EISDIR;
    PendingFile place;
    place.folder_path = folder;
    for (int attempt = 0; attempt < 100; ++attempt) {
        HANDLE handle =
            CreateFileW(in_folder(place, hidden_name_for(name)).c_str(),
                        GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
            continue;
        if (handle == INVALID_HANDLE_VALUE)
            return errno_of(GetLastError());
        if (!mark_for_deletion(handle, true)) {
            const int error = errno_of(GetLastError());
            CloseHandle(handle);
            return error;
        }
        file = file_of(handle);
        return 0;
    }
    return EEXIST;
}

void abandon_pending_file(PendingFile& pending) {
    Held held;
    close_pending(pending); // the mark deletes the file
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
    g_console_code_page = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(restore_console);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}
