// explain's text: what it assumes, the package, the language lookups and the
// run on each width, a line for each thing.
#pragma once

#include <ostream>

#include "package/work_folder.hpp"
#include "tools/pack/explain_command.hpp"
#include "tools/pack/explanation.hpp"

namespace stubra {

void write_explanation_text(const explain_request& request, const work_folder& folder,
                            const explanation& result, const shown_texts& shown, std::ostream& out);

}  // namespace stubra
