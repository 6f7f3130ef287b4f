#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets in tests/fuzz/corpus/, one folder
# a target. The package target's seeds: packages packed with stubra-pack
# around a small image, and the seeds the packer refuses to make (hostile
# file names, broken chunks, signed and appended packages) from
# stubra-fuzz-seeds. The packer's list and explain take those and packages
# whose values reach its rules. The text targets' seeds are their texts,
# separated by zero bytes. Both tools come from the native build folder given
# (default build/debug), built here when missing. The seeds are checked in;
# run this again only when the package format or a target's input changes.
#   tests/fuzz/make_corpus.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build/debug}
corpus=tests/fuzz/corpus
cmake --build "$build" --target stubra-pack stubra-fuzz-seeds >/dev/null
pack=$build/tools/pack/stubra-pack

sources=$(mktemp -d)
trap 'rm -rf "$sources"' EXIT

# The start of an ELF program, which the packer takes for the native stub,
# and a zero-filled end, as small as the marker scan allows; the PE images
# come from stubra-fuzz-seeds.
{ printf '\177ELF'; head -c 60 /dev/zero | tr '\0' 'x'; head -c 64 /dev/zero; } >"$sources/image"
printf '#!/bin/sh\nexit 3\n' >"$sources/setup32"
printf '#!/bin/sh\nexit 6\n' >"$sources/setup64"
printf 'cabinet' >"$sources/data"

rm -rf "$corpus"
mkdir -p "$corpus"/{package,pack-list-explain,command-line,expand-values,language-option}

packed() {
  "$pack" build --stub "$sources/image" --output "$corpus/$1" "${@:2}"
}

packed package/packed-values \
    --value 'parameters=/s /V"/qn"' --value msilog=ON --value 'a=x%a%' --value 'b=%a%%b%'
packed package/packed-files \
    --file executable32 setup32.exe "$sources/setup32" \
    --file executable64 setup64.exe "$sources/setup64" \
    --file "" data.cab "$sources/data" \
    --file readme .\\readme.txt "$sources/data" \
    --value 'parameters=%executable32% %readme%' --value parameters=/later
packed package/packed-empty
"$build/tests/fuzz/stubra-fuzz-seeds" "$corpus/package"

packed pack-list-explain/brands-and-msi-log \
    --file executable32 setup32.exe "$sources/setup32" \
    --value 'parameters=/s OLD_BRAND_NAME=\"My Brand\" USER_BRAND_NAME=Kelvane /V"/qn" ' \
    --value msilog=ON
packed pack-list-explain/texts-not-utf8 \
    --file executable64 "$(printf 'caf\xe9.exe')" "$sources/setup64" \
    --file "" Инструкция.txt "$sources/data" \
    --value 'publisher=Société Générale' --value "$(printf 'old=Soci\xe9t\xe9')" \
    --value 'parameters=/S PUBLISHER="%publisher%"'
packed pack-list-explain/virgin-with-references \
    --file executable32 %name%.exe "$sources/setup32" \
    --value 'parameters=VIRGIN=1 /V %commandline% %source%' --value name=setup

# A seed of texts: the first argument names it, the others are its texts.
texts() {
  local seed=$corpus/$1
  shift
  printf '%s' "$1" >"$seed"
  shift
  for text in "$@"; do
    printf '\0%s' "$text" >>"$seed"
  done
}

# The command-line tail, the package's "parameters" and its "msilog".
texts command-line/empty ''
texts command-line/quoted-with-escaped-quotes '/S /V"A=\"b c\" D=1" /qn' '/s /V"/qn"' ON
texts command-line/unquoted '/S /Vx=1 /L1031' '/S '
texts command-line/lower-case-into-unquoted '/v"INSTALLDIR=D:\Apps"' '/V/qn' ON
texts command-line/never-closed '/V"A=1\"' '/S'
texts command-line/partner-identity '/V"a USER_PARTNER_IDENTITY=42 b"' '/S /V""'
texts command-line/virgin '/V"USER_PARTNER_IDENTITY=42"' 'VIRGIN=1 /V' ON
texts command-line/unquoted-then-quoted '/Vx /V"y"' ''
texts command-line/two-quoted '/V"a" /V"b"' '/S ' ON

# The text, then names and values in turn.
texts expand-values/worked-results '%a%%b% %%a%% 50% %A%' a 1 b 2
texts expand-values/re-formed '[%a%]' a 'x%a%'
texts expand-values/a-ring '%a%' a '%b%)' b '%c%]' c '%a%!'
texts expand-values/doubling '%a%' a '%b%%b%' b '%c%%c%' c '%d%%d%' d 'xxxxxxxx'
texts expand-values/the-runs-own '%source%\%exe%' source 'C:\T\ORVNT1' exe '%name%.exe' name setup
texts expand-values/an-empty-name '%%x%' '' empty x ''

# The parameters, then the registry's answers in turn: =CODE, ! for a
# failure, anything else for nothing.
texts language-option/own-brand ' /S /V""' =DE
texts language-option/own-brand-second-key ' /S' '' =RU
texts language-option/old-brand 'OLD_BRAND_NAME=Acme /S' =FR
texts language-option/brand-not-utf8 "$(printf 'OLD_BRAND_NAME=Caf\xe9 /S')" =FR
texts language-option/escape-cut-inside-a-character 'OLD_BRAND_NAME=\ಆBrand /S' =FR
texts language-option/escaped-brands 'OLD_BRAND_NAME=\"My Brand\" USER_BRAND_NAME=Kelvane' ! '' =de =HR
texts language-option/other-user-brand 'USER_BRAND_NAME=Other /S' =EN-US
texts language-option/already-there '/L1031 OLD_BRAND_NAME=Acme' =DE =FR
texts language-option/field-at-the-end 'OLD_BRAND_NAME=\' =DE
texts language-option/field-without-equals 'USER_BRAND_NAME /S' '' =TW

ls -lR "$corpus"
