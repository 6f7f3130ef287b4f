#include "varnel/call_failure_text.hpp"

#include "varnel/fs/system_error_text.hpp"

namespace varnel {

std::string call_failure_text(const std::string& call, std::uint32_t code) {
    const std::string system_text = system_error_text(code);
    const std::string described = system_text.empty() ? "" : system_text + " ";
    return call + " failed: " + described + "(" + std::to_string(code) + ")";
}

}  // namespace varnel
