#include "varnel/unicode/unicode.hpp"

#include <climits>

#include "platform/win32.hpp"

namespace varnel::unicode {

generic::generic(const std::string& message) : varnel::exception(message) {
    extend_category("unicode");
}

out_of_memory::out_of_memory(const std::string& message) : generic(message) {
    extend_category("out_of_memory");
}

invalid_codepage::invalid_codepage(const std::string& message) : generic(message) {
    extend_category("invalid_codepage");
}

unmappable_character::unmappable_character(const std::string& message) : generic(message) {
    extend_category("unmappable_character");
}

namespace {

// Counts the system takes as int. A text whose result could not be counted so
// is more than a conversion can give room for.
int checked_count(std::size_t count) {
    if (count > static_cast<std::size_t>(INT_MAX)) {
        throw out_of_memory("");
    }
    return static_cast<int>(count);
}

[[noreturn]] void throw_narrowing_failure(DWORD error) {
    switch (error) {
        case ERROR_INSUFFICIENT_BUFFER:
            throw out_of_memory("");
        case ERROR_INVALID_PARAMETER:
            throw unmappable_character("");
        default:
            throw generic("");
    }
}

[[noreturn]] void throw_widening_failure(DWORD error) {
    switch (error) {
        case ERROR_INSUFFICIENT_BUFFER:
            throw out_of_memory("");
        case ERROR_INVALID_PARAMETER:
            throw invalid_codepage("");
        case ERROR_NO_UNICODE_TRANSLATION:
            throw unmappable_character("");
        default:
            throw generic("");
    }
}

// Whether a conversion asks the system to detect what does not convert. CP_ACP
// is judged by the code page it stands for: where that is UTF-8, set by the
// program's manifest, the system refuses the detection as it does for CP_UTF8.
bool detects_unconvertible(unsigned code_page) {
    return allows_strict_flags(code_page == CP_ACP ? GetACP() : code_page);
}

}  // namespace

std::string to_narrow(const std::wstring& text, unsigned code_page, bool strict) {
    if (text.empty()) {
        return {};
    }
    CPINFO info{};
    if (!GetCPInfo(code_page, &info)) {
        throw invalid_codepage("");
    }
    const int units = checked_count(text.size());
    if (static_cast<std::size_t>(units) > INT_MAX / info.MaxCharSize) {
        throw out_of_memory("");
    }
    std::string buffer(text.size() * info.MaxCharSize, '\0');
    BOOL used_default = FALSE;
    const int length = WideCharToMultiByte(
        code_page, 0, text.data(), units, &buffer[0], static_cast<int>(buffer.size()), nullptr,
        detects_unconvertible(code_page) ? &used_default : nullptr);
    const DWORD error = GetLastError();
    if (used_default && strict) {
        throw unmappable_character("");
    }
    if (length == 0) {
        throw_narrowing_failure(error);
    }
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

std::wstring to_wide(const std::string& text, unsigned code_page) {
    if (text.empty()) {
        return {};
    }
    const int bytes = checked_count(text.size());
    std::wstring buffer(text.size(), L'\0');
    const DWORD flags = detects_unconvertible(code_page) ? MB_ERR_INVALID_CHARS : 0;
    const int length = MultiByteToWideChar(code_page, flags, text.data(), bytes, &buffer[0], bytes);
    if (length == 0) {
        throw_widening_failure(GetLastError());
    }
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

bool allows_strict_flags(unsigned code_page) {
    switch (code_page) {
        case 42:
        case 50221:
        case 50222:
        case 50225:
        case 50227:
        case 50229:
        case 52936:
        case 54936:
        case 65000:
        case 65001:
            return false;
        default:
            return code_page < 57002 || code_page > 57011;
    }
}

}  // namespace varnel::unicode
