#include "machine/file_store.h"

#include <cerrno>
#include <random>
#include <unistd.h>

namespace velkor {

namespace fs = std::filesystem;

namespace {

std::error_code lastError() {
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

/// Writes `bytes`, flushes them to the disk and closes `file`; the first error.
std::error_code writeAndClose(std::FILE* file, std::string_view bytes) {
    std::error_code error;
    const auto check = [&error](bool ok) {
        if (!ok && !error) error = lastError();
    };
    errno = 0;
    check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    check(std::fflush(file) == 0);
    // Devices and pipes cannot be synced (EINVAL); their bytes are gone anyway.
    if (!error && ::fsync(::fileno(file)) != 0 && errno != EINVAL) error = lastError();
    check(std::fclose(file) == 0);
    return error;
}

std::error_code writeDirectly(const fs::path& target, std::string_view bytes) {
    errno = 0;
    std::FILE* file = std::fopen(target.c_str(), "wb");
    if (!file) return lastError();
    return writeAndClose(file, bytes);
}

/// The file a chain of symbolic links at `path` ends in (it need not exist).
fs::path followLinks(fs::path path, std::error_code& error) {
    constexpr int kMaxLinks = 40; // as the system allows in one path
    for (int links = 0;; ++links) {
        std::error_code ignored;
        if (!fs::is_symlink(fs::symlink_status(path, ignored))) return path;
        if (links == kMaxLinks) {
            error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
            return {};
        }
        const fs::path next = fs::read_symlink(path, error);
        if (error) return {};
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

bool isPermissionError(std::error_code error) {
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted;
}

} // namespace

FileReadResult readFileUpTo(const std::string& path, std::size_t maxBytes, std::string& text,
                            FileReadFailure* failure) {
    const auto notRead = [failure](bool opened, std::error_code error) {
        if (failure) *failure = {opened, error};
        return FileReadResult::NotRead;
    };
    std::error_code status;
    if (!fs::is_regular_file(fs::status(path, status))) return notRead(false, status);
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return notRead(false, lastError());
    // Bounded also while reading: the file may grow after it was looked at.
    std::string content;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (n > maxBytes - content.size()) {
            std::fclose(file);
            return FileReadResult::TooLarge;
        }
        content.append(buffer, n);
    }
    if (std::ferror(file) != 0) {
        const std::error_code error = lastError();
        std::fclose(file);
        return notRead(true, error);
    }
    std::fclose(file);
    text = std::move(content);
    return FileReadResult::Read;
}

std::FILE* SaveFileSystem::createBeside(const fs::path& target, fs::path& created,
                                        std::error_code& error) {
    // A random suffix, created exclusively: a file that happens to carry the
    // name is never touched, the next name is tried instead.
    std::random_device random;
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        fs::path name = target;
        name += suffix;
        errno = 0;
        if (std::FILE* file = std::fopen(name.c_str(), "wbx")) {
            created = name;
            return file;
        }
        if (errno != EEXIST) {
            error = lastError();
            return nullptr;
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return nullptr;
}

bool SaveFileSystem::mayWrite(const fs::path& file) {
    return ::access(file.c_str(), W_OK) == 0;
}

std::error_code saveFileContents(const std::string& path, std::string_view bytes,
                                 SaveFileSystem& fileSystem) {
    std::error_code error;
    const fs::path target = followLinks(path, error);
    if (error) return error;
    std::error_code ignored;
    const fs::file_status status = fs::status(target, ignored);
    const bool exists = fs::exists(status);
    if (fs::is_directory(status)) return std::make_error_code(std::errc::is_a_directory);
    if (exists && !fileSystem.mayWrite(target))
        return std::make_error_code(std::errc::permission_denied);
    // A device or a pipe is written, not replaced by a plain file.
    if (exists && !fs::is_regular_file(status)) return writeDirectly(target, bytes);

    fs::path temporary;
    std::FILE* file = fileSystem.createBeside(target, temporary, error);
    if (!file) {
        // The folder is closed to new files but the file itself may be open to
        // writing: without the safety of a new file, writing is still better
        // than no save at all.
        return isPermissionError(error) ? writeDirectly(target, bytes) : error;
    }
    // Some file systems (FAT on a memory stick) have no permissions to copy;
    // that is no reason to refuse the save.
    if (exists) fs::permissions(temporary, status.permissions(), ignored);
    error = writeAndClose(file, bytes);
    if (!error) fs::rename(temporary, target, error);
    if (error) fs::remove(temporary, ignored);
    return error;
}

std::error_code saveFileContents(const std::string& path, std::string_view bytes) {
    SaveFileSystem fileSystem;
    return saveFileContents(path, bytes, fileSystem);
}

} // namespace velkor
