#include "varnel/fs/ansi_path.hpp"

#include <optional>

#include "platform/win32.hpp"
#include "varnel/unicode/unicode.hpp"

namespace varnel::fs {

namespace {

// The path in the ANSI code page, or nothing when the code page does not
// spell it. Decided by the texts, not by the code page's strict flags, so
// that it holds for every code page.
std::optional<std::string> spelled(const std::wstring& path) {
    try {
        std::string narrow = unicode::to_narrow(path, CP_ACP, false);
        if (unicode::to_wide(narrow, CP_ACP) == path) {
            return narrow;
        }
    } catch (const unicode::generic&) {
        // A text the conversions refuse is one the code page does not spell.
    }
    return std::nullopt;
}

// The path's short form; empty when the system gives none.
std::wstring short_form(const std::wstring& path) {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetShortPathNameW(path.c_str(), &buffer[0], static_cast<DWORD>(buffer.size()));
        // On success the length without the terminator, 0 on failure; else
        // the size it needs.
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length);
    }
}

}  // namespace

std::string ansi_path(const std::string& ansi_text, const std::wstring& wide_path) {
    if (wide_path.empty() || spelled(wide_path)) {
        return ansi_text;
    }
    const std::wstring short_path = short_form(wide_path);
    if (short_path.empty()) {
        return ansi_text;
    }
    return spelled(short_path).value_or(ansi_text);
}

}  // namespace varnel::fs
