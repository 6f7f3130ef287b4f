#include "tools/reg/reg_cli.hpp"

#include <cstdint>
#include <exception>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"
#include "varnel/call_failure_text.hpp"
#include "varnel/unicode/unicode.hpp"

namespace {

constexpr const char* help_text =
    R"(Usage: stubra-reg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]
       stubra-reg query KEY (/v NAME | /ve)
       stubra-reg delete KEY [/f]
       stubra-reg --help

Writes, reads and deletes values of the current user's registry of the native
build, which Windows programs built for it read with the registry calls. Its
store is the folder named by WIN32_POSIX_REGISTRY, or else
$XDG_DATA_HOME/win32-posix/registry, or else
$HOME/.local/share/win32-posix/registry.

KEY is HKCU or HKEY_CURRENT_USER, alone or followed by a backslash and the
path of a key under it (HKCU\SOFTWARE\Kelvane\Plenta\Misc). Names of keys and
values match with ASCII letters in either case.

add      creates KEY and the keys along its path; with /v or /ve, stores the
         value NAME (/ve: the key's default value) of type TYPE:
           REG_SZ         DATA as text (the default type)
           REG_EXPAND_SZ  DATA as text with %NAME% references
           REG_DWORD      DATA as a 32-bit number, decimal or 0x hexadecimal
           REG_BINARY     DATA as hexadecimal digits, two per byte
         Text is given in UTF-8 and stored as UTF-16 with its terminator. A
         value already there is replaced; /f is accepted and changes nothing,
         as nothing is ever asked.
query    prints the value as NAME, TYPE and DATA, separated by tabs.
delete   deletes KEY with its values; a key that has sub-keys is refused.

To try the stub's language option:
  stubra-reg add 'HKCU\SOFTWARE\Kelvane\Plenta\Misc' /v Lang /d DE

Exit status: 0 success, 1 failure (the value or key is not there, or cannot
be written), 2 wrong usage.
)";

class usage_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A registry call that failed, with its code.
class call_error : public std::runtime_error {
  public:
    call_error(const std::string& call, LSTATUS code)
        : std::runtime_error(varnel::call_failure_text(call, static_cast<std::uint32_t>(code))) {}
};

struct value_type_name {
    const char* name;
    DWORD type;
};

constexpr value_type_name value_types[] = {
    {"REG_SZ", REG_SZ},
    {"REG_EXPAND_SZ", REG_EXPAND_SZ},
    {"REG_DWORD", REG_DWORD},
    {"REG_BINARY", REG_BINARY},
};

// What the command line asks for.
struct request {
    std::string command;
    std::wstring key_path;
    std::optional<std::wstring> value_name;
    DWORD type = REG_SZ;
    std::string data;
};

std::wstring wide(const std::string& utf8) {
    return varnel::unicode::to_wide(utf8, CP_UTF8);
}

std::string utf8(const std::wstring& text) {
    return varnel::unicode::to_narrow(text, CP_UTF8, false);
}

char upper_case(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_in_any_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper_case(a[i]) != upper_case(b[i])) {
            return false;
        }
    }
    return true;
}

// The path under HKEY_CURRENT_USER that KEY names.
std::wstring key_path(const std::string& key) {
    const std::size_t backslash = key.find('\\');
    const std::string root = key.substr(0, backslash);
    if (!equal_in_any_case(root, "HKCU") && !equal_in_any_case(root, "HKEY_CURRENT_USER")) {
        throw usage_error("KEY must begin with HKCU or HKEY_CURRENT_USER: " + key);
    }
    return backslash == std::string::npos ? std::wstring() : wide(key.substr(backslash + 1));
}

DWORD value_type(const std::string& name) {
    for (const value_type_name& type : value_types) {
        if (equal_in_any_case(name, type.name)) {
            return type.type;
        }
    }
    throw usage_error("unknown value type: " + name);
}

const char* type_name(DWORD type) {
    for (const value_type_name& known : value_types) {
        if (known.type == type) {
            return known.name;
        }
    }
    return "REG_NONE";
}

request parse(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) {
        throw usage_error("a command and a KEY are needed");
    }
    request asked;
    asked.command = arguments[0];
    if (asked.command != "add" && asked.command != "query" && asked.command != "delete") {
        throw usage_error("unknown command: " + asked.command);
    }
    asked.key_path = key_path(arguments[1]);
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const auto operand = [&]() -> const std::string& {
            if (i + 1 == arguments.size()) {
                throw usage_error(option + " needs a value");
            }
            return arguments[++i];
        };
        if (equal_in_any_case(option, "/v")) {
            asked.value_name = wide(operand());
        } else if (equal_in_any_case(option, "/ve")) {
            asked.value_name = std::wstring();
        } else if (equal_in_any_case(option, "/t")) {
            asked.type = value_type(operand());
        } else if (equal_in_any_case(option, "/d")) {
            asked.data = operand();
        } else if (!equal_in_any_case(option, "/f")) {
            throw usage_error("unknown option: " + option);
        }
    }
    if (asked.command == "query" && !asked.value_name) {
        throw usage_error("query needs /v NAME or /ve");
    }
    return asked;
}

