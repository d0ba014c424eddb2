#include "module/settings/settings_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>

namespace lorvana {
namespace {

std::string path_if_short(std::string path) {
    return path.size() > kSettingsPathMax ? std::string() : path;
}

// The settings a speech job sees: one cache for the process, since the
// user path is fixed at the first utterance and the file is watched from
// then on.
SettingsCache& process_cache() {
    static SettingsCache cache(settings_user_path(), kSystemSettingsPath);
    return cache;
}

}  // namespace

FileIdentity file_identity(const char* path) {
    FileIdentity id{};
    struct stat info {};
    if (path == nullptr || path[0] == '\0' || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
        return id;
    }
    id.valid = 1;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    id.size = info.st_size;
    id.mtime_seconds = info.st_mtim.tv_sec;
    id.mtime_nanoseconds = info.st_mtim.tv_nsec;
    return id;
}

std::string settings_user_path_for(const char* xdg_config_home, const char* home) {
    if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
        return path_if_short(std::string(xdg_config_home) + "/lorvana/ajustes.ini");
    }
    if (home != nullptr && home[0] != '\0') {
        return path_if_short(std::string(home) + "/.config/lorvana/ajustes.ini");
    }
    return std::string();
}

const std::string& settings_user_path() {
    static const std::string path =
        settings_user_path_for(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    return path;
}

SettingsCache::SettingsCache(std::string user_path, std::string system_path)
    : user_path_(std::move(user_path)), system_path_(std::move(system_path)) {
    // Room for either path now, so that a load never allocates.
    path_in_use_.reserve(std::max(user_path_.size(), system_path_.size()));
}

const SettingsRecord& SettingsCache::load() {
    const std::string* candidate = nullptr;
    FileIdentity identity{};
    if (!user_path_.empty()) {
        identity = file_identity(user_path_.c_str());
        if (identity.valid) candidate = &user_path_;
    }
    if (candidate == nullptr) {
        identity = file_identity(system_path_.c_str());
        if (identity.valid) candidate = &system_path_;
    }
    const std::string_view path = candidate != nullptr ? std::string_view(*candidate) : std::string_view();

    if (loaded_ && path_in_use_ == path && identity_ == identity) return record_;

    // A file that exists but cannot be opened gives the defaults and stays
    // in use until its identity changes.
    if (candidate != nullptr) {
        settings_parse(candidate->c_str(), record_);
    } else {
        settings_defaults(record_);
    }
    path_in_use_.assign(path);
    identity_ = identity;
    loaded_ = true;
    return record_;
}

bool settings_load(SettingsRecord& out) noexcept {
    // Only making the cache allocates (the user path and the two paths it
    // keeps); when that fails the job still gets the defaults and is told.
    try {
        out = process_cache().load();
        return true;
    } catch (const std::bad_alloc&) {
        settings_defaults(out);
        return false;
    }
}

const std::string& settings_path() noexcept {
    static const std::string none;
    try {
        return process_cache().path_in_use();
    } catch (const std::bad_alloc&) {
        return none;
    }
}

}  // namespace lorvana
