#!/usr/bin/env bash
# Shows that the programs build reproducibly, outside the test suite: clones
# the commit checked out twice, into two folders of different names, makes
# the release bundle in each (scripts/release.sh), one after the other, and
# compares stubra.exe, stubra-pack.exe, the Linux stubra-pack (as built and
# as bundled, stripped) and the archives byte for byte. Exits with 0 only
# when all are the same; the clones are left in WORK (default: a new folder
# under /tmp) when anything differs. Both builds run in full, one after the
# other.
#
#   scripts/check-reproducible.sh [WORK]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse HEAD)
work=${1:-$(mktemp -d /tmp/stubra-reproducible-XXXXXX)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
first=$work/first
second=$work/the-second-clone

make_bundle() {
  echo "== $commit in $1"
  rm -rf "$1"
  git clone --quiet "$root" "$1"
  git -C "$1" checkout --quiet --detach "$commit"
  "$1/scripts/release.sh"
  mkdir -p "$1/unpacked"
  tar -xzf "$1"/build/release-bundle/*.tar.gz -C "$1/unpacked"
}

make_bundle "$first"
make_bundle "$second"

status=0
compare() {
  if cmp -s "$first/$1" "$second/$1"; then
    echo "same: $1 ($(stat -c %s "$first/$1") bytes)"
  else
    echo "DIFFERENT: $1"
    cmp -l "$first/$1" "$second/$1" | head -n 20 || true
    status=1
  fi
}
compare build/windows/bootstrap/stubra.exe
compare build/windows/tools/pack/stubra-pack.exe
compare build/release/tools/pack/stubra-pack
compare "$(cd "$first" && echo unpacked/*/bin/stubra-pack)"
for file in "$first"/build/release-bundle/*; do
  compare "build/release-bundle/${file##*/}"
done
if [ "$status" -eq 0 ]; then
  echo "== reproducible: both builds of $commit gave the same programs and archives"
  rm -rf "$work"
else
  echo "== NOT reproducible; the clones are in $work"
fi
exit $status
