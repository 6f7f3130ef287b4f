// stubra-wine-harness: starts a stub as a user would, answers its message
// boxes as a user would, and reports what the user saw.
//
//   stubra-wine-harness.exe [--temp WINPATH] STUB.exe [TAIL...]
//
// --temp sets TMP and TEMP (with a trailing backslash) for the stub. The
// stub's command line is "\"STUB.exe\" " followed by the tail: the arguments
// after the stub joined by single spaces, so a tail given as one argument
// arrives exactly as written.
//
// Everything the harness passes and reads is wide text, as a user's shell
// passes it: the arguments (GetCommandLineW), the stub's command line and
// folder, TMP and TEMP, and the dialogs' texts, which it reports as UTF-8.
// So no text depends on the ANSI code page of the harness, which names it on
// standard error ("stubra-wine-harness: ANSI code page <GetACP()>").
//
// While the stub runs, every top-level dialog of class "#32770" that belongs
// to it is read (its caption, and the text of its static control 0xFFFF) and
// answered with OK. Afterwards standard output gets, in order, each message
// box as the record the POSIX build's MessageBoxA writes to standard error
// (platform/message_box_record.hpp), and then the stub's full 32-bit exit
// code (Wine hands a shell only its low 8 bits):
//     "exit code: 0x%08X\n"
// The harness's own exit code is 0 when the report is complete, 2 otherwise.
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/message_box_record.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"

namespace {

constexpr int message_text_control = 0xFFFF;
constexpr DWORD poll_interval_ms = 20;

struct options {
    std::wstring temp;
    std::wstring stub;
    std::wstring tail;
};

[[noreturn]] void fail(const std::string& call) {
    throw std::runtime_error(call + " failed with error " + std::to_string(GetLastError()));
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(size), '\0');
    if (size == 0 || WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         converted.data(), size, nullptr, nullptr) != size) {
        fail("WideCharToMultiByte");
    }
    return converted;
}

// The harness's arguments as the shell gave them, wide.
std::vector<std::wstring> wide_arguments() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        fail("CommandLineToArgvW");
    }
    std::vector<std::wstring> result(arguments, arguments + count);
    LocalFree(arguments);
    return result;
}

std::optional<options> parse_arguments(const std::vector<std::wstring>& arguments) {
    options parsed;
    std::size_t next = 1;
    if (next + 1 < arguments.size() && arguments[next] == L"--temp") {
        parsed.temp = arguments[next + 1];
        next += 2;
    }
    if (next >= arguments.size()) {
        return std::nullopt;
    }
    parsed.stub = arguments[next++];
    for (std::size_t i = next; i < arguments.size(); ++i) {
        parsed.tail += (i == next ? L"" : L" ") + arguments[i];
    }
    return parsed;
}

void use_temp_folder(std::wstring folder) {
    if (folder.empty() || folder.back() != L'\\') {
        folder += L'\\';
    }
    for (const wchar_t* name : {L"TMP", L"TEMP"}) {
        if (!SetEnvironmentVariableW(name, folder.c_str())) {
            fail("SetEnvironmentVariableW " + utf8(name));
        }
    }
}

// PROCESS_INFORMATION's two handles, closed when done.
struct started_process {
    platform::kernel_handle process;
    platform::kernel_handle thread;
    DWORD id;
};

started_process start(const options& run) {
    std::wstring command_line = L"\"" + run.stub + L"\" " + run.tail;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(run.stub.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        fail("CreateProcessW " + utf8(run.stub));
    }
    return {platform::kernel_handle(info.hProcess), platform::kernel_handle(info.hThread),
            info.dwProcessId};
}

// A window of another process: WM_GETTEXT is carried across to it, while
// GetWindowTextW would only give a control of another process an empty text.
std::string window_text(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return utf8(text);
}

std::string caption_of(HWND box) {
    std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
    const int copied = GetWindowTextW(box, caption.data(), static_cast<int>(caption.size()));
    caption.resize(static_cast<std::size_t>(copied));
    return utf8(caption);
}

struct dialog_search {
    DWORD process_id;
    std::vector<HWND> found;
};

BOOL CALLBACK collect_dialog(HWND window, LPARAM search_address) {
    auto& search = *reinterpret_cast<dialog_search*>(search_address);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char class_name[16] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    // A dialog becomes visible once its texts are set.
    if (owner == search.process_id && std::string(class_name) == "#32770" &&
        IsWindowVisible(window)) {
        search.found.push_back(window);
    }
    return TRUE;
}

std::vector<HWND> visible_dialogs_of(DWORD process_id) {
    dialog_search search{process_id, {}};
    EnumWindows(collect_dialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void press_ok(HWND box) {
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

// Records each message box once, in the order they appear, and answers it.
class message_box_answerer {
  public:
    void answer_all_of(DWORD process_id) {
        forget_closed_boxes();
        for (const HWND box : visible_dialogs_of(process_id)) {
            if (answered_.insert(box).second) {
                seen_.push_back(
                    {caption_of(box), window_text(GetDlgItem(box, message_text_control))});
                press_ok(box);
            }
        }
    }

    const std::vector<platform::message_box>& seen() const { return seen_; }

  private:
    // A box still open was pressed and is closing; a closed one's handle may
    // come back for a new box.
    void forget_closed_boxes() {
        for (auto it = answered_.begin(); it != answered_.end();) {
            it = IsWindow(*it) ? std::next(it) : answered_.erase(it);
        }
    }

    std::set<HWND> answered_;
    std::vector<platform::message_box> seen_;
};

DWORD run_answering_message_boxes(const options& run, message_box_answerer& user) {
    const started_process stub = start(run);
    for (;;) {
        const DWORD waited = WaitForSingleObject(stub.process.get(), poll_interval_ms);
        if (waited == WAIT_FAILED) {
            fail("WaitForSingleObject");
        }
        user.answer_all_of(stub.id);
        if (waited == WAIT_OBJECT_0) {
            break;
        }
    }
    DWORD exit_code = 0;
    if (!GetExitCodeProcess(stub.process.get(), &exit_code)) {
        fail("GetExitCodeProcess");
    }
    return exit_code;
}

std::string report(const std::vector<platform::message_box>& boxes, DWORD exit_code) {
    std::string text;
    for (const platform::message_box& box : boxes) {
        text += platform::message_box_record(box);
    }
    char line[32];
    std::snprintf(line, sizeof line, "exit code: 0x%08lX\n", static_cast<unsigned long>(exit_code));
    return text + line;
}

// Straight to the handle: the C runtime's text mode would turn "\n" into
// "\r\n" and change the texts.
void write_standard_output(const std::string& text) {
    DWORD written = 0;
    if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                   &written, nullptr) ||
        written != text.size()) {
        fail("WriteFile");
    }
}

}  // namespace

int main() {
    std::fprintf(stderr, "stubra-wine-harness: ANSI code page %u\n", GetACP());
    try {
        const std::optional<options> run = parse_arguments(wide_arguments());
        if (!run) {
            std::fprintf(stderr,
                         "usage: stubra-wine-harness [--temp WINPATH] STUB.exe [TAIL...]\n");
            return 2;
        }
        if (!run->temp.empty()) {
            use_temp_folder(run->temp);
        }
        message_box_answerer user;
        const DWORD exit_code = run_answering_message_boxes(*run, user);
        write_standard_output(report(user.seen(), exit_code));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stubra-wine-harness: %s\n", error.what());
        return 2;
    }
}
