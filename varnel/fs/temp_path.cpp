#include "varnel/fs/temp_path.hpp"

#include "platform/win32.hpp"
#include "varnel/fs/ansi_path.hpp"

namespace varnel::fs {

namespace {

// What GetTempPathA or GetTempPathW gives; empty on failure, or when the
// path does not fit in MAX_PATH characters.
template <typename Char>
std::basic_string<Char> system_temp_path(DWORD(WINAPI* get_temp_path)(DWORD, Char*)) {
    Char buffer[MAX_PATH];
    const DWORD length = get_temp_path(MAX_PATH, buffer);
    // 0 is failure; a length beyond the buffer is the size the path would need,
    // and the buffer was left unfilled.
    if (length == 0 || length > MAX_PATH) {
        return {};
    }
    return std::basic_string<Char>(buffer, length);
}

}  // namespace

std::string temp_path() {
    const std::string ansi_text = system_temp_path(GetTempPathA);
    if (ansi_text.empty()) {
        return ansi_text;
    }
    const std::string path = ansi_path(ansi_text, system_temp_path(GetTempPathW));
    // A short form longer than the limit is no form this function can give.
    return path.size() < MAX_PATH ? path : ansi_text;
}

}  // namespace varnel::fs
