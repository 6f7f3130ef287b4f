#pragma once

#include <string>

namespace varnel::fs {

// The form in which the ANSI calls reach a path that the system gives
// twice: as ansi_text through its ANSI call, and as wide_path through its
// wide call (empty when that call failed).
//
// - A path that the ANSI code page spells (its ANSI form widens back to the
//   wide path unchanged) keeps ansi_text exactly.
// - Otherwise its short (8.3) form in the ANSI code page, when the volume
//   keeps one and the code page spells that.
// - Otherwise ansi_text all the same: the path with the code page's default
//   character for what it lacks, which names nothing, so that the caller
//   fails as it always has, naming that text.
//
// Under a UTF-8 code page every path takes the first way; the second is for
// the systems that ignore the manifest's UTF-8 code page (Windows before 10
// version 1903), where a Cyrillic or Chinese folder name is beyond it.
std::string ansi_path(const std::string& ansi_text, const std::wstring& wide_path);

}  // namespace varnel::fs
