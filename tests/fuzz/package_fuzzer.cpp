// The package walk and the extraction against any bytes: each input is a
// packed file, extracted in a scratch folder whose folders must show that
// nothing was written outside the work folder (package_scratch.hpp). Any
// result of the extraction is fine, as long as the folders are.
//
// The extraction's message boxes go to standard error natively; the fuzzing
// command closes it (libFuzzer's -close_fd_mask=2).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_support.hpp"
#include "tests/fuzz/package_scratch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::package_scratch scratch;
    scratch.extract(fuzz::bytes_of(data, size));
    return 0;
}
