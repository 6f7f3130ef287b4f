#!/usr/bin/env bash
# Makes the release archives twice with scripts/release-archives.sh, each
# time from a separate install of the build (its packer, stripped as in the
# Linux bundle, and a stub file as share/stubra/stubra.exe, as the bundles
# hold them), and compares them byte for byte. The second install differs in every way the archives must not
# show: another time on every file and folder, other permissions from
# another umask, another temporary folder. Then checks the tar archive's
# entries: names in byte order under one top folder, owner 0/0, the time of
# SOURCE_DATE_EPOCH on each, and the zip archive's names.
#
#   archives_twice_test.sh SOURCE_TREE BUILD_FOLDER VERSION
set -euo pipefail
source_tree=$1
build=$2
version=$3
export SOURCE_DATE_EPOCH=1700000000 # 2023-11-14 22:13:20 UTC

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The build's install in $1/windows and $1/linux, under umask $2, every entry
# then given the time $3.
install_trees() {
  local tree
  (
    umask "$2"
    for tree in windows linux; do
      cmake --install "$build" --prefix "$1/$tree" --strip >/dev/null
      mkdir -p "$1/$tree/share/stubra"
      printf 'MZ a stub\n' >"$1/$tree/share/stubra/stubra.exe"
    done
  )
  find "$1" -exec touch -h -d "$3" {} +
}

make_archives() {
  "$source_tree/scripts/release-archives.sh" "$version" "$1/windows" "$1/linux" "$1/out"
}

install_trees "$work/first" 022 '2001-02-03 04:05:06'
make_archives "$work/first"
install_trees "$work/second-install" 077 'now'
make_archives "$work/second-install"

zip_name=stubra-$version-windows.zip
tar_name=stubra-$version-linux-x86_64.tar.gz
for file in "$zip_name" "$tar_name" SHA256SUMS; do
  cmp "$work/first/out/$file" "$work/second-install/out/$file" ||
    fail "$file differs between the two makes"
done

(cd "$work/first/out" && sha256sum --check --quiet SHA256SUMS) ||
  fail "SHA256SUMS does not match the archives"

top=stubra-$version-linux-x86_64
tar -tvzf "$work/first/out/$tar_name" --numeric-owner >"$work/tar-listing"
awk -v top="$top" '
  $2 != "0/0" { print "owner " $2 ": " $0 }
  $4 " " $5 != "2023-11-14 22:13" { print "time " $4 " " $5 ": " $0 }
  index($6, top) != 1 { print "outside " top "/: " $0 }
' "$work/tar-listing" >"$work/tar-problems"
[ ! -s "$work/tar-problems" ] || fail "tar entries: $(cat "$work/tar-problems")"
awk '{ print $6 }' "$work/tar-listing" >"$work/tar-names"
LC_ALL=C sort -c "$work/tar-names" || fail "the tar entries are not in byte order"
for name in bin/stubra-pack share/stubra/stubra.exe share/doc/stubra/LICENSE \
  share/doc/stubra/THIRD-PARTY-NOTICES lib/cmake/Stubra/StubraConfig.cmake; do
  grep -qx "$top/$name" "$work/tar-names" || fail "$tar_name lacks $top/$name"
done
grep -q "^-rwxr-xr-x .* $top/bin/stubra-pack\$" "$work/tar-listing" ||
  fail "$tar_name: bin/stubra-pack is not rwxr-xr-x"

zip -sf "$work/first/out/$zip_name" >"$work/zip-listing"
grep -qx "  stubra-$version-windows/share/stubra/stubra.exe" "$work/zip-listing" ||
  fail "$zip_name lacks share/stubra/stubra.exe: $(cat "$work/zip-listing")"

if [ "$failures" -ne 0 ]; then
  echo "release archives: $failures failures" >&2
  exit 1
fi
echo "release archives: the same bytes when made twice"
