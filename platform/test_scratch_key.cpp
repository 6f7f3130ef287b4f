#include "platform/test_scratch_key.hpp"

#include <random>
#include <stdexcept>

namespace {

const std::wstring tests_key = L"Software\\Stubra tests";

std::runtime_error failure(const std::string& call, LSTATUS code) {
    return std::runtime_error(call + " failed with error " + std::to_string(code));
}

std::wstring random_name() {
    std::random_device source;
    std::uniform_int_distribution<unsigned long> digits(0, 0xFFFFFFFFul);
    const std::string number = std::to_string(digits(source));
    return L"key-" + std::wstring(number.begin(), number.end());
}

}  // namespace

scratch_key::scratch_key() : path_(tests_key + L"\\" + random_name()) {
    DWORD disposition = 0;
    const LSTATUS created = RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0,
                                            KEY_ALL_ACCESS, nullptr, key_.receive(), &disposition);
    if (created != ERROR_SUCCESS) {
        throw failure("RegCreateKeyExW", created);
    }
    if (disposition != REG_CREATED_NEW_KEY) {
        throw std::runtime_error("the scratch key was there already");
    }
}

// Clean-up after a test: what cannot be deleted is left behind rather than
// turned into a second failure. The tests' common parent goes too once no
// other test's key is left in it.
scratch_key::~scratch_key() {
    for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
        RegDeleteKeyW(key_.get(), made->c_str());
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, tests_key.c_str());
}

void scratch_key::create(const std::wstring& sub_key_path) {
    std::size_t end = 0;
    do {
        end = sub_key_path.find(L'\\', end + 1);
        const std::wstring path = sub_key_path.substr(0, end);
        platform::registry_key key;
        const LSTATUS created = RegCreateKeyExW(key_.get(), path.c_str(), 0, nullptr, 0,
                                                KEY_ALL_ACCESS, nullptr, key.receive(), nullptr);
        if (created != ERROR_SUCCESS) {
            throw failure("RegCreateKeyExW", created);
        }
        made_.push_back(path);
    } while (end != std::wstring::npos);
}

void scratch_key::set(const std::wstring& sub_key_path, const std::wstring& name, DWORD type,
                      const std::string& bytes) {
    platform::registry_key key;
    const LSTATUS opened =
        RegOpenKeyExW(key_.get(), sub_key_path.c_str(), 0, KEY_SET_VALUE, key.receive());
    if (opened != ERROR_SUCCESS) {
        throw failure("RegOpenKeyExW", opened);
    }
    const std::string given = behind_a_unit_that_is_not_zero(bytes);
    const LSTATUS stored = RegSetValueExW(key.get(), name.c_str(), 0, type,
                                          reinterpret_cast<const BYTE*>(given.data()),
                                          static_cast<DWORD>(bytes.size()));
    if (stored != ERROR_SUCCESS) {
        throw failure("RegSetValueExW", stored);
    }
}

std::string behind_a_unit_that_is_not_zero(const std::string& bytes) {
    return bytes + "!!";
}

std::string utf16_bytes(const std::wstring& text, std::size_t terminators) {
    std::string bytes;
    for (const WCHAR unit : text) {
        const auto value = static_cast<unsigned>(unit) & 0xFFFFu;
        bytes += static_cast<char>(value & 0xFFu);
        bytes += static_cast<char>(value >> 8);
    }
    bytes.append(2 * terminators, '\0');
    return bytes;
}
