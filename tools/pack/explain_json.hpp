// explain's JSON: one document with the same things as the text, each text
// as its bytes and, where it is UTF-8, as its characters (the README gives its
// fields).
#pragma once

#include <ostream>

#include "package/work_folder.hpp"
#include "tools/pack/explain_command.hpp"
#include "tools/pack/explanation.hpp"

namespace stubra {

void write_explanation_json(const explain_request& request, const work_folder& folder,
                            const explanation& result, const shown_texts& shown, std::ostream& out);

}  // namespace stubra
