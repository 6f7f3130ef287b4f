# Sourced by the benchmarks that run stubra.exe under Wine: chooses the build
# for this machine (scripts/windows-target.sh), builds the stub, the fake
# installer and the harness, and makes a work folder with a temporary folder
# in it, removed on exit. Sets windows (the build folder), prefix (its Wine
# prefix) and work, and defines windows_path.
. scripts/windows-target.sh
choose_windows_target
cmake --preset "$windows_preset" >/dev/null
cmake --build --preset "$windows_preset" --target stubra stubra-fake-installer stubra-wine-harness >/dev/null
windows=$windows_build
prefix=$wine_prefix
work=$(mktemp -d "/tmp/stubra-${1:-bench}-wine-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/temp"

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
