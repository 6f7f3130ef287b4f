#include "tools/pack/explanation.hpp"

#include <algorithm>
#include <utility>

#include "package/file_name_check.hpp"
#include "package/language_option.hpp"
#include "package/package_values.hpp"
#include "platform/win32.hpp"
#include "tools/pack/parameters_warning.hpp"
#include "tools/pack/quoted_text.hpp"
#include "varnel/unicode/unicode.hpp"

namespace stubra {

namespace {

bool equal_ignoring_ascii_case(const std::wstring& a, const std::wstring& b) {
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](wchar_t x, wchar_t y) { return lower(x) == lower(y); });
}

// The registry as the request gives it: key paths and value names match
// whatever the case of their ASCII letters, as the registry's do, and of two
// values given for one name the later one counts.
class given_registry {
  public:
    explicit given_registry(const std::vector<registry_text>& given) {
        for (const registry_text& text : given) {
            values_.push_back({wide(text.key), wide(text.name), text.data});
        }
    }

    std::optional<std::string> read(const std::wstring& key, const std::wstring& name) const {
        const auto found =
            std::find_if(values_.rbegin(), values_.rend(), [&](const wide_value& value) {
                return equal_ignoring_ascii_case(value.key, key) &&
                       equal_ignoring_ascii_case(value.name, name);
            });
        return found == values_.rend() ? std::nullopt : std::optional<std::string>(found->data);
    }

  private:
    struct wide_value {
        std::wstring key;
        std::wstring name;
        std::string data;
    };

    // Read as the language rules read the brand names they put into keys.
    static std::wstring wide(const std::string& text) {
        return varnel::unicode::to_wide(text, CP_ACP);
    }

    std::vector<wide_value> values_;
};

std::string narrow(const std::wstring& text) {
    return varnel::unicode::to_narrow(text, CP_ACP, false);
}

// What the stub's walk gives the run: the values of the package's records,
// in the order the stub reads them, and whether the package loads.
package_outcome outcome_of(const package_reading& reading) {
    package_outcome package;
    for (const package_record& record : reading.records) {
        if (record.type == package_record::kind::value) {
            take_value_record(package.values, record.key, record.text);
        } else if (record.type == package_record::kind::file) {
            take_file_record(package.values, record.key, record.text);
        }
    }
    package.loaded = reading.walk.valid;
    return package;
}

// The error the stub's extraction meets for a name that it could not
// extract: the refused names' own, or, for a folder part, a folder that the
// new work folder does not hold.
std::uint32_t extraction_error(const std::string& name) {
    return file_name_refusal(name).empty() ? ERROR_PATH_NOT_FOUND : refused_name_error;
}

// The file the stub's extraction could not write, when the walk stopped at
// one: the last record read.
std::optional<file_failure> failed_file(const package_reading& reading, const work_folder& folder) {
    if (reading.walk.end != walk_end::stopped) {
        return std::nullopt;
    }
    const std::string& name = reading.records.back().text;
    return file_failure{folder.path() + name, extraction_error(name)};
}

windows_width windows_of_width(int width) {
    return width == 64 ? windows_width::bits_64 : windows_width::bits_32;
}

std::vector<std::string> warnings_of(const value_map& values, const package_reading& reading) {
    std::vector<std::string> warnings;
    if (const std::string* parameters = values.find("parameters")) {
        if (std::optional<std::string> warning = parameters_warning(*parameters)) {
            warnings.push_back(std::move(*warning));
        }
    }
    if (reading.utf8_warning) {
        warnings.push_back(*reading.utf8_warning);
    }
    return warnings;
}

}  // namespace

explanation explain(const explain_request& request, const work_folder& folder) {
    explanation result;
    result.reading = read_package(request.packed);
    const package_outcome package = outcome_of(result.reading);
    const std::vector<message> extraction = extraction_messages(
        stub_placeholder, result.reading.walk, failed_file(result.reading, folder));
    const given_registry registry(request.registry);
    const registry_lookup look_up = [&](const std::wstring& key, const std::wstring& name) {
        std::optional<std::string> data = registry.read(key, name);
        result.lookups.push_back({narrow(key), narrow(name), data});
        return data;
    };
    for (const int width : request.widths) {
        // The language rules read the parameters alone, which are the same on
        // every width, and so are their questions: those of the last width
        // are kept.
        result.lookups.clear();
        width_run run{
            width,
            plan_run({request.command_line, folder, windows_of_width(width), look_up}, package),
            extraction};
        run.message_boxes.insert(run.message_boxes.end(), run.plan.message_boxes.begin(),
                                 run.plan.message_boxes.end());
        result.runs.push_back(std::move(run));
    }
    result.warnings = warnings_of(result.values(), result.reading);
    return result;
}

std::string shown_texts::operator()(const std::string& text) const {
    if (!placeholder_) {
        return text;
    }
    std::string shown = text;
    for (std::size_t at = shown.find(work_folder_); at != std::string::npos;
         at = shown.find(work_folder_, at + std::string(work_placeholder).size())) {
        shown.replace(at, work_folder_.size(), work_placeholder);
    }
    return shown;
}

std::string shown_texts::quoted_text(const std::string& text) const {
    return quoted((*this)(text));
}

}  // namespace stubra
