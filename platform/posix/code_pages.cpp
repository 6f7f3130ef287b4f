// Code pages through glibc's iconv: UTF-16LE on the wide side, and the
// repairs iconv leaves to us where a conversion stops at a character; last,
// the conversions the layer makes for itself (converted_text.hpp).
#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/code_pages.hpp"
#include "platform/posix/converted_text.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/switches.hpp"

namespace win32_posix {

namespace {

struct code_page {
    UINT id;
    const char* iconv_name;
    UINT max_char_size;
    // What widening without MB_ERR_INVALID_CHARS puts for an invalid byte.
    char16_t unicode_default;
    BYTE lead_bytes[MAX_LEADBYTES];
    // Bytes that stand for the control character of the same value where
    // iconv knows none.
    const char* c1_bytes;
};

constexpr code_page code_pages[] = {
    {437, "CP437", 1, u'?', {}, ""},
    {932, "CP932", 2, u'\x30FB', {0x81, 0x9F, 0xE0, 0xFC}, ""},
    {1252, "CP1252", 1, u'?', {}, "\x81\x8D\x8F\x90\x9D"},
    {65001, "UTF-8", 4, u'\xFFFD', {}, ""},
};

// What the stub's manifest makes the ANSI code page on Windows.
constexpr UINT default_ansi_code_page = CP_UTF8;
constexpr UINT oem_code_page = 437;
constexpr char default_char = '?';
constexpr char utf8_replacement[] = "\xEF\xBF\xBD";

UINT ansi_code_page() {
    const char* configured = std::getenv(switches::ansi_code_page);
    if (configured == nullptr) {
        return default_ansi_code_page;
    }
    char* end = nullptr;
    const unsigned long id = std::strtoul(configured, &end, 10);
    // CP_ACP itself, or anything that is not a number, is no code page.
    return *configured != '\0' && *end == '\0' && id != CP_ACP ? static_cast<UINT>(id) : CP_ACP;
}

const code_page* find_code_page(UINT id) {
    if (id == CP_ACP) {
        id = ansi_code_page();
    } else if (id == CP_OEMCP) {
        id = oem_code_page;
    }
    for (const code_page& page : code_pages) {
        if (page.id == id) {
            return &page;
        }
    }
    return nullptr;
}

bool is_c1_byte(const code_page& page, unsigned value) {
    for (const char* c = page.c1_bytes; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) == value) {
            return true;
        }
    }
    return false;
}

class converter {
  public:
    converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    converter(const converter&) = delete;
    converter& operator=(const converter&) = delete;
    ~converter() {
        if (is_open()) {
            iconv_close(descriptor_);
        }
    }
    bool is_open() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

    // Converts from input on until the end or a byte sequence it cannot
    // convert, appending to output. Returns 0 at the end, else EILSEQ or
    // EINVAL (a sequence that stops it) or another errno; input then points
    // at the sequence.
    int convert(const char*& input, std::size_t& left, std::string& output) {
        char chunk[256];
        while (left > 0) {
            char* in = const_cast<char*>(input);
            char* out = chunk;
            std::size_t room = sizeof chunk;
            const std::size_t result = iconv(descriptor_, &in, &left, &out, &room);
            input = in;
            output.append(chunk, static_cast<std::size_t>(out - chunk));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                return errno;
            }
        }
        return 0;
    }

  private:
    iconv_t descriptor_;
};

std::string to_utf16le(const wchar_t* text, std::size_t count) {
    std::string bytes;
    bytes.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        const auto unit = static_cast<char16_t>(text[i]);
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::vector<wchar_t> from_utf16le(const std::string& bytes) {
    std::vector<wchar_t> units(bytes.size() / 2);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<wchar_t>(low | (high << 8));
    }
    return units;
}

struct narrowing {
    std::string text;
    bool used_default = false;
};

// Narrows count units; a unit without a character in the code page becomes
// one default character, so an unmappable surrogate pair becomes two, as the
// system's code pages see UTF-16 unit by unit. False with the last error set when iconv fails for
// another reason than a character.
bool narrow(const code_page& page, const wchar_t* units, std::size_t count, char fallback,
            narrowing& result) {
    converter to_page(page.iconv_name, "UTF-16LE");
    if (!to_page.is_open()) {
        return fail_from_errno(false);
    }
    const std::string bytes = to_utf16le(units, count);
    const char* input = bytes.data();
    std::size_t left = bytes.size();
    for (;;) {
        const int stopped = to_page.convert(input, left, result.text);
        if (stopped == 0) {
            return true;
        }
        if (stopped != EILSEQ && stopped != EINVAL) {
            return fail(error_from_errno(stopped), false);
        }
        const auto at = static_cast<std::size_t>(input - bytes.data()) / 2;
        const auto unit = static_cast<char16_t>(units[at]);
        if (is_c1_byte(page, unit)) {
            result.text += static_cast<char>(unit);
        } else if (page.id == CP_UTF8) {
            result.text += utf8_replacement;
        } else {
            result.text += fallback;
            result.used_default = true;
        }
        input += 2;
        left -= 2;
    }
}

