// The only code that knows the operating system: opening files, positioned reads and writes,
// the output written unnamed and named once complete, and what interrupts do to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using FileHandle = intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Opens an existing regular file for reading; false for anything else (missing, unreadable,
// a directory, a socket, a device).
bool open_regular_file(const std::string& path, FileHandle& file, int64_t& size);
void close_file(FileHandle file);

// Reads up to n bytes at offset, leaving the file's position alone. Returns the count read,
// which may be short of n (0 at the end of the file), or -1 with the error's number in error;
// callers read again for the rest.
int64_t read_file_at(FileHandle file, int64_t offset, void* buffer, std::size_t n, int& error);
// Writes all n bytes at the file's position and moves it past them, going on after short
// writes until everything is written or a real error comes: 0 or an errno value.
int append_to_file(FileHandle file, const void* data, std::size_t n);
// Writes all n bytes at offset, likewise, leaving the file's position where it was.
int write_file_at(FileHandle file, int64_t offset, const void* data, std::size_t n);
// Asks the file system to set aside room for bytes [offset, offset + n) of the file without
// changing its size, so that writing them need not find room page by page; where it cannot,
// nothing happens.
void reserve_file_room(FileHandle file, int64_t offset, int64_t n);
// Gives back room set aside past the file's first size bytes, the file's size being size.
void give_back_room_past(FileHandle file, int64_t size);

// An output being written where nobody can see it, in the folder of its final path. It owns
// its handles: one that is dropped before it is published is abandoned.
struct PendingFile {
    FileHandle file = kNoFile;
    FileHandle folder = kNoFile;
    std::string folder_path;    // that folder, as the output's path names it
    std::string name;           // the final name in that folder
    std::string temporary_name; // the hidden name it has meanwhile; empty when it has none

    PendingFile() = default;
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();
    // Forgets the handles, once they are closed.
    void release();
};

// The hidden name, beside the output's own, under which it is written where a file cannot be
// unnamed: ".NAME.mapquill-" and six random letters, so that a user recognises it.
std::string hidden_name_for(const std::string& name);

// 0, or an errno value: EEXIST when anything (even a dangling symlink) is at the path, the
// reason when the path's folder cannot take a new file. With allow_unnamed false the file
// always gets a hidden temporary name, as on file systems without unnamed files.
int create_pending_file(PendingFile& pending, const std::string& path, bool allow_unnamed = true);
// Whether path names the place where pending will be published, however it is spelled.
bool same_destination(const PendingFile& pending, const std::string& path);
// Gives the file its final name, never replacing anything there: 0, EEXIST when something
// appeared at the path meanwhile, EINTR when an interrupt came first (nothing is named, and the
// interrupt then ends the process), or another errno value. Closes the file either way. Once
// the file has its name, interrupts no longer end the process: the run ends as it would.
int publish_pending_file(PendingFile& pending);
// Closes the file and removes whatever of it has a name.
void abandon_pending_file(PendingFile& pending);

// A scratch file for the run's own use, in the folder of path (where the output goes, so that
// it takes room on the same disk), read and written at positions and gone once closed, however
// the process ends: unnamed where the system allows, else removed as soon as it is made (Linux)
// or marked for deletion (Windows). 0 or an errno value.
int create_scratch_file(const std::string& beside, FileHandle& file);

// The arguments after the program name, in UTF-8 whatever the system's own encoding.
std::vector<std::string> program_arguments(int argc, char** argv);

// Process set-up for the command-line tool: a closed console or a file-size limit shows up
// as a failed write, and an interrupt removes the pending output before the process ends.
void prepare_process();
