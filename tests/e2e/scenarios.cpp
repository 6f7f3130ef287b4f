// The end-to-end scenario table, shared by every target.
#include "tests/e2e/scenario.hpp"

namespace e2e {

namespace {

// The body keeps its CR LF line break, and every refusal row below shares this one text, so an
// edit here changes what all of them expect.
const std::string invalid_archive_text =
    "We are sorry, but your installation / update did not complete due to unexpected download "
    "errors.\r\nPlease download full version of the program";

// In the rows that list several boxes, this box comes last, after the box that names the failing
// file or archive.
const message_box invalid_archive{"Invalid Archive!", invalid_archive_text};
// Expected where extraction succeeds but the installer cannot be started, as when the package has
// no executable value or the value names the work folder.
const message_box spawn_failed{"ShellExecuteEx failed", "Unable to spawn process"};

// The first field is the name that a %...% reference in the package values uses: readme answers to
// %readme%, while setup has no name, so rows that refer to the installer pack their own copy named
// "installer".
const packed_file setup{"", "setup.exe", content::installer};
const packed_file readme{"readme", "readme.txt", content::readme};

// The run log's entries before the launch of installer_run's installer; the
// parameters begin with the empty command line and its separating space.
const std::vector<std::string> launch_entries = {"", "File: {work}\\setup.exe",
                                                 "Parameters:  /S/V\"\"", ""};

// The logs the stub deletes unless a Sundrift log lies beside them, less its
// own.
const std::vector<std::string> installer_logs = {"PlentaHelper.log.txt", "Plenta_msi.log.txt",
                                                 "Plenta_uninstall.log.txt"};

// Takes the list by value and returns the copy, so the caller's list is left as it was:
// with(installer_logs, "Stubra.log.txt") yields four names, and installer_logs still holds three.
std::vector<std::string> with(std::vector<std::string> names, const std::string& name) {
    names.push_back(name);
    return names;
}

// The base row that most scenarios copy and then change. It packs setup.exe and readme and expects
// the installer to start, so a row that expects a refusal must reset installer_command_line.
scenario installer_run(std::string name) {
    scenario row;
    row.name = std::move(name);
    // Only executable32 is given, so the same file is started on either machine kind.
    row.values = {{"executable32", "setup.exe"}, {"parameters", "/S"}};
    row.files = {setup, readme};
    // Traced: the empty user command line, then the space that separates it, then the package's
    // "/S", then an empty /V"" appended directly.
    row.expected.installer_command_line = " /S/V\"\"";
    // Listed in name order, as every installer_folder in this table is.
    row.expected.installer_folder = {"readme.txt", "setup.exe"};
    return row;
}

// The first key is read first. The second key is read when the first has no language or holds an
// empty one, as the rows below show.
const std::string own_brand_key = "SOFTWARE\\Kelvane\\Plenta\\Misc";
const std::string own_brand_second_key = "SOFTWARE\\Kelvane\\Orvanta\\Misc";

// A run of the plain installer with the language codes that installed
// products recorded under their keys.
scenario language_run(std::string name, std::vector<registry_value> recorded) {
    // Reuses installer_run, so only the recorded registry values differ from the base row.
    scenario row = installer_run(std::move(name));
    row.registry = std::move(recorded);
    return row;
}

// The language option: "/L" and the LCID of a recorded language in front of
// the merged parameters, which begin with a space of their own.
void add_language_rows(std::vector<scenario>& rows) {
    {
        scenario row = language_run("language_recorded_under_the_own_brand_goes_in_front",
                                    {{own_brand_key, "Lang", "DE"}});
        // DE gives 1031. Two spaces follow the code: one separates the option, and the other is
        // the merged parameters' own leading space.
        row.expected.installer_command_line = "/L1031  /S/V\"\"";
        rows.push_back(row);
    }
    {
        scenario row = language_run("language_from_the_own_brand_second_key",
                                    {{own_brand_second_key, "Lang", "IT"}});
        // IT under the second key gives 1040, with the same two spaces as the row above.
        row.expected.installer_command_line = "/L1040  /S/V\"\"";
        rows.push_back(row);

        // push_back stored a copy, so the same row is reused and only its name and registry
        // change. The empty value under the first key is passed over.
        row.name = "language_from_the_own_brand_second_key_when_the_first_is_empty";
        row.registry = {{own_brand_key, "Lang", ""}, {own_brand_second_key, "Lang", "IT"}};
        rows.push_back(row);
    }
    {
        scenario row =
            language_run("a_code_not_in_the_table_gives_2057", {{own_brand_key, "Lang", "de"}});
        // Lower-case "de" is not looked up as DE. An unmatched code still produces an option, with
        // 2057.
        row.expected.installer_command_line = "/L2057  /S/V\"\"";
        rows.push_back(row);
    }
    {
        scenario row = language_run("a_language_option_of_the_user_is_the_only_one",
                                    {{own_brand_key, "Lang", "DE"}});
        // The user's own /L replaces the recorded DE rather than being added to it.
        row.command_line = "/L1036";
        // Only one space follows, because the user's "/L1036" is itself the command line in front
        // of the separating space and "/S".
        row.expected.installer_command_line = "/L1036 /S/V\"\"";
        rows.push_back(row);
    }
    {
        scenario row = language_run("the_user_brand_kelvane_falls_back_to_the_own_brand",
                                    {{own_brand_second_key, "Lang", "RO"}});
        // values is replaced as a whole, so executable32 has to be restated next to the
        // brand-carrying parameters.
        row.values = {{"executable32", "setup.exe"}, {"parameters", "USER_BRAND_NAME=Kelvane /S"}};
        // Only the second own-brand key holds a language, RO, which gives 1048.
        row.expected.installer_command_line = "/L1048  USER_BRAND_NAME=Kelvane /S/V\"\"";
        rows.push_back(row);
    }
    {
        scenario row = language_run(
            "another_user_brand_reads_its_own_key",
            {{"SOFTWARE\\Zentrix\\Plenta\\Misc", "Lang", "PL"}, {own_brand_key, "Lang", "DE"}});
        row.values = {{"executable32", "setup.exe"}, {"parameters", "USER_BRAND_NAME=Zentrix /S"}};
        // The brand's own key is read and gives PL, 1045, although DE is recorded under the
        // own-brand key as well.
        row.expected.installer_command_line = "/L1045  USER_BRAND_NAME=Zentrix /S/V\"\"";
        rows.push_back(row);

        row.name = "another_user_brand_without_language_skips_the_own_brand";
        // Without the brand's own key, no /L option appears at all, and the DE under the own-brand
        // key is not used. The command line then starts with the single separating space.
        row.registry = {{own_brand_key, "Lang", "DE"}};
        row.expected.installer_command_line = " USER_BRAND_NAME=Zentrix /S/V\"\"";
        rows.push_back(row);
    }
    {
        scenario row = language_run("an_old_brand_in_escaped_quotes_reads_its_own_key",
                                    {{"SOFTWARE\\My Brand\\Plenta\\Misc", "Lang", "HR"}});
        // The C++ literal yields backslash-quote in the package value, so the brand name with its
        // space sits in escaped quotes.
        row.values = {{"executable32", "setup.exe"},
                      {"parameters", "OLD_BRAND_NAME=\\\"My Brand\\\" /S"}};
        // The key is found by the name inside the escaped quotes, and HR gives 1050. The
        // parameters reach the installer with their escapes intact.
        row.expected.installer_command_line = "/L1050  OLD_BRAND_NAME=\\\"My Brand\\\" /S/V\"\"";
        rows.push_back(row);
    }
}

// Texts in scripts that no single ANSI code page spells, written as UTF-8:
// the stub's manifest makes its narrow text UTF-8, whatever the system's
// ANSI code page is.
const std::string cyrillic_downloads =
    "\xD0\x97\xD0\xB0\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0\xBA\xD0\xB8";
const std::string cyrillic_user_temp =
    "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9 Temp";
const std::string cjk_temp = "\xE7\x94\xA8\xE6\x88\xB7 \xE4\xB8\xB4\xE6\x97\xB6";
const std::string cyrillic_programs =
    "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B";
const std::string greek_alpha_beta = "\xCE\xB1\xCE\xB2\xCE\xB3";
const std::string cyrillic_setup =
    "\xD0\xA3\xD1\x81\xD1\x82\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xBA\xD0\xB0.exe";
const std::string french_company = "Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale";

// A folder named in any script, which the stub's UTF-8 ANSI code page spells
// whole.
unspelled_folder folder_named(const std::string& name) {
    // The ANSI spelling, the second field, equals the name, and the short name is left empty
    // because nothing needs it. The older-Windows cases below fill both differently.
    return {name, name, ""};
}

// Users whose folders, command lines and packages hold text in any script.
void add_unicode_rows(std::vector<scenario>& rows) {
    {
        scenario row = installer_run("the_stub_started_from_a_folder_named_in_cyrillic_runs");
        row.stub_folder = folder_named(cyrillic_downloads);
        // An exit code other than the base row's default shows that the installer really ran and
        // that its code came back.
        row.installer_exit_code = 3;
        row.expected.exit_code = 3;
        rows.push_back(row);
    }
    {
        scenario row = installer_run("a_temporary_folder_named_in_cjk_holds_the_work_folder");
        row.temp_folder = folder_named(cjk_temp);
        // The log's entries name the work folder through {work}, which here lies under the CJK
        // temporary folder, so matching them checks that the name was written whole.
        row.expected.log_at_launch = launch_entries;
        rows.push_back(row);
    }
    {
        scenario row = installer_run("a_forwarded_text_in_cyrillic_and_greek_arrives_exactly");
        row.command_line =
            "/V\"INSTALLDIR=C:\\" + cyrillic_programs + " NAME=" + greek_alpha_beta + "\"";
        // Only a /V is given, so the user text outside it is empty and the usual leading space
        // remains. The forwarded value rides in the /V after the package's "/S".
        row.expected.installer_command_line =
            " /S/V\"INSTALLDIR=C:\\" + cyrillic_programs + " NAME=" + greek_alpha_beta + "\"";
        rows.push_back(row);
    }
    {
        scenario row = installer_run("a_utf_8_value_and_file_name_reach_the_installer_whole");
        row.values = {{"executable32", cyrillic_setup},
                      {"publisher", french_company},
                      {"parameters", "/S PUBLISHER=\\\"%publisher%\\\" "}};
        // files is overridden so that the installer is packed under the same UTF-8 name the
        // executable value gives.
        row.files = {{"", cyrillic_setup, content::installer}, readme};
        row.temp_folder = folder_named(cyrillic_user_temp);
        // %publisher% is expanded inside the escaped quotes, and the accented company name arrives
        // unchanged.
        row.expected.installer_command_line = " /S PUBLISHER=\\\"" + french_company + "\\\" /V\"\"";
        row.expected.installer_folder = {"readme.txt", cyrillic_setup};
        row.expected.started = cyrillic_setup;
        row.expected.log_at_launch = std::vector<std::string>{
            "", "File: {work}\\" + cyrillic_setup,
            "Parameters:  /S PUBLISHER=\\\"" + french_company + "\\\" /V\"\"", ""};
        rows.push_back(row);
    }
    {
        scenario row = installer_run("the_msi_log_option_names_a_cyrillic_temporary_folder");
        // With msilog ON, an /l*v option naming a log file in the temporary folder is put into the
        // /V.
        row.values = {{"executable32", "setup.exe"}, {"parameters", "/S "}, {"msilog", "ON"}};
        row.temp_folder = folder_named(cyrillic_user_temp);
        // Traced: " /S " from the package, then /V" holding /l*v and the quoted log path under
        // {temp}, then the /V's closing quote after a space.
        row.expected.installer_command_line = " /S /V\"/l*v \\\"{temp}\\Plenta_msi.log.txt\\\" \"";
        rows.push_back(row);
    }
    {
        scenario row = language_run("a_language_is_found_for_a_user_with_a_cjk_temporary_folder",
                                    {{own_brand_key, "Lang", "RU"}});
        row.temp_folder = folder_named(cjk_temp);
        // RU gives 1049. The lookup does not depend on the temporary folder's name.
        row.expected.installer_command_line = "/L1049  /S/V\"\"";
        rows.push_back(row);
    }
    {
        scenario row = installer_run("a_refused_file_name_in_cyrillic_is_named_in_its_message");
        row.after_packing = mutation::unchecked_names;
        row.temp_folder = folder_named(cjk_temp);
        // The readme's name climbs out of the work folder with "..\\". The row expects the stub to
        // refuse it and to name it in its message with the Cyrillic text intact.
        row.files = {setup, {"", "..\\" + cyrillic_programs + ".txt", content::readme}};
        row.expected.exit_code = 1;
        // The specific box comes first, then invalid_archive. The system's error text is matched
        // by {any}.
        row.expected.message_boxes = {
            {"Failed to extract file!",
             "File: {work}\\..\\" + cyrillic_programs + ".txt\rError: {any}"},
            invalid_archive};
        row.expected.installer_command_line.reset();
        // "..\\" from the work folder lands in the temporary folder, so that is where the refused
        // file must not appear.
        row.expected.absent_from_temp = {cyrillic_programs + ".txt"};
        rows.push_back(row);
    }
}

// Windows before 10 version 1903 ignores the manifest's UTF-8 code page: a
// Western one keeps 1252, which spells neither a Cyrillic download folder nor
// a Chinese user's temporary folder. The stub reaches them through their
// short names, where the volume keeps them.
void add_older_windows_rows(std::vector<scenario>& rows) {
    // Each case yields two rows: one reaches the folder through its short name, and the other has
    // that short name cleared.
    struct folder_case {
        const char* reached;    // the row with a short name
        const char* unreached;  // the row without
        // A pointer to a scenario member, so that one loop can set either the stub folder or the
        // temporary folder.
        std::optional<unspelled_folder> scenario::*folder;
        unspelled_folder named;
        const char* beyond_explain;  // without a short name
        std::vector<message_box> message_boxes;
    };
    // named holds the folder's name, its ANSI spelling and its short name, in that order, as
    // folder_named builds them.
    const folder_case cases[] = {
        {"a_stub_in_a_folder_1252_cannot_spell_reads_its_short_form",
         "without_a_short_form_a_stub_in_such_a_folder_cannot_open_itself",
         &scenario::stub_folder,
         {"Загрузки", "????????", "C7FB~1"},
         "the stub cannot open its own file: its folder's name is beyond the ANSI code "
         "page and "
         "has no short form",
         {{"Failed to open archive!", "File: {stub}\rError: {any}"}, invalid_archive}},
        {"a_temporary_folder_1252_cannot_spell_is_used_by_its_short_form",
         "without_a_short_form_such_a_temporary_folder_cannot_be_entered",
         &scenario::temp_folder,
         {"用户", "??", "5E8C~1"},
         "the work folder cannot be made: the temporary folder's name is beyond the ANSI "
         "code "
         "page and has no short form",
         {{"SetCurrentDirectory failed", "Unable to set Working Directory"}}},
    };
    // The second row is a copy of the first, pushed after it, so everything the first sets (code
    // page, folder, installer exit code) carries over unless changed.
    for (const folder_case& each : cases) {
        scenario row = installer_run(each.reached);
        row.ansi_code_page = "1252";
        // Assigns into the optional member that the pointer selects, which engages it.
        row.*each.folder = each.named;
        row.installer_exit_code = 7;
        row.expected.exit_code = 7;
        rows.push_back(row);

        row.name = each.unreached;
        (row.*each.folder)->short_name.clear();
        row.beyond_explain = each.beyond_explain;
        // Overrides the 7 kept from the first row. installer_exit_code stays 7 but is never
        // reached, since nothing is started.
        row.expected.exit_code = 1;
        // The stub case expects two boxes ending with invalid_archive, while the temporary-folder
        // case expects the SetCurrentDirectory box alone.
        row.expected.message_boxes = each.message_boxes;
        row.expected.installer_command_line.reset();
        rows.push_back(row);
    }
}

// Other programs, scanners among them, open a file a moment after it was
// written and hold it for a while. The stub waits for such a passing lock
// when it creates or deletes an extracted file, opens the installer to start
// it, and removes the work folder and the logs; a lock that lasts fails the
// extraction, or leaves what the clean-up cannot remove behind, silently.
void add_held_file_rows(std::vector<scenario>& rows) {
    {
        scenario row = installer_run("a_file_held_by_a_scanner_for_a_second_is_waited_for");
        // The held file is the installer itself. Exit code 7 shows that it was started once the
        // hold passed.
        row.held_file = "setup.exe";
        row.installer_exit_code = 7;
        row.expected.exit_code = 7;
        rows.push_back(row);
    }
    {
        scenario row = installer_run("an_extracted_file_held_for_a_moment_is_created_once_let_go");
        // With a trailing count after the file, a call's failure passes. The row further down,
        // which omits that count, holds the file throughout.
        row.failing_calls = "CreateFileA@setup.exe:32:3,CreateFileA@readme.txt:33:2";
        row.installer_exit_code = 7;
        row.expected.exit_code = 7;
        rows.push_back(row);

        row.name = "removals_held_for_a_moment_in_the_clean_up_are_waited_for";
        // failing_calls is replaced, so creation no longer fails. Only the clean-up's file
        // deletion and folder removal are held for a while.
        row.failing_calls = "DeleteFileA@setup.exe:32:3,RemoveDirectoryA:32:2";
        row.files_in_temp = installer_logs;
        // All three installer logs and the stub's own log must be gone, which shows the held
        // removals did not stop the clean-up.
        row.expected.absent_from_temp = with(installer_logs, "Stubra.log.txt");
        rows.push_back(row);
    }
    {
        scenario row = installer_run("an_extracted_file_held_throughout_cannot_be_extracted");
        // No trailing count, so the hold never passes. The expected box carries the system's
        // sharing-violation text in full.
        row.failing_calls = "CreateFileA@setup.exe:32";
        row.beyond_explain = "another program holds setup.exe in the work folder";
        row.expected.exit_code = 1;
        row.expected.message_boxes = {
            {"Failed to extract file!",
             "File: {work}\\setup.exe\rError: The process cannot access the file because it is "
             "being used by another process."},
            invalid_archive};
        row.expected.installer_command_line.reset();
        rows.push_back(row);
    }
    {
        scenario row = installer_run("what_the_clean_up_cannot_remove_stays_behind_silently");
        // The deletion fails for good, yet the run still returns the installer's 7 and shows no
        // box. Only the leftover work folder with setup.exe reveals it.
        row.failing_calls = "DeleteFileA@setup.exe:32";
        row.installer_exit_code = 7;
        row.expected.exit_code = 7;
        row.expected.work_folder_removed = false;
        row.expected.work_folder_left = std::vector<std::string>{"setup.exe"};
        rows.push_back(row);
    }
}

// Rows are built in blocks. A block may push a row and then reuse it, since push_back stores a
// copy.
std::vector<scenario> make_scenarios() {
    std::vector<scenario> rows;

    {
        scenario row = installer_run("installer_exit_code_is_returned");
        row.installer_exit_code = 7;
        row.expected.exit_code = 7;
        rows.push_back(row);
    }
    {
        scenario row = installer_run("exit_code_above_255_is_returned_whole");
        // 256 does not fit in a byte, so the code must come back without truncation.
        row.installer_exit_code = 256;
        row.expected.exit_code = 256;
        rows.push_back(row);
    }
    {
        scenario row = installer_run("exit_code_with_the_top_bit_set_is_returned_whole");
        // Only the top bit plus a small value: the full 32-bit code is expected back.
        row.installer_exit_code = 0x80000005;
        row.expected.exit_code = 0x80000005;
        rows.push_back(row);
    }
    {
        scenario row = installer_run("signature_bytes_behind_the_package_are_stepped_over");
        // Only the mutation differs from the base row, so every default expectation must hold as
        // if the extra bytes were absent.
        row.after_packing = mutation::trailing_bytes;
        rows.push_back(row);
    }
    {
        // Built from an empty row, with no parameters value, so the expected command line is the
        // separating space and /V"" alone.
        scenario row;
        row.name = "executable64_is_started_on_64_bit_windows";
        row.values = {{"executable32", "setup32.exe"}, {"executable64", "setup64.exe"}};
        row.files = {{"", "setup32.exe", content::installer},
                     {"", "setup64.exe", content::installer}};
        row.on = machine::windows_64;
        row.expected.installer_command_line = " /V\"\"";
        row.expected.installer_folder = {"setup32.exe", "setup64.exe"};
        row.expected.started = "setup64.exe";
        // A 64-bit stub is expected to start the other file. The next row resets this, so the
        // 32-bit machine row sets none.
        row.expected.started_by_64_bit_stub = "setup32.exe";
        rows.push_back(row);

        // Both executables are still packed and extracted, and only the machine kind and the
        // started file change.
        row.name = "executable32_is_started_on_32_bit_windows";
        row.on = machine::windows_32;
        row.expected.started = "setup32.exe";
        row.expected.started_by_64_bit_stub.reset();
        rows.push_back(row);
    }
    {
        scenario row;
        // Built from an empty row, installer_command_line is never set, so no reset is needed.
        row.name = "a_stub_without_package_refuses";
        row.after_packing = mutation::unpacked_stub;
        row.expected.exit_code = 1;
        row.expected.message_boxes = {invalid_archive};
        rows.push_back(row);
    }
    {
        scenario row = installer_run("a_corrupt_payload_refuses_and_runs_nothing");
        row.after_packing = mutation::corrupt_payload;
        row.expected.exit_code = 1;
        row.expected.message_boxes = {invalid_archive};
        row.expected.installer_command_line.reset();
        rows.push_back(row);
    }
    {
        scenario row = installer_run("a_package_without_the_executable_value_starts_nothing");
        // The package extracts fine, so invalid_archive is not shown: only the spawn failure is.
        row.values = {{"parameters", "/S"}};
        row.expected.exit_code = 1;
        row.expected.message_boxes = {spawn_failed};
        row.expected.installer_command_line.reset();
        rows.push_back(row);
    }
    {
        scenario row = installer_run("a_file_name_leaving_the_work_folder_is_refused");
        row.after_packing = mutation::unchecked_names;
        row.files = {setup, {"", "..\\escaped.txt", content::readme}};
        row.expected.exit_code = 1;
        row.expected.message_boxes = {
            {"Failed to extract file!", "File: {work}\\..\\escaped.txt\rError: {any}"},
            invalid_archive};
        row.expected.installer_command_line.reset();
        // The check looks in the temporary folder, where "..\\" from the work folder would have
        // put the file.
        row.expected.absent_from_temp = {"escaped.txt"};
        rows.push_back(row);
    }
    {
        scenario row = installer_run("command_line_and_msi_log_are_merged_into_the_parameters");
        row.values = {
            {"executable32", "setup.exe"}, {"parameters", "/s /V\"/qn\""}, {"msilog", "ON"}};
        row.command_line = "/V\"A=1\"";
        // Traced: the package's "/s", then a single /V whose value starts with the msi log option,
        // then the user's A=1, then the package's /qn.
        row.expected.installer_command_line =
            " /s /V\"/l*v \\\"{temp}\\Plenta_msi.log.txt\\\" A=1 /qn\"";
        rows.push_back(row);
    }
    {
        scenario row = installer_run("a_quoted_forwarded_value_keeps_its_escaped_quotes");
        row.values = {{"executable32", "setup.exe"}, {"parameters", "/V\"/qn\""}};
        row.command_line = "/S /V\"A=\\\"b c\\\" D=1\" /qn";
        // The user's /V is cut out, which leaves "/S  /qn" with two spaces. A space and the
        // package parameters, empty once their /V is taken out, follow, and then one /V joins the
        // user's value and the package's /qn. The escaped quotes do not end that value.
        row.expected.installer_command_line = "/S  /qn /V\"A=\\\"b c\\\" D=1 /qn\"";
        rows.push_back(row);
    }
    {
        scenario row = installer_run("the_partner_identity_is_taken_out_of_the_forwarded_value");
        row.values = {{"executable32", "setup.exe"}, {"parameters", "/V\"/qn\""}};
        row.command_line = "/V\"USER_PARTNER_IDENTITY=abc X=1\"";
        // The identity is removed but the space before X=1 stays.
        row.expected.installer_command_line = " /V\" X=1 /qn\"";
        rows.push_back(row);

        row.name = "a_virgin_package_keeps_the_partner_identity";
        // VIRGIN=1 in the package parameters is what lets the identity stay in the forwarded
        // value.
        row.values = {{"executable32", "setup.exe"}, {"parameters", "VIRGIN=1 /V\"/qn\""}};
        row.expected.installer_command_line = " VIRGIN=1 /V\"USER_PARTNER_IDENTITY=abc X=1 /qn\"";
        rows.push_back(row);
    }
    {
        scenario row = installer_run("references_in_the_parameters_are_expanded");
        row.values = {{"executable32", "%installer%"}, {"parameters", "/D=%source% /R=%readme%"}};
        row.files = {{"installer", "setup.exe", content::installer}, readme};
        // %installer% resolves through the setup file's name "installer", %source% becomes the
        // work folder and %readme% becomes readme.txt. No trailing space is given, so /V"" follows
        // directly.
        row.expected.installer_command_line = " /D={work} /R=readme.txt/V\"\"";
        rows.push_back(row);
    }
    {
        scenario row =
            installer_run("an_executable_value_naming_the_source_is_put_behind_the_work_folder");
        row.values = {{"executable32", "%source%"}};
        row.beyond_explain =
            "the installer cannot be started: its file is the work folder's path "
            "behind itself, which explain names but does not try";
        row.expected.exit_code = 1;
        // Two kinds of box are expected here: the shell's own error, then the stub's spawn_failed.
        row.expected.shell_message_boxes = {{"Error", "{any}"}};  // as Wine's shell shows it
        row.expected.message_boxes = {spawn_failed};
        row.expected.installer_command_line.reset();
        rows.push_back(row);
    }
    {
        // The installer has ended when the wait reports its failure.
        scenario row = installer_run("a_failed_wait_for_the_installer_ends_the_run_with_1");
        // No trailing count, so the wait fails for good.
        row.failing_calls = "WaitForSingleObject";
        row.beyond_explain = "the wait for the installer fails on the machine";
        row.installer_exit_code = 7;
        // The installer's 7 is not returned: a failed wait ends the run with 1.
        row.expected.exit_code = 1;
        row.expected.message_boxes = {{"WaitForSingleObject failed", "Unable to wait for process"}};
        rows.push_back(row);

        // Reuses the row, so installer_exit_code 7 is again set but not returned.
        row.name = "a_failed_query_of_the_installer_exit_code_ends_the_run_with_1";
        row.failing_calls = "GetExitCodeProcess";
        row.beyond_explain = "the query of the installer's exit code fails on the machine";
        row.expected.message_boxes = {
            {"GetExitCodeProcess failed", "Unable to get process exit code"}};
        rows.push_back(row);
    }
    {
        scenario row = installer_run("a_planted_work_folder_is_never_used");
        // The work folder is never made, so it cannot be expected to be removed.
        row.planted_work_folders = true;
        row.beyond_explain =
            "the work folder cannot be entered: folders are planted under its coming names";
        row.expected.exit_code = 1;
        row.expected.message_boxes = {
            {"SetCurrentDirectory failed", "Unable to set Working Directory"}};
        row.expected.installer_command_line.reset();
        row.expected.work_folder_removed = false;
        rows.push_back(row);
    }
    // Structured bindings over two pairs give the same expectations for a .local file and a .local
    // folder.
    for (const auto& [name, kind] :
         {std::pair{"a_local_file_beside_the_stub_refuses_the_run", dll_redirection::local_file},
          std::pair{"a_local_folder_beside_the_stub_refuses_the_run",
                    dll_redirection::local_folder}}) {
        scenario row = installer_run(name);
        row.beside_stub = kind;
        row.beyond_explain =
            "the run is refused before the package is read: a .local beside "
            "the stub";
        row.expected.exit_code = 1;
        // {stub_name} stands for the stub's file name, filled in where the box is matched.
        row.expected.message_boxes = {{"Unsafe installation folder",
                                       "A file or folder named {stub_name}.local lies "
                                       "beside this program. Remove it and "
                                       "start the installation again."}};
        row.expected.installer_command_line.reset();
        rows.push_back(row);
    }
    {
        scenario row = installer_run("without_a_temporary_folder_the_run_falls_back_to_c_temp");
        // The run still succeeds: after the box it goes on in C:\Temp, and the exit code keeps its
        // default.
        row.temp_path_too_long = true;
        row.beyond_explain =
            "the system names no temporary folder: the message box about it and the "
            "fall-back "
            "to C:\\Temp\\ come from the machine";
        row.expected.message_boxes = {{"GetTempPath failed", "Unable to get Temporary Directory"}};
        row.expected.working_folder = "C:\\Temp";
        rows.push_back(row);
    }
    {
        scenario row = installer_run("the_run_log_holds_four_entries_before_the_launch");
        row.files_in_temp = with(installer_logs, "Sundrift.log.txt");
        row.expected.log_at_launch = launch_entries;
        // Equal to the entries at launch, so nothing is appended once the installer is started.
        row.expected.log_after_run = launch_entries;
        row.expected.present_in_temp = with(row.files_in_temp, "Stubra.log.txt");
        rows.push_back(row);

        row.name = "the_logs_are_kept_beside_the_second_sundrift_log";
        // The .1 variant also keeps the logs. In the row further down, a .2 file does not.
        row.files_in_temp = with(installer_logs, "Sundrift.1.log.txt");
        row.expected.present_in_temp = with(row.files_in_temp, "Stubra.log.txt");
        rows.push_back(row);

        row.name = "a_folder_named_like_the_sundrift_log_keeps_the_logs";
        row.files_in_temp = installer_logs;
        // A folder with the keeping log's name counts the same as a file.
        row.folders_in_temp = {"Sundrift.log.txt"};
        row.expected.present_in_temp = with(row.files_in_temp, "Stubra.log.txt");
        rows.push_back(row);
    }
    {
        scenario row = installer_run("without_a_sundrift_log_the_logs_are_deleted");
        // Names close to the owned logs but differing in prefix, number or extension. They must
        // survive the deletion.
        const std::vector<std::string> not_owned = {"Plenta.log.txt", "Stubra.1.log.txt",
                                                    "Sundrift.2.log.txt", "Sundrift.log"};
        row.files_in_temp = installer_logs;
        row.files_in_temp.insert(row.files_in_temp.end(), not_owned.begin(), not_owned.end());
        row.expected.log_at_launch = launch_entries;
        row.expected.absent_from_temp = with(installer_logs, "Stubra.log.txt");
        row.expected.present_in_temp = not_owned;
        rows.push_back(row);
    }
    {
        scenario row = installer_run("two_runs_in_a_row_append_to_one_kept_log");
        row.files_in_temp = {"Sundrift.log.txt"};
        // Two runs share one kept log, so the four launch entries appear twice.
        row.runs = 2;
        std::vector<std::string> both_runs = launch_entries;
        both_runs.insert(both_runs.end(), launch_entries.begin(), launch_entries.end());
        row.expected.log_at_launch = both_runs;
        row.expected.log_after_run = both_runs;
        rows.push_back(row);
    }
    {
        scenario row = installer_run("a_log_that_cannot_be_opened_leaves_the_run_without_a_log");
        // The run still succeeds without a log, and the folder blocking it stays.
        row.folders_in_temp = {"Stubra.log.txt"};
        row.expected.present_in_temp = {"Stubra.log.txt"};
        rows.push_back(row);
    }
    {
        scenario row = installer_run("a_run_that_cannot_enter_its_work_folder_deletes_no_log");
        row.planted_work_folders = true;
        row.beyond_explain =
            "the work folder cannot be entered: folders are planted under its coming names";
        row.files_in_temp = installer_logs;
        row.expected.exit_code = 1;
        row.expected.message_boxes = {
            {"SetCurrentDirectory failed", "Unable to set Working Directory"}};
        row.expected.installer_command_line.reset();
        row.expected.work_folder_removed = false;
        // Log deletion is never reached, so all the logs stay, and the run's own log stays empty.
        row.expected.present_in_temp = installer_logs;
        row.expected.log_after_run = std::vector<std::string>{};
        rows.push_back(row);
    }
    {
        // The extraction cannot have the event its writes signal, so the
        // exception ends the run in the work folder: the log retention looks
        // there, and the logs in the temporary folder stay. Nothing of the
        // file being extracted is left behind.
        scenario row =
            installer_run("a_failure_in_the_work_folder_keeps_the_logs_in_the_temp_folder");
        row.failing_calls = "CreateEventA";
        row.beyond_explain = "the extraction's CreateEventA fails on the machine";
        row.files_in_temp = installer_logs;
        row.expected.exit_code = 1;
        // The box's title and body are expected exactly as given here, the error text being the
        // title.
        row.expected.message_boxes = {
            {"[CreateEvent failed: Access is denied. (5)]", "Unhandled Exception"}};
        row.expected.installer_command_line.reset();
        row.expected.work_folder_removed = false;
        // The work folder stays but must be empty.
        row.expected.work_folder_left = std::vector<std::string>{};
        row.expected.present_in_temp = with(installer_logs, "Stubra.log.txt");
        row.expected.log_after_run = std::vector<std::string>{};
        rows.push_back(row);
    }
    {
        // More than a 32-bit process can hold in one piece: the stub reads,
        // hashes and writes it a block at a time.
        scenario row = installer_run("a_file_of_1_gib_is_extracted_a_block_at_a_time");
        row.after_packing = mutation::file_of_1_gib;
        // data.bin is added by the mutation, so it appears only among the extracted files.
        row.expected.installer_folder = {"data.bin", "readme.txt", "setup.exe"};
        rows.push_back(row);
    }
    // The grouped rows are appended after the base rows, in this order.
    add_language_rows(rows);
    add_unicode_rows(rows);
    add_held_file_rows(rows);
    add_older_windows_rows(rows);
    return rows;
}

}  // namespace

const std::vector<scenario>& all_scenarios() {
    // A function-local static: built on the first call, with initialization safe across threads
    // since C++11, and shared by every caller after that.
    static const std::vector<scenario> rows = make_scenarios();
    return rows;
}

// Google Test finds this overload for a scenario parameter and prints only its name instead of a
// byte dump of the row.
void PrintTo(const scenario& row, std::ostream* out) {
    *out << row.name;
}

}  // namespace e2e
