// Expansion of %name% references between the run's values.
#pragma once

#include <cstddef>
#include <string>

#include "package/value_map.hpp"

namespace stubra {

// How often one expansion replaces a reference to the same name that
// re-formed: one that begins inside the text the replacement before it
// inserted. Past that, such a reference stays as it stands.
inline constexpr std::size_t max_re_formed_references = 64;

// The most bytes an expansion gives: more than the 32,767 UTF-16 units of the
// longest command line Windows passes can take in UTF-8. A replacement that
// would go beyond it is not made, and the rest of the text stays as it stands.
inline constexpr std::size_t max_expanded_size = 128 * 1024;

// How deep values may refer to values, each expanded inside the one before:
// a bound for the stack, far beyond what a package needs.
inline constexpr std::size_t max_nested_expansions = 1024;

// Returns text with every %name% reference whose name is in values replaced by
// that name's value, itself expanded first. Names are matched exactly; a name
// that is not in values leaves its reference unchanged. The scan goes left to
// right and, after a replacement, resumes at the index where the reference's
// closing '%' stood, so it may look into the inserted text.
//
// Values that refer to themselves would make this go on without end, so:
// - a reference to a name whose value is being expanded (a value that refers
//   to itself, directly or through others) stays as it stands;
// - a reference that re-formed, found where the scan resumed inside the text
//   just inserted, is replaced at most max_re_formed_references times for each
//   name; this bounds a value such as "x%a%" for a, which puts a new
//   reference to a where the scan resumes each time it is inserted.
// Any number of distinct references that do not re-form expand whole, within
// max_expanded_size bytes and max_nested_expansions levels. Past the size, the
// reference met there and the rest of the text stay as they stand; a
// reference nested too deep stays as it stands.
//
// Reads values through find only, so the map is never changed. Running out of
// memory throws std::bad_alloc.
std::string expand_values(const std::string& text, const value_map& values);

}  // namespace stubra
