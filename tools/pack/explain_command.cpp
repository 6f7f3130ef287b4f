#include "tools/pack/explain_command.hpp"

#include "package/work_folder.hpp"
#include "tools/pack/explain_json.hpp"
#include "tools/pack/explain_text.hpp"
#include "tools/pack/explanation.hpp"

namespace stubra {

namespace {

// Names the work folder when no start time is given, which the explanation
// then shows as its placeholder.
constexpr std::int64_t placeholder_start_time = 0;

}  // namespace

bool explain_package(const explain_request& request, std::ostream& out) {
    const work_folder folder = work_folder::for_run(
        request.temp_folder, request.start_time.value_or(placeholder_start_time));
    const explanation result = explain(request, folder);
    const shown_texts shown(folder, !request.start_time);
    if (request.json) {
        write_explanation_json(request, folder, result, shown, out);
    } else {
        write_explanation_text(request, folder, result, shown, out);
    }
    return result.reading.refusal.empty();
}

}  // namespace stubra
