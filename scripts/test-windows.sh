#!/usr/bin/env bash
# The Windows half of the test suite, on a private Xvfb display:
#
#   scripts/test-windows.sh [NATIVE_BUILD]
#
# Where this machine runs 32-bit programs: builds stubra.exe and the tests for
# i686 (preset "windows", build/windows), runs the unit tests under Wine's
# 32-bit loader, then the end-to-end scenario table and the code-signing test
# against stubra.exe in a 32-bit and a 64-bit prefix.
# Where it does not: builds the i686 stubra.exe and stubra-pack.exe and checks
# them without running them, then builds the same tree for x86_64 (preset
# "windows64", build/windows64) and runs the unit tests, the end-to-end table
# and the signing test against that build under Wine's 64-bit loader, in a
# 64-bit prefix. scripts/windows-target.sh decides which, once per run.
#
# The end-to-end test program is a host program from the native build
# NATIVE_BUILD (default build/debug, preset "debug"), built here if needed; it
# packs with the Windows build's stubra-pack.exe, under Wine, and the
# publisher's build packs stubra.exe with NATIVE_BUILD's stubra-pack, as the
# Linux bundle does. Wine prefixes
# live in the build folder's wine/ and are made on first use. What cannot run here is listed at the end with its reason; the
# script fails when anything that ran failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
native=$(realpath -m "${1:-build/debug}")
. scripts/windows-target.sh
choose_windows_target
prefixes=$windows_build/wine

skipped=()
skip() { skipped+=("$1: $2"); }

if [ "$STUBRA_WINDOWS_WIDTH" = 64 ]; then
  echo "== i686 build of stubra.exe and stubra-pack.exe, checked without running them"
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target check_stubra_exe check_stubra_pack_exe
  skip "the i686 build's unit tests, end-to-end table and signing test" \
    "this machine runs no 32-bit programs ($probe_reason); the x86_64 build's run instead"
  skip "a 32-bit stub under WoW64 starting executable64" \
    "needs Wine's 32-bit loader; the width rows expect executable32 from the 64-bit stub, which is no WoW64 process"
  skip "the rows and tests that need a 32-bit prefix" \
    "Wine's 64-bit loader makes none; they run in the 64-bit prefix and say so"
fi

echo "== windows build ($windows_preset)"
cmake --preset "$windows_preset" >/dev/null
cmake --build --preset "$windows_preset"

if [ "$native" = "$root/build/debug" ]; then
  cmake --preset debug >/dev/null
fi
cmake --build "$native" --target stubra_e2e_test stubra-pack

# What Wine cannot show runs in the native build only; where those tests are
# declared says what they are and why (stubra_native_only).
while IFS= read -r line; do
  if [ -n "$line" ]; then
    skip "${line%%: *}" "native only: ${line#*: }"
  fi
done <"$native/native-only-tests.txt"

xvfb_pid=
stop_wine_and_display() {
  local prefix
  for prefix in "$prefixes"/win32 "$prefixes"/win64; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap stop_wine_and_display EXIT

# Made before the tests start, so that no test's time goes into it.
echo "== wine prefixes"
if [ "$STUBRA_WINDOWS_WIDTH" = 32 ]; then
  prefix_kinds=(win32 win64)
else
  prefix_kinds=(win64)
fi
for arch in "${prefix_kinds[@]}"; do
  if [ ! -f "$prefixes/$arch/.stubra-ready" ]; then
    start=$(date +%s%N)
    "${wine_run[@]}" --arch "$arch" --no-display "$prefixes/$arch" cmd /c exit
    echo "$arch prefix made in $((($(date +%s%N) - start) / 1000000)) ms"
  fi
done

# Debian's wineserver command ends the server the moment its last client
# leaves (-p0). A unit test that starts in that moment dies with "wine client
# error:0: recvmsg: Connection reset by peer", which parallel tests hit now and
# then. So one server stays up while the unit tests run. Its service processes
# are started first, with no output to hold: each one keeps the standard
# output of the program that started it for as long as the server lives, and
# CTest reads a test's output to its end. The end-to-end tests run without it,
# since their windows need the desktop started with the X display.
hold_wineserver() {
  # The server of the prefix's making may still be up; a second one would
  # refuse to start.
  release_wineserver
  WINEPREFIX=$wine_prefix "$wineserver_program" --persistent
  "${wine_run[@]}" --no-display "$wine_prefix" cmd /c exit </dev/null >/dev/null 2>&1
}
release_wineserver() {
  WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$wine_prefix wineserver -w
}

echo "== unit tests under $wine_loader_name"
# Both parts run whatever the other shows; the script fails if either does.
status=0
hold_wineserver
ctest --preset "$windows_preset" || status=1
release_wineserver
# What a test skips says why, after GoogleTest's "Skipped" line: where Wine
# differs from Windows (SKIP_WHERE_WINE_DIFFERS), or what the target cannot do.
skips_in() {
  awk '/^\[ RUN      \] / { test = $4 } /: Skipped$/ { getline; print test ": " $0 }' "$1"
}
while IFS= read -r line; do
  skipped+=("$line")
done < <(skips_in "$windows_build/Testing/Temporary/LastTest.log")

echo "== end-to-end under $wine_loader_name"
display_file=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
until [ -s "$display_file" ]; do
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
export DISPLAY=:$(cat "$display_file")
rm -f "$display_file"

# A stub that waits on a program which never ends would hold the suite for
# ever; twenty minutes is many times what the table takes. The output is kept
# for the list of what was skipped.
e2e_log=$windows_build/e2e.log
STUBRA_E2E_TARGET=wine \
STUBRA_E2E_WINDOWS_WIDTH=$STUBRA_WINDOWS_WIDTH \
STUBRA_E2E_STUB=$windows_build/bootstrap/stubra.exe \
STUBRA_E2E_INSTALLER=$windows_build/tests/fake_installer/stubra-fake-installer.exe \
STUBRA_E2E_EVENT_HOLDER=$windows_build/tests/event_holder/stubra-event-holder.exe \
STUBRA_E2E_FILE_HOLDER=$windows_build/tests/file_holder/stubra-file-holder.exe \
STUBRA_E2E_HARNESS=$windows_build/tests/wine_harness/stubra-wine-harness.exe \
STUBRA_E2E_PACK=$windows_build/tools/pack/stubra-pack.exe \
STUBRA_E2E_WINE_RUN=$root/scripts/wine-run.sh \
STUBRA_E2E_WINE_PREFIXES=$prefixes \
STUBRA_E2E_NATIVE_BUILD=$native \
STUBRA_E2E_SOURCE=$root \
  timeout --kill-after=10 1200 "$native/tests/e2e/stubra_e2e_test" | tee "$e2e_log" ||
  status=1
while IFS= read -r line; do
  skipped+=("$line")
done < <(skips_in "$e2e_log")

echo "== windows half: $([ $status -eq 0 ] && echo passed || echo FAILED) with the $windows_processor build under $wine_loader_name"
for line in "${skipped[@]}"; do
  echo "skipped: $line"
done
exit $status
