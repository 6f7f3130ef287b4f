/*
 * Writes explain's plain-text report, one line per fact. write_explanation_text calls four helpers
 * in a fixed order: the assumptions (packed file, command line, temporary folder, work folder,
 * stub path), then the package's file records, values and warnings, then the language lookups and
 * option, then one block for each width run. Texts that can hold the work folder go through
 * shown_texts, which swaps the folder for its placeholder when the start time is unknown. The
 * request's own fields only go through quoted.
 */
#include "tools/pack/explain_text.hpp"

#include <string>

#include "tools/pack/quoted_text.hpp"

namespace stubra {

namespace {

// Only 64 gets the WoW64 wording; any other width, including an unexpected one, prints as 32-bit
// Windows.
const char* windows_of(int width) {
    return width == 64 ? "on 64-bit Windows (the 32-bit stub under WoW64)" : "on 32-bit Windows";
}

void write_assumptions(const explain_request& request, const work_folder& folder,
                       std::ostream& out) {
    out << "packed file: " << quoted(request.packed) << '\n';
    out << "command line: " << quoted(request.command_line) << '\n';
    // When --temp was not given, a note marks the folder as the default.
    out << "temporary folder: " << quoted(request.temp_folder)
        << (request.temp_folder_given ? "\n" : " (the default; --temp gives the user's)\n");
    // With a start time the work folder's real path can be printed; without one only its
    // placeholder and what it is built from can be.
    if (request.start_time) {
        out << "work folder: " << quoted(folder.without_separator()) << " (start time "
            << *request.start_time << ")\n";
    } else {
        out << "work folder: " << work_placeholder << ", the temporary folder, \"ORVNT\" and the "
            << "start time (--time gives it)\n";
    }
    // explain never knows where the stub will run from, so this is always the placeholder.
    out << "the stub's own path: " << stub_placeholder << '\n';
}

void write_package(const explanation& result, const shown_texts& shown, std::ostream& out) {
    const package_reading& reading = result.reading;
    // An empty refusal is the only sign that the package was accepted.
    out << "package: "
        << (reading.refusal.empty() ? std::string("accepted") : "refused: " + reading.refusal)
        << '\n';
    out << "files written into the work folder, in this order:";
    // Only file records are listed here; value records show up below, in the values after the
    // walk. "any" decides whether the line ends with " none".
    bool any = false;
    for (const package_record& record : reading.records) {
        if (record.type != package_record::kind::file) {
            continue;
        }
        out << "\n  " << quoted(record.text) << ", " << record.size << " bytes";
        if (!record.key.empty()) {
            out << ", key " << quoted(record.key);
        }
        any = true;
    }
    // The note joins the end of the last listed record. That record is the one the walk stopped
    // at, the same last record that failed_file takes as the file not written.
    if (reading.walk.end == walk_end::stopped) {
        out << ", not written: the stub stops there";
    }
    out << (any ? "\n" : " none\n");
    out << "values after the walk:\n";
    // The values come from the first width's plan. Each value goes through shown, so a path inside
    // the work folder prints with the placeholder.
    for (const auto& [key, value] : result.values()) {
        out << "  " << quoted(key) << " = " << shown.quoted_text(value) << '\n';
    }
    for (const std::string& warning : result.warnings) {
        out << "warning: " << shown(warning) << '\n';
    }
}

void write_language(const explanation& result, const shown_texts& shown, std::ostream& out) {
    // The lookups are those of the last width, because explain clears them on each width. A
    // missing answer prints as a bare none, so it cannot be confused with an empty string, which
    // prints as quoted "".
    out << "language lookups:" << (result.lookups.empty() ? " none\n" : "\n");
    for (const lookup_asked& lookup : result.lookups) {
        out << "  key " << shown.quoted_text("HKEY_CURRENT_USER\\" + lookup.key) << ", value "
            << quoted(lookup.name) << ": " << (lookup.data ? quoted(*lookup.data) : "none") << '\n';
    }
    // The option is read from the first run; explanation holds it to be the same on every width.
    out << "language option: "
        << (result.language_option() ? quoted(*result.language_option()) : "none") << '\n';
}

void write_run(const width_run& run, const shown_texts& shown, std::ostream& out) {
    out << windows_of(run.width) << ":\n";
    // installer is dereferenced only once starts_installer has confirmed the plan has one.
    if (run.plan.starts_installer()) {
        const installer_start& installer = *run.plan.installer;
        out << "  starts: " << shown.quoted_text(installer.file) << '\n';
        out << "  parameters: " << shown.quoted_text(installer.parameters) << '\n';
        out << "  in folder: " << shown.quoted_text(installer.working_folder) << '\n';
    } else {
        out << "  starts nothing\n";
    }
    out << "  message boxes:" << (run.message_boxes.empty() ? " none\n" : "\n");
    for (const message& box : run.message_boxes) {
        out << "    " << shown.quoted_text(box.caption) << ": " << shown.quoted_text(box.text)
            << '\n';
    }
    // With no fixed exit code in the plan, the line names the installer's own code.
    out << "  exit code: "
        << (run.plan.exit_code ? std::to_string(*run.plan.exit_code)
                               : std::string("the installer's"))
        << '\n';
}

}  // namespace

void write_explanation_text(const explain_request& request, const work_folder& folder,
                            const explanation& result, const shown_texts& shown,
                            std::ostream& out) {
    // The sections must come in this order, because the header and the README describe the report
    // in this order.
    write_assumptions(request, folder, out);
    write_package(result, shown, out);
    write_language(result, shown, out);
    // One block per width, in the order the request listed them.
    for (const width_run& run : result.runs) {
        write_run(run, shown, out);
    }
}

}  // namespace stubra
