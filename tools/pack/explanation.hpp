// What stubra-pack explain tells of a packed file: the stub's reading of its
// package and the stub's run plan on each width of Windows asked about.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "package/message_box.hpp"
#include "package/run_plan.hpp"
#include "package/value_map.hpp"
#include "package/work_folder.hpp"
#include "tools/pack/explain_command.hpp"
#include "tools/pack/package_records.hpp"

namespace stubra {

// Stand for what only the user's machine knows: the work folder (without its
// trailing backslash) when no start time is given, and the stub's own path.
inline constexpr const char* work_placeholder = "{work}";
inline constexpr const char* stub_placeholder = "{stub}";

// One question of the language rules to the registry, and its answer.
struct lookup_asked {
    std::string key;
    std::string name;
    std::optional<std::string> data;
};

// What the stub does on one width of Windows, as its plan has it.
struct width_run {
    int width = 32;
    run_plan plan;
    // The extraction's message boxes, then the plan's.
    std::vector<message> message_boxes;
};

struct explanation {
    package_reading reading;
    std::vector<std::string> warnings;
    // The language rules' questions, the same on every width.
    std::vector<lookup_asked> lookups;
    // One for each width asked about, in that order; never none.
    std::vector<width_run> runs;

    // The values after the walk and the language option, the same on every
    // width.
    const value_map& values() const { return runs.front().plan.values; }
    const std::optional<std::string>& language_option() const {
        return runs.front().plan.language_option;
    }
};

// The explanation of the request's packed file for a run in folder. Throws
// pack_error when the file cannot be opened.
explanation explain(const explain_request& request, const work_folder& folder);

// Texts as the explanation shows them: the work folder as its placeholder
// when the start time is not known.
class shown_texts {
  public:
    shown_texts(const work_folder& folder, bool placeholder)
        : work_folder_(folder.without_separator()), placeholder_(placeholder) {}

    std::string operator()(const std::string& text) const;

    std::string quoted_text(const std::string& text) const;

  private:
    std::string work_folder_;
    bool placeholder_;
};

}  // namespace stubra
