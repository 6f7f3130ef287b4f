#pragma once

#include <string>

#include "varnel/exception.hpp"

namespace varnel::unicode {

// Every failure of a conversion; the module throws them with the empty
// message, so the what text of, say, unmappable_character is
// "unicode.unmappable_character[]".
class generic : public varnel::exception {
  public:
    explicit generic(const std::string& message);
};

// The system reported a buffer too small for the result.
class out_of_memory : public generic {
  public:
    explicit out_of_memory(const std::string& message);
};

// The system does not know the code page.
class invalid_codepage : public generic {
  public:
    explicit invalid_codepage(const std::string& message);
};

// A character has no form in the target, or the input is not valid.
class unmappable_character : public generic {
  public:
    explicit unmappable_character(const std::string& message);
};

// text in the code page. With strict, a character the code page cannot
// represent throws unmappable_character; without it, the code page's default
// character takes its place. For the code pages without strict flags strict
// has no effect, and CP_ACP counts as the code page it stands for, so under a
// UTF-8 ANSI code page nothing is unmappable. The empty text gives the empty
// text whatever the code page.
std::string to_narrow(const std::wstring& text, unsigned code_page, bool strict);

// text, read in the code page, as UTF-16. Input that is not valid in the code
// page throws unmappable_character, where the code page allows that test (for
// CP_ACP: where the code page it stands for does).
// The empty text gives the empty text whatever the code page.
std::wstring to_wide(const std::string& text, unsigned code_page);

// False for the code pages whose conversions refuse the detection of
// unconvertible characters (among them UTF-7 and UTF-8), true for every other.
bool allows_strict_flags(unsigned code_page);

}  // namespace varnel::unicode
