// The process environment, which holds UTF-8 text here: variables set and
// removed, read, and references to them expanded.
//
// "%NAME%" becomes the value of the variable NAME. A reference to a name that
// no variable has stays as it is written, closing "%" included, and so does
// a "%" without a closing one. Names are found as
// Windows finds them, ASCII letters in either case matching, an exact match
// first. Values are read as UTF-8; a byte that does not belong to valid
// UTF-8 becomes U+FFFD.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>

#include "platform/posix/code_pages.hpp"
#include "platform/posix/converted_text.hpp"
#include "platform/posix/environment_strings.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/paths.hpp"

extern char** environ;

namespace win32_posix {

namespace {

bool is_high_surrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void append_utf8(std::string& text, std::uint32_t code_point) {
    if (code_point < 0x80) {
        text += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        text += static_cast<char>(0xC0 | (code_point >> 6));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        text += static_cast<char>(0xE0 | (code_point >> 12));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code_point >> 18));
        text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// The name in UTF-8; none for a name with an unpaired surrogate, which no
// variable can have.
std::optional<std::string> to_utf8(const std::wstring& name) {
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto unit = static_cast<std::uint32_t>(name[i]);
        if (is_high_surrogate(unit) && i + 1 < name.size() &&
            is_low_surrogate(static_cast<std::uint32_t>(name[i + 1]))) {
            const auto low = static_cast<std::uint32_t>(name[++i]);
            append_utf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            return std::nullopt;
        } else {
            append_utf8(text, unit);
        }
    }
    return text;
}

void append_utf16(std::wstring& text, std::uint32_t code_point) {
    if (code_point < 0x10000) {
        text += static_cast<WCHAR>(code_point);
        return;
    }
    code_point -= 0x10000;
    text += static_cast<WCHAR>(0xD800 + (code_point >> 10));
    text += static_cast<WCHAR>(0xDC00 + (code_point & 0x3FF));
}

// The length of the UTF-8 sequence that lead begins, with the smallest code
// point it may carry; 0 for a byte that begins none.
std::size_t sequence_length(unsigned char lead, std::uint32_t& smallest) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        smallest = 0x80;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        smallest = 0x800;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        smallest = 0x10000;
        return 4;
    }
    return 0;
}

// The code point of the sequence at text[at], or none when it is not valid
// UTF-8 there.
std::optional<std::uint32_t> decode_sequence(const std::string& text, std::size_t at,
                                             std::size_t length, std::uint32_t smallest) {
    if (at + length > text.size()) {
        return std::nullopt;
    }
    std::uint32_t code_point = static_cast<unsigned char>(text[at]) & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if ((byte & 0xC0) != 0x80) {
            return std::nullopt;
        }
        code_point = (code_point << 6) | (byte & 0x3Fu);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    if (code_point < smallest || code_point > 0x10FFFF || surrogate) {
        return std::nullopt;
    }
    return code_point;
}

std::wstring from_utf8(const std::string& text) {
    constexpr std::uint32_t replacement = 0xFFFD;
    std::wstring wide;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            wide += static_cast<WCHAR>(lead);
            ++at;
            continue;
        }
        std::uint32_t smallest = 0;
        const std::size_t length = sequence_length(lead, smallest);
        const auto code_point =
            length == 0 ? std::nullopt : decode_sequence(text, at, length, smallest);
        append_utf16(wide, code_point.value_or(replacement));
        at += code_point ? length : 1;
    }
    return wide;
}

char folded(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_name_in_any_case(const char* entry, std::size_t entry_length, const std::string& name) {
    if (entry_length != name.size()) {
        return false;
    }
    for (std::size_t i = 0; i < entry_length; ++i) {
        if (folded(entry[i]) != folded(name[i])) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> variable(const std::string& name) {
    if (const char* exact = std::getenv(name.c_str())) {
        return std::string(exact);
    }
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals != nullptr &&
            same_name_in_any_case(*entry, static_cast<std::size_t>(equals - *entry), name)) {
            return std::string(equals + 1);
        }
    }
    return std::nullopt;
}

// The value of the variable a name in UTF-8 names; none for a name that no
// variable can have.
std::optional<std::string> variable_named(const std::string& name) {
    if (name.empty() || name.find('=') != std::string::npos) {
        return std::nullopt;
    }
    return variable(name);
}

std::optional<std::wstring> variable_value(const std::wstring& name) {
    const std::optional<std::string> narrow_name = to_utf8(name);
    const std::optional<std::string> value =
        narrow_name ? variable_named(*narrow_name) : std::nullopt;
    return value ? std::optional<std::wstring>(from_utf8(*value)) : std::nullopt;
}

// What GetEnvironmentVariable gives for a value of either width.
template <typename Text, typename Char>
DWORD give_value(const std::optional<Text>& value, Char* buffer, DWORD size) {
    return value ? copy_to_buffer(*value, buffer, size) : fail(ERROR_ENVVAR_NOT_FOUND, DWORD{0});
}

std::wstring expand(const std::wstring& source) {
    std::wstring expanded;
    std::size_t at = 0;
    while (at < source.size()) {
        if (source[at] != L'%') {
            expanded += source[at++];
            continue;
        }
        const std::size_t closing = source.find(L'%', at + 1);
        if (closing == std::wstring::npos) {
            expanded.append(source, at, std::wstring::npos);
            break;
        }
        const auto value = variable_value(source.substr(at + 1, closing - at - 1));
        if (value) {
            expanded += *value;
        } else {
            expanded.append(source, at, closing + 1 - at);
        }
        at = closing + 1;
    }
    return expanded;
}

}  // namespace

}  // namespace win32_posix

// The result and its terminator go into the buffer when they fit in nSize
// units; otherwise the buffer is left alone. Either way the return is the
// number of units they take.
DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) {
    using namespace win32_posix;
    if (lpSrc == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, DWORD{0});
    }
    const std::wstring expanded = expand(lpSrc);
    const auto needed = static_cast<DWORD>(expanded.size() + 1);
    if (lpDst != nullptr && needed <= nSize) {
        std::wmemcpy(lpDst, expanded.c_str(), needed);
    }
    return needed;
}

// The value and its terminator go into the buffer when they fit in nSize
// units, and the return is the value's length, 0 for an empty value (the last
// error is left as it was). Otherwise the buffer is left alone and the return
// is the number of units they take. A variable that is not there gives 0 with
// ERROR_ENVVAR_NOT_FOUND.
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
    using namespace win32_posix;
    return give_value(lpName == nullptr ? std::nullopt : variable_value(lpName), lpBuffer, nSize);
}

// The narrow form: the value's bytes as the environment keeps them, its
// length counted in bytes.
DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
    using namespace win32_posix;
    return give_value(lpName == nullptr ? std::nullopt : variable_named(lpName), lpBuffer, nSize);
}

// A null value removes the variable.
BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
    using namespace win32_posix;
    if (lpName == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    const int result = lpValue == nullptr ? ::unsetenv(lpName) : ::setenv(lpName, lpValue, 1);
    if (result != 0) {
        return fail_from_errno(FALSE);
    }
    return TRUE;
}

BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
    using namespace win32_posix;
    if (lpName == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    const std::string name = narrowed(CP_UTF8, lpName);
    if (lpValue == nullptr) {
        return SetEnvironmentVariableA(name.c_str(), nullptr);
    }
    return SetEnvironmentVariableA(name.c_str(), narrowed(CP_UTF8, lpValue).c_str());
}
