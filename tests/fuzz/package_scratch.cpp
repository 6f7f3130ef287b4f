#include "tests/fuzz/package_scratch.hpp"

#include <algorithm>
#include <random>
#include <vector>

#include "package/extract_package.hpp"
#include "package/value_map.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "varnel/fs/remove_folder.hpp"
#include "varnel/fs/temp_path.hpp"

namespace fuzz {

namespace {

[[noreturn]] void fail_call(const std::string& call, const std::string& path) {
    fail(call + " failed for \"" + path + "\" with error " + std::to_string(GetLastError()));
}

struct entry {
    std::string name;
    DWORD attributes;
};

// The entries of a folder (given with its trailing backslash), without "."
// and "..", in the order the system lists them.
std::vector<entry> entries_of(const std::string& folder) {
    std::vector<entry> entries;
    WIN32_FIND_DATAA data{};
    const platform::find_handle search(FindFirstFileA((folder + "*").c_str(), &data));
    if (!search.is_valid()) {
        fail_call("FindFirstFileA", folder);
    }
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..") {
            entries.push_back(entry{name, data.dwFileAttributes});
        }
    } while (FindNextFileA(search.get(), &data));
    return entries;
}

bool is_plain_file(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// A folder outside the work folder holds nothing but what the scratch folder
// was made with.
void expect_only(const std::string& folder, const std::vector<std::string>& names) {
    for (const entry& found : entries_of(folder)) {
        if (std::find(names.begin(), names.end(), found.name) == names.end()) {
            fail("written outside the work folder: " + folder + found.name);
        }
    }
}

std::string file_content(const std::string& path) {
    const platform::kernel_handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                   nullptr));
    if (!file.is_valid()) {
        fail_call("CreateFileA", path);
    }
    std::string content;
    char buffer[4096];
    DWORD count = 0;
    do {
        if (!ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) {
            fail_call("ReadFile", path);
        }
        content.append(buffer, count);
    } while (count > 0);
    return content;
}

void write_whole_file(const std::string& path, const std::string& content) {
    const platform::kernel_handle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file.is_valid() ||
        !WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                   nullptr) ||
        written != content.size()) {
        fail_call("writing", path);
    }
}

void create_folder(const std::string& path) {
    if (!CreateDirectoryA(path.c_str(), nullptr)) {
        fail_call("CreateDirectoryA", path);
    }
}

}  // namespace

package_scratch::package_scratch() {
    const std::string temp = varnel::fs::temp_path();
    if (temp.empty()) {
        fail_call("GetTempPathA", "");
    }
    std::random_device random;
    folder_ = temp + "stubra-fuzz-" + std::to_string(random()) + "\\";
    outer_ = folder_ + "outer\\";
    work_ = outer_ + "work\\";
    package_ = folder_ + "packed.exe";
    create_folder(folder_);
    create_folder(outer_);
    create_folder(work_);
}

// Not examined: a folder left behind in the temporary folder harms no later
// run, each of which makes its own.
package_scratch::~package_scratch() {
    varnel::fs::remove_folder(folder_);
}

bool package_scratch::extract(const std::string& input) const {
    write_whole_file(package_, input);
    stubra::value_map values;
    const bool accepted = stubra::extract_package(package_, work_, values);
    expect_only(folder_, {"outer", "packed.exe"});
    expect_only(outer_, {"work"});
    if (file_content(package_) != input) {
        fail("the packed file changed during its extraction: " + package_);
    }
    empty_work_folder();
    return accepted;
}

// The extraction creates files only, never folders or links.
void package_scratch::empty_work_folder() const {
    for (const entry& found : entries_of(work_)) {
        const std::string path = work_ + found.name;
        if (!is_plain_file(found.attributes)) {
            fail("the extraction made something other than a file: " + path);
        }
        if (!DeleteFileA(path.c_str())) {
            fail_call("DeleteFileA", path);
        }
    }
}

}  // namespace fuzz
