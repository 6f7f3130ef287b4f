#include "platform/posix/failure_switch.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/errors.hpp"
#include "platform/posix/switches.hpp"

namespace win32_posix {

namespace {

struct switch_entry {
    std::string call;
    std::optional<std::string> name;
    DWORD error = ERROR_ACCESS_DENIED;
    std::optional<unsigned long> count;
};

[[noreturn]] void unreadable(const std::string& entry) {
    std::fprintf(stderr, "%s: cannot read the entry \"%s\"\n", switches::failing_calls,
                 entry.c_str());
    std::abort();
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t end = text.find(separator); end != std::string::npos;
         end = text.find(separator, start)) {
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

unsigned long number(const std::string& digits, const std::string& entry) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        unreadable(entry);
    }
    return std::strtoul(digits.c_str(), nullptr, 10);
}

switch_entry parse_entry(const std::string& entry) {
    const std::vector<std::string> fields = split(entry, ':');
    if (fields.size() > 3) {
        unreadable(entry);
    }
    switch_entry parsed;
    const std::size_t at = fields[0].find('@');
    parsed.call = fields[0].substr(0, at);
    if (at != std::string::npos) {
        parsed.name = fields[0].substr(at + 1);
    }
    if (parsed.call.empty() || (parsed.name && parsed.name->empty())) {
        unreadable(entry);
    }
    if (fields.size() > 1) {
        parsed.error = static_cast<DWORD>(number(fields[1], entry));
    }
    if (fields.size() > 2) {
        parsed.count = number(fields[2], entry);
    }
    return parsed;
}

// Trailing separators left out; the whole path when it has no separator.
std::string last_component(std::string path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
        path.pop_back();
    }
    return path.substr(path.find_last_of("\\/") + 1);
}

// The failures counted for each entry of the value they belong to, by the
// entry's position in it.
class failure_counts {
  public:
    std::optional<DWORD> next_failure(const char* call, const char* path) {
        const char* configured = std::getenv(switches::failing_calls);
        const std::string value = configured == nullptr ? std::string() : configured;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (value != value_) {
            value_ = value;
            used_.clear();
        }
        if (value.empty()) {
            return std::nullopt;
        }
        const std::vector<std::string> entries = split(value, ',');
        for (std::size_t index = 0; index < entries.size(); ++index) {
            const switch_entry entry = parse_entry(entries[index]);
            if (entry.call != call ||
                (entry.name && (path == nullptr || *entry.name != last_component(path)))) {
                continue;
            }
            unsigned long& used = used_[index];
            if (!entry.count || used < *entry.count) {
                ++used;
                return entry.error;
            }
        }
        return std::nullopt;
    }

    void restart() {
        const std::lock_guard<std::mutex> lock(mutex_);
        used_.clear();
    }

  private:
    std::mutex mutex_;
    std::string value_;
    std::map<std::size_t, unsigned long> used_;
};

failure_counts& counts() {
    static failure_counts process_counts;
    return process_counts;
}

}  // namespace

std::optional<DWORD> injected_failure(const char* call) {
    return counts().next_failure(call, nullptr);
}

std::optional<DWORD> injected_failure(const char* call, const char* path) {
    return counts().next_failure(call, path);
}

void restart_failure_counts() {
    counts().restart();
}

}  // namespace win32_posix
