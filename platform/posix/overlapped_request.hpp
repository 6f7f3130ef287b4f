// The overlapped side of WriteFile (overlapped_io.hpp), for files.cpp, and
// the end of its thread, for processes.cpp.
#pragma once

#include <memory>

#include "platform/posix/overlapped_io.hpp"

namespace win32_posix {

class file_object;

// Hands a write request on file, opened with FILE_FLAG_OVERLAPPED, to the
// layer's writing thread and returns what WriteFile returns for it.
BOOL write_request(std::shared_ptr<file_object> file, const void* bytes, DWORD count,
                   OVERLAPPED& request);

// Waits until every write request has been carried out, then ends the thread
// that carried them out; the next request starts it again.
void end_overlapped_writes();

}  // namespace win32_posix
