#!/usr/bin/env bash
# Packed runs of stubra.exe in a row under Wine, each checked as a user would
# see it: it hands back its installer's exit code (a different one each run)
# and leaves no work folder behind. The native soak with the descriptor and
# named-object checks is a test of the suite (tests/e2e/soak_test.cpp).
#
#   bench/soak_wine.sh [NATIVE_BUILD] [RUNS]      (default build/release, 50)
#
# Runs the build that scripts/windows-target.sh chooses for this machine, as
# bench/packed_run_wine.sh does, and needs stubra-pack in NATIVE_BUILD.
# Prints the number of runs and the seconds they took; fails at the first run
# that shows anything else.
set -euo pipefail
cd "$(dirname "$0")/.."

native=${1:-build/release}
runs=${2:-50}
. bench/wine_run_setup.sh soak

"$native/tools/pack/stubra-pack" build --stub "$windows/bootstrap/stubra.exe" --output "$work/soak.exe" \
    --value executable32=setup.exe --value executable64=setup.exe --value 'parameters=/S ' \
    --file "" setup.exe "$windows/tests/fake_installer/stubra-fake-installer.exe" \
    --file readme readme.txt README.md >/dev/null

start=$(date +%s%N)
for run in $(seq "$runs"); do
  expected=$(printf 'exit code: 0x%08X' "$run")
  report=$(STUBRA_FAKE_INSTALLER_EXIT_CODE=$run "${wine_run[@]}" --no-display "$prefix" \
      "$windows/tests/wine_harness/stubra-wine-harness.exe" \
      --temp "$(windows_path "$work/temp")" "$(windows_path "$work/soak.exe")" 2>/dev/null)
  [ "$report" = "$expected" ] || { echo "run $run: expected \"$expected\", saw: $report" >&2; exit 1; }
  left=$(find "$work/temp" -maxdepth 1 -name 'ORVNT*')
  [ -z "$left" ] || { echo "run $run left its work folder: $left" >&2; exit 1; }
done
end=$(date +%s%N)
echo "$runs runs of $windows_processor stubra.exe under $wine_loader_name: each returned its installer's exit code and left no work folder ($(((end - start) / 1000000)) ms)"
