#!/usr/bin/env bash
# stubra.exe against its NSIS peer under Wine. Both carry the same installer,
# the fake installer, and the same payload, in two shapes: one file of random
# bytes (256 MiB by default), and 2000 files of 8 KiB each. The peer is made by
# makensis from bench/nsis_peer.nsi: stored without compression, CRC-checked,
# extracted into a fresh folder in %TEMP%, the installer started and waited
# for (ExecWait), the folder removed (RMDir /r), no window. Each run goes from
# the start of Wine to the harness's report, as in bench/packed_run_wine.sh.
# The runs come in pairs, one of each, the first of a pair alternating
# between them; for each shape the script prints the median of each, their
# ratio stubra.exe / NSIS and the median of the pairs' own ratios. Then one
# more run of each, started straight by Wine's loader under /usr/bin/time,
# gives its peak resident memory (that run extracts into the prefix's own
# %TEMP%; the memory of a program that the harness starts does not reach
# /usr/bin/time).
#
#   bench/peer_run_wine.sh [NATIVE_BUILD] [RUNS] [PAYLOAD_MIB]
#                                          (default build/release, 5, 256)
#
# Two pairings, each in a 64-bit prefix:
# - the product as users run it: the i686 stubra.exe (preset windows) against
#   NSIS's x86 stub, both 32-bit programs under Wine's 32-bit loader, in the
#   64-bit prefix of the windows build. Only where the machine runs 32-bit
#   programs; elsewhere the script says why it left this pairing out.
# - the test vehicle: the x86_64 stubra.exe (preset windows64) against NSIS's
#   amd64 stub under Wine's 64-bit loader, in the prefix of the windows64
#   build. Where Debian's NSIS has no amd64 stub, the script says so and
#   leaves this pairing out.
# stubra-pack comes from NATIVE_BUILD (built here for build/release).
# makensis (Debian's nsis) and /usr/bin/time (Debian's time) are installed
# when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

native=${1:-build/release}
runs=${2:-5}
payload_mib=${3:-256}
many_files=2000
many_kib=8

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# COMMAND PACKAGE: installs the package when the command is missing.
install_for() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "== installing $2 for $1"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get install -y -qq --no-install-recommends "$2" >/dev/null ||
    { as_root apt-get update -qq && as_root apt-get install -y -qq --no-install-recommends "$2" >/dev/null; }
}
install_for makensis nsis
install_for /usr/bin/time time

. scripts/windows-target.sh
nsis_dir=$(makensis -HDRINFO | tr ',' '\n' | sed -n 's/^.*NSISDIR=//p')
nsis_version=$(makensis -VERSION)

if [ "$native" = build/release ]; then
  cmake --preset release >/dev/null
fi
cmake --build "$native" --target stubra-pack >/dev/null
work=$(mktemp -d /tmp/stubra-bench-peer-XXXXXX)
trap 'rm -rf "$work"' EXIT

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

head -c $((payload_mib * 1024 * 1024)) /dev/urandom >"$work/payload.bin"
mkdir "$work/files"
for index in $(seq "$many_files"); do
  head -c $((many_kib * 1024)) /dev/urandom >"$work/files/file$index.bin"
