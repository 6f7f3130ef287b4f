// Calls of the system's modules that not every supported system has, looked
// up at run time so that the stub never imports them.
#pragma once

#include "platform/win32.hpp"

namespace stubra {

// The entry with the given name of a module the process has loaded, as a
// function of type Function, or null where the system has none.
template <typename Function>
Function module_entry(const char* module_name, const char* name) {
    const HMODULE module = GetModuleHandleA(module_name);
    if (module == nullptr) {
        return nullptr;
    }
    // Through the generic function type, which converts to and from any other.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

template <typename Function>
Function kernel32_entry(const char* name) {
    return module_entry<Function>("kernel32", name);
}

}  // namespace stubra
