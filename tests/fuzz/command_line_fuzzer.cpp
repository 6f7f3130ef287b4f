// The user's command line and the package's "parameters" against any texts,
// through the steps of a run: the command line split into "commandline" and
// the forwarded /V text, the partner identity taken out of the forwarded
// text, the merge into "parameters" and the MSI log option. An input is
// three texts separated by zero bytes (fuzz::texts_of): the command-line
// tail, the package's "parameters" and its "msilog".
//
// Checks, each failing by abort:
// - no exception escapes;
// - "commandline" is the tail with at most one run of it cut out, the /V
//   option (any case), and the forwarded text is that option's value;
//   without an option both are the tail and nothing;
// - the partner identity takes at most one run of the forwarded text, a
//   USER_PARTNER_IDENTITY= token up to a space;
// - after the merge, "parameters" begins with "commandline" and a space,
//   and holds the forwarded text;
// - the MSI log option, only for "msilog" ON, is the one run the option adds.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "package/command_line.hpp"
#include "package/installer_parameters.hpp"
#include "package/value_map.hpp"
#include "package/work_folder.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "tools/pack/quoted_text.hpp"

namespace {

using stubra::quoted;

// Where the MSI log option points: the parent folder of this work folder.
const stubra::work_folder work_folder("C:\\T\\ORVNT1\\");
const std::string msi_log_option = "/l*v \\\"C:\\T\\Plenta_msi.log.txt\\\"";

// Whether whole is rest with one run of bytes put in somewhere, a run that
// piece_fits accepts.
bool is_one_run_longer(const std::string& whole, const std::string& rest,
                       const std::function<bool(std::string_view)>& piece_fits) {
    if (rest.size() > whole.size()) {
        return false;
    }
    const std::size_t piece_size = whole.size() - rest.size();
    std::size_t prefix = 0;
    while (prefix < rest.size() && whole[prefix] == rest[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < rest.size() &&
           whole[whole.size() - 1 - suffix] == rest[rest.size() - 1 - suffix]) {
        ++suffix;
    }
    // The run may start wherever the bytes in front of it and behind it match.
    for (std::size_t start = rest.size() - suffix; start <= prefix; ++start) {
        if (piece_fits(std::string_view(whole).substr(start, piece_size))) {
            return true;
        }
    }
    return false;
}

bool starts_with_v_option(std::string_view piece) {
    return piece.size() >= 2 && piece[0] == '/' && (piece[1] == 'V' || piece[1] == 'v');
}

// /V and the value, or /V"value" (any case of the V).
bool is_v_option_of(std::string_view piece, const std::string& forwarded) {
    if (!starts_with_v_option(piece)) {
        return false;
    }
    const std::string_view after = piece.substr(2);
    return after == forwarded ||
           (after.size() == forwarded.size() + 2 && after.front() == '"' && after.back() == '"' &&
            after.substr(1, forwarded.size()) == forwarded);
}

// Whether the text holds /V (any case), and /V" when quoted.
bool holds_v_option(const std::string& text, bool quoted_form) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (starts_with_v_option(std::string_view(text).substr(i, 2)) &&
            (!quoted_form || (i + 2 < text.size() && text[i + 2] == '"'))) {
            return true;
        }
    }
    return false;
}

// Without a /V option in any case, and for a quoted value never closed, the
// tail stays whole; otherwise the option goes, and its value is forwarded.
void check_split(const std::string& tail, const std::string& commandline,
                 const std::string& forwarded) {
    const bool kept_whole = commandline == tail && forwarded.empty();
    if (kept_whole && (!holds_v_option(tail, false) || holds_v_option(tail, true))) {
        return;
    }
    if (kept_whole || !is_one_run_longer(tail, commandline, [&](std::string_view piece) {
            return is_v_option_of(piece, forwarded);
        })) {
        fuzz::fail("the split of " + quoted(tail) + " gave \"commandline\" " + quoted(commandline) +
                   " and the forwarded text " + quoted(forwarded) +
                   ", not the tail without its /V option and that option's value");
    }
}

bool is_partner_identity(std::string_view piece) {
    constexpr std::string_view token = "USER_PARTNER_IDENTITY=";
    return piece.substr(0, token.size()) == token && piece.find(' ') == std::string_view::npos;
}

void check_strip(const std::string& forwarded, const std::string& parameters,
                 const std::string& stripped) {
    const bool virgin = parameters.find("VIRGIN=1") != std::string::npos;
    if (stripped == forwarded ||
        (!virgin && is_one_run_longer(forwarded, stripped, is_partner_identity))) {
        return;
    }
    fuzz::fail("the partner identity taken out of " + quoted(forwarded) + " with parameters " +
               quoted(parameters) + " left " + quoted(stripped));
}

void check_merge(const std::string& commandline, const std::string& forwarded,
                 const std::string& merged) {
    const std::string front = commandline + " ";
    if (merged.compare(0, front.size(), front) != 0 ||
        merged.find(forwarded, front.size()) == std::string::npos) {
        fuzz::fail("the merge of \"commandline\" " + quoted(commandline) +
                   " and the forwarded text " + quoted(forwarded) + " gave " + quoted(merged));
    }
}

bool holds_msi_log_option(std::string_view piece) {
    return piece.find(msi_log_option) != std::string_view::npos;
}

void check_msi_log(const std::string& msilog, const std::string& merged,
                   const std::string& parameters) {
    const bool added = msilog == "ON";
    if ((!added && parameters == merged) ||
        (added && is_one_run_longer(parameters, merged, holds_msi_log_option))) {
        return;
    }
    fuzz::fail("the MSI log option for msilog " + quoted(msilog) + " made " + quoted(merged) +
               " into " + quoted(parameters));
}

// The run's steps over the texts, as the stub takes them.
void run_steps(const std::string& tail, const std::string& package_parameters,
               const std::string& msilog) {
    stubra::value_map values;
    const std::string forwarded = stubra::split_command_line(tail, values);
    const std::string commandline = values.subscript("commandline");
    check_split(tail, commandline, forwarded);

    values.insert_if_absent("parameters", package_parameters);
    values.insert_if_absent("msilog", msilog);
    const std::string stripped = stubra::strip_partner_identity(forwarded, package_parameters);
    check_strip(forwarded, package_parameters, stripped);

    stubra::merge_forwarded_text(values, stripped);
    const std::string merged = values.subscript("parameters");
    check_merge(commandline, stripped, merged);

    stubra::add_msi_log_option(values, work_folder);
    check_msi_log(msilog, merged, values.subscript("parameters"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> texts = fuzz::texts_of(data, size);
    try {
        run_steps(fuzz::text_at(texts, 0), fuzz::text_at(texts, 1), fuzz::text_at(texts, 2));
    } catch (const std::exception& error) {
        fuzz::fail(std::string("an exception escaped: ") + error.what());
    }
    return 0;
}