done
many_file_arguments=()
for file in "$work"/files/*; do
  many_file_arguments+=(--file "" "$(basename "$file")" "$file")
done

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
seconds() { awk "BEGIN { printf \"%.3f\", $1 / 1000 }"; }
mib() { awk "BEGIN { printf \"%.1f\", $1 / 1024 }"; }

# One pairing: WIDTH (i686 or x86_64), the Windows build folder, the NSIS
# target and the wine-run.sh command with its prefix. Builds the stub, packs
# both shapes for both programs, and prints a table for each shape.
run_pairing() {
  local width=$1 preset=$2 nsis_target=$3
  shift 3
  local wine_run=("$@")
  local windows=$PWD/build/$preset
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target stubra stubra-fake-installer stubra-wine-harness >/dev/null
  local installer=$windows/tests/fake_installer/stubra-fake-installer.exe
  local harness=$windows/tests/wine_harness/stubra-wine-harness.exe
  local pairing=$work/$width
  mkdir -p "$pairing/temp"

  # Milliseconds of one run of the program given under the harness; fails
  # unless the program returned the installer's exit code, 0.
  milliseconds_of() {
    local start end report
    start=$(date +%s%N)
    report=$("${wine_run[@]}" "$harness" --temp "$(windows_path "$pairing/temp")" "$(windows_path "$1")")
    end=$(date +%s%N)
    [ "$report" = "exit code: 0x00000000" ] || { echo "unexpected run of $1: $report" >&2; exit 1; }
    echo $(((end - start) / 1000000))
  }

  # Peak resident memory in KiB of one run of the program given, started
  # straight by Wine's loader (/usr/bin/time's %M); fails unless it ended
  # with 0.
  peak_kib_of() {
    /usr/bin/time -f %M -o "$pairing/peak" "${wine_run[@]}" "$1" ||
      { echo "unexpected run of $1: exit status $?" >&2; exit 1; }
    cat "$pairing/peak"
  }

  # SHAPE DESCRIPTION STUBRA_PACK_ARGUMENTS... -- MAKENSIS_DEFINE
  compare_shape() {
    local shape=$1 description=$2
    shift 2
    local pack_arguments=()
    while [ "$1" != -- ]; do
      pack_arguments+=("$1")
      shift
    done
    local nsis_define=$2
    local ours_exe=$pairing/$shape-stubra.exe theirs_exe=$pairing/$shape-nsis.exe
    # Both executable values: a 32-bit stub in a 64-bit prefix starts
    # executable64, a 64-bit one executable32.
    "$native/tools/pack/stubra-pack" build --stub "$windows/bootstrap/stubra.exe" --output "$ours_exe" \
        --value executable32=setup.exe --value executable64=setup.exe \
        --file "" setup.exe "$installer" "${pack_arguments[@]}" >/dev/null
    makensis -V2 "-DTARGET=$nsis_target" "-DINSTALLER=$installer" "$nsis_define" \
        "-DOUTPUT=$theirs_exe" bench/nsis_peer.nsi >/dev/null

    # One run of each first, so that the prefix is made, Wine's server is up
    # and both files have been read once.
    milliseconds_of "$ours_exe" >/dev/null
    milliseconds_of "$theirs_exe" >/dev/null
    : >"$pairing/ours"
    : >"$pairing/theirs"
    : >"$pairing/ratios"
    local pair ours theirs
    for pair in $(seq "$runs"); do
      if [ $((pair % 2)) -eq 1 ]; then
        ours=$(milliseconds_of "$ours_exe")
        theirs=$(milliseconds_of "$theirs_exe")
      else
        theirs=$(milliseconds_of "$theirs_exe")
        ours=$(milliseconds_of "$ours_exe")
      fi
      echo "$ours" >>"$pairing/ours"
      echo "$theirs" >>"$pairing/theirs"
      awk "BEGIN { print $ours / $theirs }" >>"$pairing/ratios"
    done
    local ours_peak theirs_peak ours_ms theirs_ms
    ours_peak=$(peak_kib_of "$ours_exe")
    theirs_peak=$(peak_kib_of "$theirs_exe")
    ours_ms=$(median <"$pairing/ours")
    theirs_ms=$(median <"$pairing/theirs")
    printf '%-48s %10s\n' "median of $runs pairs, $description" seconds
    printf '%-48s %10s\n' "stubra.exe ($width)" "$(seconds "$ours_ms")"
    printf '%-48s %10s\n' "NSIS ($nsis_target)" "$(seconds "$theirs_ms")"
    printf '%-48s %10.2f\n' "ratio stubra.exe / NSIS, of the medians" "$(awk "BEGIN { print $ours_ms / $theirs_ms }")"
    printf '%-48s %10.2f\n' "median of the pairs' own ratios" "$(median <"$pairing/ratios")"
    printf '%-48s %10s\n' "peak resident memory, one run each" MiB
    printf '%-48s %10s\n' "stubra.exe" "$(mib "$ours_peak")"
    printf '%-48s %10s\n' "NSIS" "$(mib "$theirs_peak")"
  }

  compare_shape one "one file of $payload_mib MiB" \
      --file payload payload.bin "$work/payload.bin" -- "-DPAYLOAD=$work/payload.bin"
  compare_shape many "$many_files files of $many_kib KiB" \
      "${many_file_arguments[@]}" -- "-DPAYLOAD_FOLDER=$work/files"
}

echo "== peer bench: stubra.exe against NSIS $nsis_version, in 64-bit prefixes"
if ! probe_32_bit_programs; then
  echo "== i686 stubra.exe against NSIS's x86 stub under Wine's 32-bit loader: left out, since this machine runs no 32-bit programs ($probe_reason)"
elif [ ! -f "$nsis_dir/Stubs/zlib-x86-unicode" ]; then
  echo "== i686 stubra.exe against NSIS's x86 stub: left out, since this NSIS has no x86 stub in $nsis_dir/Stubs"
else
  echo "== i686 stubra.exe against NSIS's x86 stub, both under Wine's 32-bit loader (the product as users run it)"
  run_pairing i686 windows x86-unicode \
      scripts/wine-run.sh --arch win64 --no-display "$PWD/build/windows/wine/win64"
fi
if [ ! -f "$nsis_dir/Stubs/zlib-amd64-unicode" ]; then
  echo "== x86_64 stubra.exe against NSIS's amd64 stub: left out, since this NSIS has no amd64 stub in $nsis_dir/Stubs"
else
  echo "== x86_64 stubra.exe against NSIS's amd64 stub, both under Wine's 64-bit loader"
  run_pairing x86_64 windows64 amd64-unicode \
      scripts/wine-run.sh --wine64 --no-display "$PWD/build/windows64/wine/win64"
fi