void append_utf16(std::string& bytes, const std::wstring& text) {
    for (const WCHAR unit : text) {
        const auto value = static_cast<std::uint32_t>(unit) & 0xFFFFu;
        bytes += static_cast<char>(value & 0xFFu);
        bytes += static_cast<char>(value >> 8);
    }
}

std::uint32_t number(const std::string& data) {
    std::size_t used = 0;
    unsigned long long value = 0;
    try {
        value = std::stoull(data, &used, 0);
    } catch (const std::logic_error&) {
        throw usage_error("not a number: " + data);
    }
    if (used != data.size() || data[0] == '-' || value > 0xFFFFFFFFull) {
        throw usage_error("not a 32-bit number: " + data);
    }
    return static_cast<std::uint32_t>(value);
}

int hex_digit(char c) {
    const std::string digits = "0123456789ABCDEF";
    const std::size_t found = digits.find(upper_case(c));
    return found == std::string::npos ? -1 : static_cast<int>(found);
}

std::string binary(const std::string& data) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const int high = hex_digit(data[i]);
        const int low = hex_digit(data[i + 1]);
        if (high < 0 || low < 0) {
            break;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    if (bytes.size() * 2 != data.size()) {
        throw usage_error("not pairs of hexadecimal digits: " + data);
    }
    return bytes;
}

// The bytes the registry stores for DATA of the asked type.
std::string value_bytes(const request& asked) {
    std::string bytes;
    switch (asked.type) {
        case REG_DWORD: {
            const std::uint32_t value = number(asked.data);
            for (int shift = 0; shift < 32; shift += 8) {
                bytes += static_cast<char>((value >> shift) & 0xFFu);
            }
            return bytes;
        }
        case REG_BINARY:
            return binary(asked.data);
        default:
            append_utf16(bytes, wide(asked.data) + L'\0');
            return bytes;
    }
}

void add(const request& asked) {
    const std::string bytes = asked.value_name ? value_bytes(asked) : std::string();
    platform::registry_key key;
    const LSTATUS created = RegCreateKeyExW(HKEY_CURRENT_USER, asked.key_path.c_str(), 0, nullptr,
                                            0, KEY_WRITE, nullptr, key.receive(), nullptr);
    if (created != ERROR_SUCCESS) {
        throw call_error("RegCreateKeyExW", created);
    }
    if (!asked.value_name) {
        return;
    }
    const LSTATUS stored = RegSetValueExW(key.get(), asked.value_name->c_str(), 0, asked.type,
                                          reinterpret_cast<const BYTE*>(bytes.data()),
                                          static_cast<DWORD>(bytes.size()));
    if (stored != ERROR_SUCCESS) {
        throw call_error("RegSetValueExW", stored);
    }
}

std::string hexadecimal(const std::vector<BYTE>& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const BYTE byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::string shown_data(DWORD type, const std::vector<BYTE>& bytes) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::wstring text;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            text += static_cast<WCHAR>(bytes[i] | (bytes[i + 1] << 8));
        }
        while (!text.empty() && text.back() == L'\0') {
            text.pop_back();
        }
        return utf8(text);
    }
    if (type == REG_DWORD && bytes.size() == 4) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
        }
        std::ostringstream text;
        text << "0x" << std::hex << value;
        return text.str();
    }
    return hexadecimal(bytes);
}

void query(const request& asked, std::ostream& out) {
    platform::registry_key key;
    const LSTATUS opened =
        RegOpenKeyExW(HKEY_CURRENT_USER, asked.key_path.c_str(), 0, KEY_READ, key.receive());
    if (opened != ERROR_SUCCESS) {
        throw call_error("RegOpenKeyExW", opened);
    }
    DWORD type = REG_NONE;
    DWORD size = 0;
    const LSTATUS sized =
        RegQueryValueExW(key.get(), asked.value_name->c_str(), nullptr, &type, nullptr, &size);
    if (sized != ERROR_SUCCESS) {
        throw call_error("RegQueryValueExW", sized);
    }
    std::vector<BYTE> bytes(size);
    const LSTATUS read =
        RegQueryValueExW(key.get(), asked.value_name->c_str(), nullptr, &type, bytes.data(), &size);
    if (read != ERROR_SUCCESS) {
        throw call_error("RegQueryValueExW", read);
    }
    bytes.resize(size);
    out << utf8(*asked.value_name) << '\t' << type_name(type) << '\t' << shown_data(type, bytes)
        << '\n';
}

void remove(const request& asked) {
    const LSTATUS deleted = RegDeleteKeyW(HKEY_CURRENT_USER, asked.key_path.c_str());
    if (deleted != ERROR_SUCCESS) {
        throw call_error("RegDeleteKeyW", deleted);
    }
}

}  // namespace

int reg_main(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() == 1 && arguments[0] == "--help") {
        out << help_text;
        return reg_success;
    }
    try {
        const request asked = parse(arguments);
        if (asked.command == "add") {
            add(asked);
        } else if (asked.command == "query") {
            query(asked, out);
        } else {
            remove(asked);
        }
        return reg_success;
    } catch (const usage_error& error) {
        err << "stubra-reg: " << error.what() << "\nTry 'stubra-reg --help'.\n";
        return reg_usage_error;
    } catch (const std::exception& error) {
        err << "stubra-reg: " << error.what() << '\n';
        return reg_failure;
    }
}
