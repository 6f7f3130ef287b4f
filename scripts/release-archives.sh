#!/usr/bin/env bash
# Writes the release archives from two install trees, and their SHA256SUMS:
#
#   scripts/release-archives.sh VERSION WINDOWS_TREE LINUX_TREE OUTPUT
#
# OUTPUT/stubra-VERSION-windows.zip holds WINDOWS_TREE in the folder
# stubra-VERSION-windows, OUTPUT/stubra-VERSION-linux-x86_64.tar.gz holds
# LINUX_TREE in stubra-VERSION-linux-x86_64. The archives are the same bytes
# whenever they are made from the same trees: every entry has the time
# SOURCE_DATE_EPOCH (default: the time of the commit checked out), owner and
# group 0 (the zip archive stores none), the permissions rw-r--r--, or
# rwxr-xr-x for folders and programs, and the entries come in the byte order
# of their names. scripts/release.sh makes the trees.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: release-archives.sh VERSION WINDOWS_TREE LINUX_TREE OUTPUT" >&2
  exit 2
fi
version=$1
windows_tree=$2
linux_tree=$3
output=$4
root=$(cd "$(dirname "$0")/.." && pwd)
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}

windows_name=stubra-$version-windows
linux_name=stubra-$version-linux-x86_64

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of tree as folder name in the work folder, its permissions and
# times fixed.
stage() {
  cp -R "$1" "$work/$2"
  chmod -R u+rwX,go+rX,go-w "$work/$2"
  find "$work/$2" -exec touch -h -d "@$epoch" {} +
}

stage "$windows_tree" "$windows_name"
stage "$linux_tree" "$linux_name"
mkdir -p "$output"
output=$(cd "$output" && pwd)
rm -f "$output/$windows_name.zip" "$output/$linux_name.tar.gz" "$output/SHA256SUMS"

# zip stores local times; -X leaves out the owners and the extra time fields.
(cd "$work" && find "$windows_name" | LC_ALL=C sort |
  TZ=UTC zip -q -X -@ "$output/$windows_name.zip")
tar --sort=name --format=gnu --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
  -C "$work" -cf - "$linux_name" | gzip -9 -n >"$output/$linux_name.tar.gz"
(cd "$output" && sha256sum "$windows_name.zip" "$linux_name.tar.gz" >SHA256SUMS)
