#include "varnel/fs/remove_folder.hpp"

#include <cctype>
#include <vector>

#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"
#include "varnel/fs/held_entry.hpp"

namespace varnel::fs {

namespace {

using entry_hook = std::function<void(const std::string& entry)>;

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

std::string without_trailing_separators(std::string path) {
    while (!path.empty() && is_separator(path.back())) {
        path.pop_back();
    }
    return path;
}

// The pieces between separators, empty ones left out.
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : path) {
        if (!is_separator(c)) {
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) {
        pieces.push_back(piece);
    }
    return pieces;
}

bool begins_with_two_separators(const std::string& path) {
    return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

// "\\?\" or "\\.\".
bool has_device_prefix(const std::string& path) {
    return path.size() >= 4 && begins_with_two_separators(path) &&
           (path[2] == '?' || path[2] == '.') && is_separator(path[3]);
}

bool is_drive(const std::string& component) {
    return component.size() == 2 && std::isalpha(static_cast<unsigned char>(component[0])) &&
           component[1] == ':';
}

bool is_unc_marker(const std::string& component) {
    return component.size() == 3 && std::toupper(static_cast<unsigned char>(component[0])) == 'U' &&
           std::toupper(static_cast<unsigned char>(component[1])) == 'N' &&
           std::toupper(static_cast<unsigned char>(component[2])) == 'C';
}

// A drive ("C:", "C:\"), the root of the current drive ("\"), a server or a
// share ("\\server\share\"), each also behind a device prefix.
bool names_a_root(const std::string& path) {
    if (has_device_prefix(path)) {
        const std::vector<std::string> pieces = components(path.substr(4));
        const bool unc = !pieces.empty() && is_unc_marker(pieces[0]);
        return pieces.size() <= (unc ? 3u : 1u);
    }
    const std::vector<std::string> pieces = components(path);
    if (begins_with_two_separators(path)) {
        return pieces.size() <= 2;
    }
    return pieces.empty() || (pieces.size() == 1 && is_drive(pieces[0]));
}

bool has_dot_component(const std::string& path) {
    const std::string rest = has_device_prefix(path) ? path.substr(4) : path;
    for (const std::string& piece : components(rest)) {
        if (piece == "." || piece == "..") {
            return true;
        }
    }
    return false;
}

bool is_refused(const std::string& path) {
    return path.empty() || names_a_root(path) || has_dot_component(path);
}

struct listed_entry {
    std::string name;
    DWORD attributes;
};

bool is_folder(const listed_entry& entry) {
    return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_link(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The entries the folder holds now; none when it cannot be listed.
std::vector<listed_entry> list(const std::string& folder) {
    std::vector<listed_entry> entries;
    WIN32_FIND_DATAA data{};
    const platform::find_handle search(FindFirstFileA((folder + "\\*").c_str(), &data));
    if (!search.is_valid()) {
        return entries;
    }
    do {
        entries.push_back({data.cFileName, data.dwFileAttributes});
    } while (FindNextFileA(search.get(), &data));
    return entries;
}

// Whether a search names the entry at the path a link; a path that cannot be
// examined is not taken for one.
bool listed_as_link(const std::string& path) {
    WIN32_FIND_DATAA data{};
    const platform::find_handle search(FindFirstFileA(path.c_str(), &data));
    return search.is_valid() && is_link(data.dwFileAttributes);
}

// What the walk takes along: the hook before each entry and the waits for
// passing locks it has left.
struct walk_context {
    const entry_hook& before_entry;
    wait_budget& waits;
};

bool delete_file(const std::string& path, wait_budget& waits) {
    return retry_while_locked([&] { return DeleteFileA(path.c_str()) != FALSE; }, waits);
}

bool remove_directory(const std::string& path, wait_budget& waits) {
    return retry_while_locked([&] { return RemoveDirectoryA(path.c_str()) != FALSE; }, waits);
}

// Removes a link as the link, whether it stands for a folder or a file;
// neither call follows it.
bool remove_link(const std::string& path, wait_budget& waits) {
    return remove_directory(path, waits) || delete_file(path, waits);
}

bool remove_tree(const std::string& folder, bool seen_as_link, const walk_context& walk);

// Failures inside the folder are not reported one by one: what stays behind
// shows in the result for the top folder. The caller holds the folder, so its
// path goes on naming it: there is no check per entry.
void remove_entries(const std::string& folder, const walk_context& walk) {
    for (const listed_entry& entry : list(folder)) {
        // Folders whose names begin with a full stop stay, "." and ".." among
        // them.
        if (is_folder(entry) && entry.name[0] == '.') {
            continue;
        }
        const std::string path = folder + "\\" + entry.name;
        walk.before_entry(path);
        if (is_folder(entry)) {
            remove_tree(path, is_link(entry.attributes), walk);
        } else {
            delete_file(path, walk.waits);
        }
    }
}

// The listing's word that an entry is a link is enough to keep out of it; its
// word that it is a folder is checked on the handle before the walk enters.
// The handle shares no delete, so it is closed before the entry is removed:
// neither a folder nor a link goes while it is held.
bool remove_tree(const std::string& folder, bool seen_as_link, const walk_context& walk) {
    if (seen_as_link) {
        return remove_link(folder, walk.waits);
    }
    held_entry held(folder);
    if (held.is_link()) {
        held.close();
        return remove_link(folder, walk.waits);
    }
    if (!held.is_plain_folder()) {
        return false;
    }
    remove_entries(folder, walk);
    // Should a link take the folder's place once it is let go, the call
    // removes the link.
    held.close();
    return remove_directory(folder, walk.waits);
}

bool remove_walked(const std::string& path, const walk_context& walk) {
    if (is_refused(path)) {
        return false;
    }
    const std::string folder = without_trailing_separators(path);
    return remove_tree(folder, listed_as_link(folder), walk);
}

void no_hook(const std::string& /*entry*/) {}

}  // namespace

bool remove_folder(const std::string& path) {
    return remove_folder(path, no_hook);
}

bool remove_folder(const std::string& path, wait_budget& waits) {
    return remove_walked(path, {no_hook, waits});
}

bool remove_folder(const std::string& path, const entry_hook& before_entry) {
    wait_budget waits(lock_wait_limit);
    return remove_walked(path, {before_entry, waits});
}

}  // namespace varnel::fs
