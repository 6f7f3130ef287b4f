// What only the native build shows: explain answers the language rules from
// the values it is given alone, and neither reads nor writes the registry of
// the machine that runs it, here the POSIX layer's store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "package/package_writer.hpp"
#include "platform/posix/test_environment.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/test_scratch_key.hpp"
#include "platform/win32.hpp"
#include "tools/pack/pack_cli.hpp"

namespace stubra {

namespace {

namespace stdfs = std::filesystem;

// A folder of the test's own, removed with what it holds.
class scratch_directory {
  public:
    // The folder name takes a number from std::random_device, so two runs side by side are
    // unlikely to share a folder. create_directory throws if the folder cannot be made.
    scratch_directory()
        : path_(stdfs::temp_directory_path() /
                ("stubra-explain-posix-" + std::to_string(std::random_device()()))) {
        stdfs::create_directory(path_);
    }
    // Copies are deleted so that only one object ever removes the folder.
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;
    // remove_all removes the folder together with everything below it, including the registry
    // store the test points into it.
    ~scratch_directory() { stdfs::remove_all(path_); }

    const stdfs::path& path() const { return path_; }

  private:
    stdfs::path path_;
};

// Every file below the folder with its bytes.
std::map<std::string, std::string> files_below(const stdfs::path& folder) {
    std::map<std::string, std::string> files;
    // The keys are full paths and only regular files are kept. Comparing two such maps therefore
    // compares the name and bytes of every file in the store.
    for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[entry.path().string()] = bytes.str();
        }
    }
    return files;
}

// EXPECT rather than ASSERT, so the caller still gets the output to check even when pack_main
// fails. The failure shows err's text.
std::string explain(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(pack_main(arguments, out, err), pack_success) << err.str();
    return out.str();
}

TEST(explain_posix, neither_reads_nor_writes_the_registry_of_the_machine) {
    const scratch_directory folder;
    // Points the POSIX layer's registry store at a folder inside the scratch directory. The test's
    // writes stay out of any real store, and any write by explain shows up as a changed file.
    const test_support::scoped_environment store("WIN32_POSIX_REGISTRY",
                                                 (folder.path() / "registry").c_str());
    // Records a Lang value on this machine. If explain read the machine's registry instead of its
    // arguments, this value would reach its output.
    platform::registry_key misc;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Kelvane\\Plenta\\Misc", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, misc.receive(), nullptr),
              ERROR_SUCCESS);
    const std::string recorded = utf16_bytes(L"FR");
    ASSERT_EQ(RegSetValueExW(misc.get(), L"Lang", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(recorded.data()),
                             static_cast<DWORD>(recorded.size())),
              ERROR_SUCCESS);
    // A minimal package: stub image bytes padded with zeros, the stub record, one 32-bit
    // executable file record and the closing marker.
    const std::string packed = (folder.path() / "packed.exe").string();
    {
        std::ofstream out(packed, std::ios::binary);
        package_writer writer(out);
        writer.bytes("MZ stub image" + std::string(100, '\0'));
        writer.stub_record();
        writer.file_record("executable32", "setup.exe", "MZ");
        writer.marker();
    }
    // The snapshot is taken after the test's own write, so only changes made by explain would
    // differ.
    const std::map<std::string, std::string> before = files_below(folder.path() / "registry");

    // Run once with no given registry values and once with one given. The given value sits under a
    // different key from the one written to the store above.
    const std::string without = explain({"explain", packed, "--width", "32"});
    const std::string given = explain({"explain", packed, "--width", "32", "--lang-value",
                                       "SOFTWARE\\Kelvane\\Orvanta\\Misc\\Lang=IT"});

    // The lookup is asked but answered none, even though the machine's store holds a value. This
    // shows explain did not read the machine's registry.
    EXPECT_NE(without.find("\"Lang\": none\nlanguage option: none\n"), std::string::npos)
        << without;
    // The option can only come from the --lang-value argument.
    EXPECT_NE(given.find("language option: \"/L1040 \"\n"), std::string::npos) << given;
    // Unchanged store files show that explain wrote nothing to the registry.
    EXPECT_EQ(files_below(folder.path() / "registry"), before);
}

}  // namespace

}  // namespace stubra
