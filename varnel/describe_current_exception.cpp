#include "varnel/describe_current_exception.hpp"

#include <exception>

#include "platform/com_error.hpp"
#include "platform/win32.hpp"
#include "varnel/exception_w.hpp"
#include "varnel/text.hpp"
#include "varnel/unicode/unicode.hpp"

namespace varnel {

namespace {

std::wstring with_separator(const std::wstring& prefix) {
    if (prefix.empty() || prefix.back() == L' ') {
        return prefix;
    }
    return prefix + L' ';
}

// Rethrows the exception being handled and describes what it is; each clause
// answers for it, none lets it go on.
std::wstring describe(const std::exception_ptr& current, const std::wstring& text) {
    try {
        std::rethrow_exception(current);
    }
#if PLATFORM_HAS_COM_ERROR
    catch (const _com_error& error) {
        const std::wstring message = unicode::to_wide(error.ErrorMessage(), CP_ACP);
        return wstring_printf(L"%s_com_error: %s", text.c_str(), message.c_str());
    }
#endif
    catch (const exception_w& error) {
        return wstring_printf(L"%sexception: %s", text.c_str(), error.what_w());
    } catch (const std::exception& error) {
        const std::wstring what = unicode::to_wide(error.what(), CP_ACP);
        return wstring_printf(L"%sexception: %s", text.c_str(), what.c_str());
    } catch (...) {
        return wstring_printf(L"%sunknown exception", text.c_str());
    }
}

}  // namespace

std::wstring describe_current_exception(const std::wstring& prefix) {
    const std::wstring text = with_separator(prefix);
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        return wstring_printf(L"%sno exception", text.c_str());
    }
    return describe(current, text);
}

}  // namespace varnel
