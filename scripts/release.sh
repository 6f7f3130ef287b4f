#!/usr/bin/env bash
# Makes the release bundle of the commit checked out, in build/release-bundle:
#
#   stubra-VERSION-windows.zip          the install tree of the preset windows:
#                                       bin/stubra-pack.exe, the i686
#                                       share/stubra/stubra.exe, the CMake
#                                       package, LICENSE and THIRD-PARTY-NOTICES
#   stubra-VERSION-linux-x86_64.tar.gz  the install tree of the preset release:
#                                       the Linux bin/stubra-pack (for Debian 12
#                                       and later), with the same stubra.exe
#                                       in share/stubra/
#   SHA256SUMS
#
# Installs what it needs (scripts/setup-debian.sh), builds both presets'
# programs and checks stubra.exe as the test suite does. VERSION is the
# project's version, set once in CMakeLists.txt. The archives are the same
# bytes when made twice from the same build (scripts/release-archives.sh);
# scripts/check-reproducible.sh shows that two builds give the same bundle.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh

echo "== the Windows programs (preset windows)"
cmake --preset windows >/dev/null
cmake --build --preset windows --target stubra-pack check_stubra_exe

echo "== the Linux packer (preset release)"
cmake --preset release >/dev/null
cmake --build --preset release --target stubra-pack

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
bundle=build/release-bundle
trees=$(mktemp -d)
trap 'rm -rf "$trees"' EXIT

echo "== stubra $version: the install trees"
cmake --install build/windows --prefix "$trees/windows" >/dev/null
cmake --install build/release --prefix "$trees/linux" --strip >/dev/null
cmake --install build/windows --prefix "$trees/linux" --component stub >/dev/null

echo "== the archives in $bundle"
scripts/release-archives.sh "$version" "$trees/windows" "$trees/linux" "$bundle"
cat "$bundle/SHA256SUMS"
