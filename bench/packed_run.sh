#!/usr/bin/env bash
# A packed stub carrying a 256 MiB payload, run to its end (scan, verify,
# extract, start a trivial installer, remove the work folder), against three
# baselines on the same payload file: `openssl md5` alone and `md5sum` alone,
# the floor of one MD5 pass, and `md5sum` followed by `cp`. Prints the median
# of several runs of each and the stub's ratio to each. openssl (Debian's
# openssl) is installed when missing.
#
#   bench/packed_run.sh [BUILD_FOLDER] [RUNS]      (default build/release, 5)
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v openssl >/dev/null 2>&1; then
  echo "== installing openssl"
  as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get install -y -qq --no-install-recommends openssl >/dev/null ||
    { as_root apt-get update -qq && as_root apt-get install -y -qq --no-install-recommends openssl >/dev/null; }
fi

build=${1:-build/release}
runs=${2:-5}
work=$(mktemp -d /tmp/stubra-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/temp"

head -c $((256 * 1024 * 1024)) /dev/urandom >"$work/payload.bin"
printf '#!/bin/sh\nexit 0\n' >"$work/setup.sh"
"$build/tools/pack/stubra-pack" build --stub "$build/bootstrap/stubra" --output "$work/packed" \
    --value executable32=setup.sh --value executable64=setup.sh \
    --file "" setup.sh "$work/setup.sh" \
    --file payload payload.bin "$work/payload.bin" >/dev/null

# Seconds of one run of the command given, as a decimal.
seconds_of() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo "scale=4; ($end - $start) / 1000000000" | bc
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

packed_run() { TMPDIR="$work/temp" "$work/packed"; }
openssl_only() { openssl md5 "$work/payload.bin"; }
hash_only() { md5sum "$work/payload.bin"; }
hash_and_copy() { md5sum "$work/payload.bin" && cp "$work/payload.bin" "$work/temp/copy.bin" && rm "$work/temp/copy.bin"; }

# The runs come in rounds, one of each in a round, so that a changing load
# touches every command alike; the stub and openssl md5 also as pairs.
: >"$work/stub" && : >"$work/openssl" && : >"$work/md5sum" && : >"$work/copy" && : >"$work/ratios"
for _ in $(seq "$runs"); do
  stub=$(seconds_of packed_run)
  openssl=$(seconds_of openssl_only)
  echo "$stub" >>"$work/stub"
  echo "$openssl" >>"$work/openssl"
  echo "scale=4; $stub / $openssl" | bc >>"$work/ratios"
  seconds_of hash_only >>"$work/md5sum"
  seconds_of hash_and_copy >>"$work/copy"
done
stub_times=$(median <"$work/stub")
openssl_times=$(median <"$work/openssl")
hash_times=$(median <"$work/md5sum")
copy_times=$(median <"$work/copy")

printf '%-34s %10s\n' "median of $runs rounds" seconds
printf '%-34s %10.3f\n' "packed stub, 256 MiB payload" "$stub_times"
printf '%-34s %10.3f\n' "openssl md5 of the payload" "$openssl_times"
printf '%-34s %10.3f\n' "md5sum of the payload" "$hash_times"
printf '%-34s %10.3f\n' "md5sum + cp of the payload" "$copy_times"
printf '%-34s %10.2f\n' "ratio stub / openssl md5" "$(echo "scale=4; $stub_times / $openssl_times" | bc)"
printf '%-34s %10.2f\n' "  median of the pairs' own ratios" "$(median <"$work/ratios")"
printf '%-34s %10.2f\n' "ratio stub / md5sum" "$(echo "scale=4; $stub_times / $hash_times" | bc)"
printf '%-34s %10.2f\n' "ratio stub / md5sum + cp" "$(echo "scale=4; $stub_times / $copy_times" | bc)"
