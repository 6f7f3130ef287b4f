// Text converted inside the layer between a code page and UTF-16, through its
// own MultiByteToWideChar and WideCharToMultiByte without flags: a character
// the code page lacks becomes its default character, and a byte that is not
// valid in it the code page's Unicode default (U+FFFD for UTF-8). The file
// system, the command line and the environment keep their text in UTF-8.
#pragma once

#include <string>

#include "platform/posix/types.hpp"

namespace win32_posix {

std::wstring widened(UINT code_page, const std::string& text);
std::string narrowed(UINT code_page, const std::wstring& text);

}  // namespace win32_posix
