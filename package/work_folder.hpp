// The run's work folder: a fresh folder under the temporary folder, named for
// the run's start time, and the paths the run derives from it.
#pragma once

#include <cstdint>
#include <string>

namespace stubra {

class work_folder {
  public:
    // The work folder of a run that starts at start_time (seconds since
    // 1970-01-01 UTC) in temp_folder (with its trailing backslash): "ORVNT",
    // the low 32 bits of the start time printed as a signed number, and a
    // backslash.
    static work_folder for_run(const std::string& temp_folder, std::int64_t start_time);

    // The work folder at path, normally with its trailing backslash.
    explicit work_folder(std::string path);

    // With its trailing backslash: files go in at path() + their names.
    const std::string& path() const { return path_; }

    // Without its trailing backslash, as the package's values see it under
    // "source".
    const std::string& without_separator() const { return without_separator_; }

    // The folder that holds the work folder: the path cut before the
    // backslash in front of the work folder's name, so "C:\T\ORVNT1\" (or
    // "C:\T\ORVNT1") gives "C:\T", normally the temporary folder without its
    // trailing backslash. A drive root keeps its backslash ("R:\ORVNT1\" gives
    // "R:\"), since "R:" would name the current folder of drive R. Empty when
    // no backslash precedes the name ("ORVNT1\", "\ORVNT1\", ""). The
    // installer starts here, and the run steps back here before it removes
    // the work folder.
    const std::string& parent() const { return parent_; }

    // The MSI log file: Plenta_msi.log.txt in the parent, with one backslash
    // also when that is a drive root.
    const std::string& msi_log_path() const { return msi_log_path_; }

  private:
    std::string path_;
    std::string without_separator_;
    std::string parent_;
    std::string msi_log_path_;
};

}  // namespace stubra
