// Where "ajustes.ini" is, and the cache that parses it again only when the
// file in use changes.
//
// Location: the user path is "lorvana/ajustes.ini" under XDG_CONFIG_HOME
// when that is set and absolute, else ".config/lorvana/ajustes.ini" under a
// non-empty HOME, else none. When the user path does not name a regular
// file, "/etc/lorvana/ajustes.ini" is tried; when neither does, the
// defaults hold and no path is in use.
//
// Threads: the speech job's thread (the main thread). The process-wide
// cache of settings_load and settings_path takes no lock.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

#include "module/settings/settings_record.h"

namespace lorvana {

inline constexpr const char* kSystemSettingsPath = "/etc/lorvana/ajustes.ini";
// Longest user path, in characters.
inline constexpr std::size_t kSettingsPathMax = 4095;

// Who a file is; two identities are equal when every field is. Valid only
// for an existing regular file; an invalid identity has every field 0.
struct FileIdentity {
    int valid;
    dev_t device;
    ino_t inode;
    off_t size;
    std::time_t mtime_seconds;
    long mtime_nanoseconds;

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity file_identity(const char* path);

// The user path for these values of XDG_CONFIG_HOME and HOME (null when
// unset); empty when there is none or it would be longer than
// kSettingsPathMax.
std::string settings_user_path_for(const char* xdg_config_home, const char* home);

// settings_user_path_for of the process's environment, computed at the
// first call and kept for the life of the process.
const std::string& settings_user_path();

// The settings of the first of a user path and a system path that names a
// regular file, parsed again only when that choice or the file's identity
// changes.
class SettingsCache {
public:
    SettingsCache(std::string user_path, std::string system_path);

    // The settings in force; re-reads the file when needed. Allocates
    // nothing: the room for the path in use is taken at construction.
    const SettingsRecord& load();
    // The file the record came from, or empty for the defaults.
    const std::string& path_in_use() const { return path_in_use_; }

private:
    std::string user_path_;    // empty: none
    std::string system_path_;
    std::string path_in_use_;  // empty: no file
    FileIdentity identity_{};  // of path_in_use_
    SettingsRecord record_{};
    bool loaded_ = false;
};

// The settings in force, from the process's one cache over the user path
// and kSystemSettingsPath: true. False with the defaults in `out` when no
// memory was left to make the cache; nothing is thrown.
bool settings_load(SettingsRecord& out) noexcept;

// The path in use of that cache, or the empty string when no file was
// found or the cache could not be made.
const std::string& settings_path() noexcept;

}  // namespace lorvana
