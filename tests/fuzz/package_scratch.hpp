// A scratch folder of the process's own in which a fuzz target stores each
// input as a packed file and extracts it into a work folder two levels below:
//
//     <scratch>\packed.exe          the input, byte for byte
//     <scratch>\outer\work\         what the extraction may write to
//
// After each extraction the folders must show that nothing was written
// outside the work folder: the scratch folder holds only packed.exe,
// unchanged, and outer; outer holds only work; work holds only plain files,
// which are then deleted for the next input. A file name with one or two
// leading ".." components lands in one of the checked folders. A failed check
// ends the process through fuzz::fail.
#pragma once

#include <string>

namespace fuzz {

class package_scratch {
  public:
    // Makes the folders in the temporary folder.
    package_scratch();
    package_scratch(const package_scratch&) = delete;
    package_scratch& operator=(const package_scratch&) = delete;
    ~package_scratch();

    // Stores input as the packed file, extracts its package with the stub's
    // extraction, checks the folders and empties the work folder. Returns
    // whether the extraction accepted the package. The packed file stays
    // until the next input.
    bool extract(const std::string& input) const;

    const std::string& packed_file() const { return package_; }

  private:
    void empty_work_folder() const;

    std::string folder_;
    std::string outer_;
    std::string work_;
    std::string package_;
};

}  // namespace fuzz
