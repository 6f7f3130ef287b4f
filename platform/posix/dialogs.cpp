// Dialogs. There is no screen here: MessageBoxA writes the box to standard
// error as a message box record (platform/message_box_record.hpp), which tests
// read back exactly. A null caption is "Error", as on Windows; a null text is
// empty. The box is flushed at once, and the user is taken to have pressed
// OK: the result is always IDOK.
#include <cstdio>
#include <string>

#include "platform/message_box_record.hpp"
#include "platform/posix/dialogs.hpp"

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    static_cast<void>(hWnd);   // no windows to own it
    static_cast<void>(uType);  // no buttons to choose from
    const std::string box = platform::message_box_record(
        {lpCaption == nullptr ? "Error" : lpCaption, lpText == nullptr ? "" : lpText});
    // A box that cannot be written has nobody to tell; the program goes on as
    // it would after the user's OK.
    std::fwrite(box.data(), 1, box.size(), stderr);
    std::fflush(stderr);
    return IDOK;
}
