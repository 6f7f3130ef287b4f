#!/usr/bin/env bash
# Fuzzes the parsers of outside input with libFuzzer, one target after the
# other: builds the targets with the preset fuzz (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer, the C++ library's assertions) and runs each from
# its seed corpus in tests/fuzz/corpus/TARGET with its dictionary. Inputs that
# reach new code gather in build/fuzz/corpus/TARGET and seed the next run of
# that target; an input that crashes, fails a check or runs longer than 10 s
# is kept in build/fuzz/findings/TARGET/. libFuzzer's output goes to
# build/fuzz/logs/TARGET.log too, and a line per target sums it up. Exits with
# 0 only when every execution of every target ran clean.
#   scripts/fuzz.sh [--seconds N | --runs N] [TARGET]
#     --seconds N  fuzz each target for N seconds (default 60)
#     --runs N     fuzz each target for N executions instead
#     TARGET       one target alone, else all of them in turn:
#                  package, command-line, expand-values, language-option,
#                  pack-list-explain
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(package command-line expand-values language-option pack-list-explain)
usage="usage: scripts/fuzz.sh [--seconds N | --runs N] [TARGET], TARGET one of: ${targets[*]}"
budget=(-max_total_time=60)
chosen=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --seconds) budget=(-max_total_time="${2:?$usage}"); shift 2 ;;
    --runs) budget=(-runs="${2:?$usage}"); shift 2 ;;
    *)
      [[ " ${targets[*]} " == *" $1 "* && ${#chosen[@]} -eq 0 ]] || { echo "$usage" >&2; exit 2; }
      chosen=("$1"); shift ;;
  esac
done
[[ ${#chosen[@]} -gt 0 ]] || chosen=("${targets[@]}")

# The seed folders and dictionaries of a target: its own, and for the packer's
# list and explain, which read packed files, the package target's too.
seeds_of() {
  echo "tests/fuzz/corpus/$1"
  [[ $1 != pack-list-explain ]] || echo tests/fuzz/corpus/package
}
dictionary_of() {
  local dictionary=build/fuzz/dictionaries/$1.dict
  cat "tests/fuzz/$1.dict" >"$dictionary"
  [[ $1 != pack-list-explain ]] || cat tests/fuzz/package.dict >>"$dictionary"
  echo "$dictionary"
}

# The package targets' message boxes go to standard error, which they have
# closed (-close_fd_mask=2); libFuzzer and the sanitizers report on a copy.
quiet_of() {
  case $1 in
    package | pack-list-explain) echo -close_fd_mask=2 ;;
  esac
}

# One line from libFuzzer's log: executions, time, rate, coverage, corpus.
summary_of() {
  local log=$1
  local runs rate cov corpus
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  corpus=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  echo "${runs:-?} executions, ${rate:-?} per second, coverage ${cov:-?}, ${corpus:-?} inputs in the corpus"
}

scripts/setup-debian.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/dictionaries build/fuzz/logs

failed=()
for target in "${chosen[@]}"; do
  corpus=build/fuzz/corpus/$target
  findings=build/fuzz/findings/$target/
  log=build/fuzz/logs/$target.log
  mkdir -p "$corpus" "$findings"
  mapfile -t seeds < <(seeds_of "$target")
  echo "== fuzz: $target (${budget[*]})"
  # shellcheck disable=SC2046 # quiet_of gives one option or none
  if ! "build/fuzz/tests/fuzz/stubra-$target-fuzzer" "${budget[@]}" $(quiet_of "$target") \
      -timeout=10 -dict="$(dictionary_of "$target")" -artifact_prefix="$findings" \
      -print_final_stats=1 "$corpus" "${seeds[@]}" 2>&1 | tee "$log"; then
    failed+=("$target")
  fi
  echo "== fuzz: $target: $(summary_of "$log")"
done

if [[ ${#failed[@]} -gt 0 ]]; then
  for target in "${failed[@]}"; do
    echo "fuzz: $target: a finding is in build/fuzz/findings/$target/; replay it with its messages through" >&2
    echo "fuzz:   build/debug/tests/fuzz/stubra-$target-fuzz-replay build/fuzz/findings/$target/<file>" >&2
  done
  exit 1
fi
