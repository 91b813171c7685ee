#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace velkor {

/// How readFileUpTo ended.
enum class FileReadResult {
    Read,     ///< the whole file is in the text
    NotRead,  ///< missing, unreadable, or not a regular file (a folder, a device, a pipe)
    TooLarge, ///< a regular file longer than the limit
};

/// Why readFileUpTo did not read a file (NotRead).
struct FileReadFailure {
    bool opened = false;   ///< the file was opened and reading it failed
    std::error_code error; ///< the system's reason; none for a file that exists but is not regular
};

/// Reads the whole regular file at `path` (links followed) into `text` when it
/// holds at most `maxBytes` bytes; `text` is left alone otherwise. Devices and
/// pipes are not opened, so an endless source such as /dev/zero is refused
/// before a byte is read. When not read, `failure` (if given) says why.
FileReadResult readFileUpTo(const std::string& path, std::size_t maxBytes, std::string& text,
                            FileReadFailure* failure = nullptr);

/// The steps of a save that depend on the user's rights on the file system.
/// The default asks the operating system; tests derive from it to act as a user
/// who may not write into a folder or a file.
class SaveFileSystem {
  public:
    virtual ~SaveFileSystem() = default;
    /// Creates and opens for writing a new file in the folder of `target`, named
    /// after it with a suffix no other file there has, and sets `created` to its
    /// path. nullptr with `error` set when the file cannot be created.
    virtual std::FILE* createBeside(const std::filesystem::path& target,
                                    std::filesystem::path& created, std::error_code& error);
    /// True when the user may write into the existing file `file`.
    virtual bool mayWrite(const std::filesystem::path& file);
};

/// Makes the file at `path` hold exactly `bytes`, as a plain save would, but so
/// that a failure never leaves a half-written file: the bytes go to a new file
/// beside the target, which replaces the target only once everything was
/// written and synced. A symbolic link is followed and stays a link, its target
/// receives the content. An existing file keeps its permissions; one the user
/// may not write is refused, as it would be by a direct write. When the folder
/// does not let the user create a file, and for devices and pipes, the target
/// is written directly. Returns the first error of any step (no error on
/// success); no temporary file remains either way.
std::error_code saveFileContents(const std::string& path, std::string_view bytes,
                                 SaveFileSystem& fileSystem);
/// saveFileContents on the real file system.
std::error_code saveFileContents(const std::string& path, std::string_view bytes);

} // namespace velkor
