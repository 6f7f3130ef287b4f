# Which Windows build this machine can run under Wine, decided once per run.
# Sourced by the test, demo and benchmark scripts:
#
#   . scripts/windows-target.sh
#   choose_windows_target
#
# Some machines run 64-bit user code only: every 32-bit ELF program, Wine's
# 32-bit loader among them, fails there with "Exec format error". The probe
# starts that loader once. Where it runs, the Windows half tests the product,
# the i686 build, under the 32-bit loader. Where it does not, the i686
# stubra.exe is still built and checked without running it, and the Windows
# tests run against the x86_64 build of the same tree under Wine's 64-bit
# loader, in a 64-bit prefix.
#
# Sets and exports STUBRA_WINDOWS_WIDTH (32 or 64) and prints one line saying
# which way the run goes and why. A value already in the environment is kept
# and not probed again: an outer script has decided, or the user asks for a
# width (STUBRA_WINDOWS_WIDTH=64 tries the 64-bit way on any machine).
# Then sets:
#   windows_processor i686 or x86_64
#   windows_preset   the CMake preset of the build under test (windows, windows64)
#   windows_build    its build folder, absolute
#   wine_run         scripts/wine-run.sh with the options for that build's loader
#   wine_prefix      the prefix that build's programs run in
#   wine_loader_name how the line names the loader
# and, from scripts/debian-wine.sh, the paths of Wine's own programs.

. "$(dirname "${BASH_SOURCE[0]}")/debian-wine.sh"

probe_32_bit_programs() {
  local output
  if [ ! -x "$wine32_loader" ]; then
    probe_reason="Wine's 32-bit loader $wine32_loader is not installed"
    return 1
  fi
  if ! output=$("$wine32_loader" --version 2>&1); then
    probe_reason="Wine's 32-bit loader does not start: ${output##*: }"
    return 1
  fi
  probe_reason="Wine's 32-bit loader starts ($output)"
}

choose_windows_target() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  if [ -n "${STUBRA_WINDOWS_WIDTH:-}" ]; then
    case "$STUBRA_WINDOWS_WIDTH" in
      32 | 64) probe_reason="STUBRA_WINDOWS_WIDTH=$STUBRA_WINDOWS_WIDTH is set" ;;
      *) echo "STUBRA_WINDOWS_WIDTH must be 32 or 64, not '$STUBRA_WINDOWS_WIDTH'" >&2; return 2 ;;
    esac
  elif probe_32_bit_programs; then
    STUBRA_WINDOWS_WIDTH=32
  else
    STUBRA_WINDOWS_WIDTH=64
  fi
  export STUBRA_WINDOWS_WIDTH
  if [ "$STUBRA_WINDOWS_WIDTH" = 32 ]; then
    windows_processor=i686
    windows_preset=windows
    windows_build=$root/build/windows
    wine_run=("$root/scripts/wine-run.sh")
    wine_prefix=$windows_build/wine/win32
    wine_loader_name="Wine's 32-bit loader"
  else
    windows_processor=x86_64
    windows_preset=windows64
    windows_build=$root/build/windows64
    wine_run=("$root/scripts/wine-run.sh" --wine64)
    wine_prefix=$windows_build/wine/win64
    wine_loader_name="Wine's 64-bit loader"
  fi
  if [ -z "${STUBRA_WINDOWS_TARGET_SAID:-}" ]; then
    echo "== windows target: the $windows_processor build under $wine_loader_name, because $probe_reason"
    export STUBRA_WINDOWS_TARGET_SAID=1
  fi
}
