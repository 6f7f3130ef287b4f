#pragma once

#include <string>
#include <string_view>

#include "platform/win32.hpp"

namespace stubra {

// Why a file record's name is refused, or empty when the name is allowed.
// An allowed name stays inside the folder it is extracted into: it is not
// empty, not rooted (no leading separator, so no UNC or device path), has no
// ":" (no drive, no stream), and no component is "..", made only of dots and
// spaces, or a device name (CON, NUL, COM1, ... with or without an
// extension). Backslash and slash both separate components. The name is read
// as UTF-8, so COM¹ in UTF-8 is a device name; so is COM¹ in the Western code
// page, which a package of an earlier packer may hold. A name with a folder
// part is allowed; the folder has to exist.
std::string_view file_name_refusal(const std::string& name);

// The error of an extraction under a name that file_name_refusal refuses:
// the system's own for a name it cannot take.
inline constexpr DWORD refused_name_error = ERROR_INVALID_NAME;

// Why the stub could not extract a file under this name, or empty when it
// can: file_name_refusal's reasons, and a folder part, since the work folder
// is new and the stub creates no folders in it. Leading "." components name
// the work folder itself and are allowed (".\\x"). The packer and its listing
// hold names to this.
std::string_view extraction_refusal(const std::string& name);

}  // namespace stubra
