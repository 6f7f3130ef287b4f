// The COM support library's error class, _com_error, where the platform has
// COM (Windows): PLATFORM_HAS_COM_ERROR is 1 there, and 0 where it has
// neither. Apart from the door, so that only the code that catches the class
// compiles the COM support library's header.
#pragma once

#include "platform/win32.hpp"

#if defined(_WIN32)
#include <comdef.h>
#define PLATFORM_HAS_COM_ERROR 1
#else
#define PLATFORM_HAS_COM_ERROR 0
#endif
