#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build folder, never in
# the user's own ~/.wine.
#
#   wine-run.sh [--arch win32|win64] [--wine64] [--no-display] [--again-after-wine-crash]
#               PREFIX PROGRAM [ARG...]
#
# PREFIX is created and initialised on first use (once, guarded by a lock, so
# that parallel tests share one initialisation); --arch chooses its kind then:
# win32 (the default) is a 32-bit Windows, where IsWow64Process says no; win64
# is a 64-bit Windows, where a 32-bit program runs under WoW64.
# --wine64 runs everything, the prefix's making included, with Wine's 64-bit
# loader, for machines that run no 32-bit programs: the wine command would
# start the 32-bit loader whenever it is installed. It implies --arch win64,
# and only x86_64 programs run that way.
# --no-display hides any X display from Wine: a message box then returns at
# once with an error instead of waiting for a click. Without it the program
# gets the caller's DISPLAY, or a private Xvfb when the caller has none.
# --again-after-wine-crash runs the program once more, saying so on standard
# error, when Wine's own process dies of SIGSEGV (exit status 139). Wine 8
# has a race in its signal handling as a thread ends: here 1 run in 100 to
# 300 of one unit-test program died so after its test had passed, which in a
# suite of hundreds of such runs fails many a run of the suite. A Windows
# program's own access violation ends with its exception code's low byte
# instead (5), so such a program is never run twice. The test executables run
# with it.
# The exit status is Wine's, which keeps only the low 8 bits of the program's
# exit code.
set -euo pipefail

. "$(dirname "$0")/debian-wine.sh"

arch=win32
loader=wine
display=inherit
again_after_wine_crash=no
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) arch=$2; shift 2 ;;
    --wine64) arch=win64; loader=$wine64_loader; shift ;;
    --no-display) display=none; shift ;;
    --again-after-wine-crash) again_after_wine_crash=yes; shift ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ]; then
  echo "usage: wine-run.sh [--arch win32|win64] [--wine64] [--no-display] [--again-after-wine-crash] PREFIX PROGRAM [ARG...]" >&2
  exit 2
fi
prefix=$(realpath -m "$1")
shift

export WINEPREFIX=$prefix
# Host text is UTF-8, so arguments and paths reach Wine whole; Wine's own
# ANSI code page for the "C" language is then 1252, as on a Western Windows,
# for every program whose manifest does not ask for UTF-8.
export LC_ALL=C.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
# Skips the offers to install Mono and Gecko while the prefix is created.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

if [ "$loader" = "$wine64_loader" ]; then
  # Wine starts its helper processes with the loader named here.
  export WINELOADER=$wine64_loader
fi

# The 64-bit loader creates a 64-bit prefix; afterwards the usual wine
# command runs 32-bit programs in either kind.
loader_for_init() {
  if [ "$arch" = win64 ]; then
    echo "$wine64_loader"
  else
    echo "$loader"
  fi
}

# Windows live on a virtual desktop, one X window: with no window manager
# under Xvfb, Wine would otherwise wait two seconds for every closed dialog
# to be withdrawn.
use_virtual_desktop() {
  DISPLAY='' "$loader" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
  DISPLAY='' "$loader" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f
}

initialise_prefix() {
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.stubra-ready" ]; then
    rm -rf "$prefix"
    WINEARCH=$arch DISPLAY='' "$(loader_for_init)" wineboot -i >/dev/null 2>&1
    use_virtual_desktop >/dev/null 2>&1
    wineserver -w
    touch "$prefix/.stubra-ready"
  fi
  flock -u 9
  exec 9>&-
}

[ -f "$prefix/.stubra-ready" ] || initialise_prefix

# The loader, once more when Wine's own process died of SIGSEGV and the
# caller asked for that.
run_loader() {
  if [ "$again_after_wine_crash" = no ]; then
    exec "$loader" "$@"
  fi
  local status=0
  "$loader" "$@" || status=$?
  if [ "$status" -eq 139 ]; then
    echo "wine-run.sh: Wine's own process died of SIGSEGV; running $1 once more" >&2
    status=0
    "$loader" "$@" || status=$?
  fi
  exit "$status"
}

case "$display" in
  none) DISPLAY='' run_loader "$@" ;;
  inherit)
    if [ -n "${DISPLAY:-}" ]; then
      run_loader "$@"
    fi
    # Waits for Wine's own processes too, so that the private Xvfb is not
    # taken away under them.
    exec xvfb-run -a bash -c 'status=0; "$0" "$@" || status=$?; wineserver -w; exit $status' "$loader" "$@"
    ;;
esac
