#include "varnel/describe_current_exception.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/com_error.hpp"
#include "platform/win32.hpp"
#include "varnel/exception.hpp"
#include "varnel/exception_w.hpp"
#include "varnel/unicode/unicode.hpp"

namespace {

// The description of what thrower throws, made in its handler.
template <typename Thrower>
std::wstring described(const std::wstring& prefix, Thrower thrower) {
    try {
        thrower();
    } catch (...) {
        return varnel::describe_current_exception(prefix);
    }
    return L"nothing thrown";
}

TEST(describe_current_exception, names_each_kind_of_exception) {
    struct row {
        const char* name;
        std::wstring prefix;
        void (*thrower)();
        std::wstring expected;
    };
    const row rows[] = {
        {"support library exception", L"copying", [] { throw varnel::exception("abc"); },
         L"copying exception: [abc]"},
        {"prefix ending in a space", L"copying ", [] { throw varnel::exception("abc"); },
         L"copying exception: [abc]"},
        {"wide exception", L"copying",
         [] { throw varnel::exception_w(L"abc \xD83D\xDE00", L"wide"); },
         L"copying exception: wide[abc \xD83D\xDE00]"},
        {"standard exception", L"", [] { throw std::runtime_error("boom"); }, L"exception: boom"},
        {"unknown", L"", [] { throw 42; }, L"unknown exception"},
        {"unknown with a prefix", L"copying", [] { throw 42; }, L"copying unknown exception"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(described(r.prefix, r.thrower), r.expected);
    }
}

TEST(describe_current_exception, says_so_outside_a_handler) {
    EXPECT_EQ(varnel::describe_current_exception(L"copying"), L"copying no exception");
    EXPECT_EQ(varnel::describe_current_exception(L""), L"no exception");
}

#if PLATFORM_HAS_COM_ERROR
TEST(describe_current_exception, gives_a_com_error_its_message) {
    const std::wstring message =
        varnel::unicode::to_wide(_com_error(E_OUTOFMEMORY).ErrorMessage(), CP_ACP);
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(described(L"copying", [] { throw _com_error(E_OUTOFMEMORY); }),
              L"copying _com_error: " + message);
}
#endif

}  // namespace
