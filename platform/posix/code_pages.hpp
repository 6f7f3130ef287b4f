// Code pages: conversions between UTF-16 and narrow text, through iconv.
//
// Supported: 437 (OEM United States), 932 (Japanese Shift-JIS), 1252 (Western
// European) and 65001 (UTF-8). CP_ACP stands for 65001, as on Windows for a
// program whose manifest asks for UTF-8, or for the code page whose number the
// environment variable WIN32_POSIX_ACP holds (read at every call; a value that
// names no supported code page makes CP_ACP unknown too), so that a test can
// play a system that ignores the manifest.
// CP_OEMCP stands for 437. Any other code page is unknown and refused with
// ERROR_INVALID_PARAMETER, as Windows refuses one it does not have.
//
// Narrowing (WideCharToMultiByte) takes no flags: any flag fails with
// ERROR_INVALID_FLAGS, as WC_NO_BEST_FIT_CHARS does on Windows for UTF-8. A
// character the code page lacks becomes the default character, lpDefaultChar's
// first byte or '?', and sets *lpUsedDefaultChar; each unit of a surrogate pair
// counts as one character. There is no best-fit mapping to a similar character.
// For UTF-8 lpDefaultChar and lpUsedDefaultChar must be null, and an unpaired
// surrogate becomes U+FFFD. Widening (MultiByteToWideChar) takes
// MB_ERR_INVALID_CHARS alone (any other flag fails with ERROR_INVALID_FLAGS, as
// MB_PRECOMPOSED does on Windows for UTF-8), which fails bytes that are not
// valid in the code page with ERROR_NO_UNICODE_TRANSLATION; without it each
// such byte becomes the code page's own default character (U+FFFD for UTF-8,
// U+30FB for 932). In 1252 the five bytes without a character (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the control characters of the same value, as on
// Windows.
//
// Wide text is UTF-16, one unit per element (see platform/win32.hpp). A count
// of -1 converts up to and including the terminating null; an output size of 0
// asks for the size needed; a result that does not fit fails with
// ERROR_INSUFFICIENT_BUFFER and writes nothing.
#pragma once

#include "platform/posix/types.hpp"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_UTF7 65000u
#define CP_UTF8 65001u

#define MB_PRECOMPOSED 0x00000001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

#define MAX_DEFAULTCHAR 2
#define MAX_LEADBYTES 12

#define ERROR_INVALID_FLAGS 1004u
#define ERROR_NO_UNICODE_TRANSLATION 1113u

struct CPINFO {
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    BYTE LeadByte[MAX_LEADBYTES];
};
using LPCPINFO = CPINFO*;

// The number of the code page CP_ACP stands for; 0 when WIN32_POSIX_ACP names
// no supported one.
UINT WINAPI GetACP();
BOOL WINAPI GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo);
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               LPBOOL lpUsedDefaultChar);
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);