// Widens count bytes; false with the last error set on invalid input when
// strict, or when iconv fails for another reason.
bool widen(const code_page& page, const char* text, std::size_t count, bool strict,
           std::vector<wchar_t>& result) {
    converter to_utf16("UTF-16LE", page.iconv_name);
    if (!to_utf16.is_open()) {
        return fail_from_errno(false);
    }
    std::string bytes;
    const char* input = text;
    std::size_t left = count;
    for (;;) {
        const int stopped = to_utf16.convert(input, left, bytes);
        if (stopped == 0) {
            break;
        }
        if (stopped != EILSEQ && stopped != EINVAL) {
            return fail(error_from_errno(stopped), false);
        }
        const auto byte = static_cast<unsigned char>(*input);
        if (is_c1_byte(page, byte)) {
            bytes += static_cast<char>(byte);
            bytes += '\0';
        } else if (strict) {
            return fail(ERROR_NO_UNICODE_TRANSLATION, false);
        } else {
            bytes += static_cast<char>(page.unicode_default & 0xFF);
            bytes += static_cast<char>(page.unicode_default >> 8);
        }
        ++input;
        --left;
    }
    result = from_utf16le(bytes);
    return true;
}

// The number of elements to convert: count, or up to and including the
// terminating null for -1.
template <typename Char>
std::size_t input_length(const Char* text, int count) {
    return count == -1 ? std::char_traits<Char>::length(text) + 1 : static_cast<std::size_t>(count);
}

// Copies a result into the caller's buffer of size elements, or gives the
// size needed when size is 0.
template <typename Char>
int deliver(const Char* result, std::size_t length, Char* buffer, int size) {
    if (size == 0) {
        return static_cast<int>(length);
    }
    if (length > static_cast<std::size_t>(size)) {
        return fail(ERROR_INSUFFICIENT_BUFFER, 0);
    }
    std::memcpy(buffer, result, length * sizeof(Char));
    return static_cast<int>(length);
}

template <typename In, typename Out>
bool is_valid_request(const In* input, int count, const Out* output, int size) {
    return input != nullptr && count != 0 && count >= -1 && size >= 0 &&
           (size == 0 || output != nullptr);
}

}  // namespace

}  // namespace win32_posix

UINT WINAPI GetACP() {
    using namespace win32_posix;
    const code_page* page = find_code_page(CP_ACP);
    return page != nullptr ? page->id : CP_ACP;
}

BOOL WINAPI GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo) {
    using namespace win32_posix;
    const code_page* page = find_code_page(CodePage);
    if (page == nullptr || lpCPInfo == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    lpCPInfo->MaxCharSize = page->max_char_size;
    lpCPInfo->DefaultChar[0] = default_char;
    lpCPInfo->DefaultChar[1] = 0;
    std::memcpy(lpCPInfo->LeadByte, page->lead_bytes, sizeof lpCPInfo->LeadByte);
    return TRUE;
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
    using namespace win32_posix;
    const code_page* page = find_code_page(CodePage);
    if (page == nullptr ||
        !is_valid_request(lpWideCharStr, cchWideChar, lpMultiByteStr, cbMultiByte)) {
        return fail(ERROR_INVALID_PARAMETER, 0);
    }
    if (page->id == CP_UTF8 && (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr)) {
        return fail(ERROR_INVALID_PARAMETER, 0);
    }
    if (dwFlags != 0) {
        return fail(ERROR_INVALID_FLAGS, 0);
    }
    narrowing result;
    const char fallback = lpDefaultChar != nullptr ? *lpDefaultChar : default_char;
    if (!narrow(*page, lpWideCharStr, input_length(lpWideCharStr, cchWideChar), fallback, result)) {
        return 0;
    }
    if (lpUsedDefaultChar != nullptr) {
        *lpUsedDefaultChar = result.used_default ? TRUE : FALSE;
    }
    return deliver(result.text.data(), result.text.size(), lpMultiByteStr, cbMultiByte);
}

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
    using namespace win32_posix;
    const code_page* page = find_code_page(CodePage);
    if (page == nullptr ||
        !is_valid_request(lpMultiByteStr, cbMultiByte, lpWideCharStr, cchWideChar)) {
        return fail(ERROR_INVALID_PARAMETER, 0);
    }
    if ((dwFlags & ~MB_ERR_INVALID_CHARS) != 0) {
        return fail(ERROR_INVALID_FLAGS, 0);
    }
    std::vector<wchar_t> result;
    if (!widen(*page, lpMultiByteStr, input_length(lpMultiByteStr, cbMultiByte),
               (dwFlags & MB_ERR_INVALID_CHARS) != 0, result)) {
        return 0;
    }
    return deliver(result.data(), result.size(), lpWideCharStr, cchWideChar);
}

namespace win32_posix {

std::wstring widened(UINT code_page, const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int count = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(code_page, 0, text.data(), count, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(code_page, 0, text.data(), count, wide.data(), size);
    return wide;
}

std::string narrowed(UINT code_page, const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int count = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(code_page, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(code_page, 0, text.data(), count, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

}  // namespace win32_posix
