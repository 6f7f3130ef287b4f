// The part of the stub's own file that a code signature covers, and whether
// a file is a Windows executable at all.
#pragma once

#include <cstdint>

#include "platform/win32.hpp"

namespace stubra {

// Where the package's backward scan starts: the start of the certificate
// table when the file is a PE image whose security directory names a table
// lying wholly inside the file, so that bytes appended behind a signature
// are never read as the package; otherwise the end of the file. An
// unreadable header counts as unsigned. Moves the file pointer.
std::uint32_t signed_region_end(HANDLE file);

// Whether the file is signed: a PE image whose certificate table lies wholly
// inside it. Moves the file pointer.
bool is_signed_image(HANDLE file);

// Whether the file is a PE image: it begins with a DOS header whose pointer
// leads to the PE signature. Moves the file pointer.
bool is_pe_image(HANDLE file);

}  // namespace stubra
