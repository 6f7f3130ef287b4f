#!/usr/bin/env bash
# Peak resident memory of a packed native stub run to its end (scan, verify,
# extract, start a trivial installer, remove the work folder), for payloads
# of 16 KiB, 16 MiB, 256 MiB and 1 GiB, and each one's excess over the 16 KiB
# run: what holding the payload costs. Prints the largest peak of several
# runs of each.
#
#   bench/packed_run_memory.sh [BUILD_FOLDER] [RUNS]      (default build/release, 1)
#
# The 1 GiB payload needs about 3 GiB in /tmp while it is measured: the
# payload, the packed stub and the extracted copy. Each is removed as soon as
# it has served, and everything at exit.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
runs=${2:-1}
work=$(mktemp -d /tmp/stubra-bench-memory-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/temp"
printf '#!/bin/sh\nexit 0\n' >"$work/setup.sh"

# Packs a payload of the given number of KiB of random bytes beside the
# installer; the payload file goes once it is packed.
pack_payload() {
    head -c $(($1 * 1024)) /dev/urandom >"$work/payload.bin"
    "$build/tools/pack/stubra-pack" build --stub "$build/bootstrap/stubra" --output "$work/packed" \
        --value executable32=setup.sh --value executable64=setup.sh \
        --file "" setup.sh "$work/setup.sh" \
        --file payload payload.bin "$work/payload.bin" >/dev/null
    rm "$work/payload.bin"
}

# The peak resident set of one run of the packed stub, in KiB.
peak_kib() {
    TMPDIR="$work/temp" /usr/bin/time -f %M -o "$work/peak" "$work/packed" >/dev/null
    cat "$work/peak"
}

largest_peak_kib() {
    for _ in $(seq "$runs"); do peak_kib; done | sort -n | tail -1
}

printf '%-10s %14s %14s\n' payload "peak (MiB)" "excess (MiB)"
base=
for size in 16:"16 KiB" 16384:"16 MiB" 262144:"256 MiB" 1048576:"1 GiB"; do
    pack_payload "${size%%:*}"
    peak=$(largest_peak_kib)
    rm "$work/packed"
    base=${base:-$peak}
    printf '%-10s %14.1f %14.1f\n' "${size#*:}" "$(echo "scale=2; $peak / 1024" | bc)" \
        "$(echo "scale=2; ($peak - $base) / 1024" | bc)"
done
