#!/usr/bin/env bash
# Installs the build into a fresh prefix, moves the prefix elsewhere, and checks that the game
# runs from there with no source tree or build beside it, and that a desktop would take the
# files it installed.
#   install_test.sh BUILD_DIR SOURCE_DIR [SANITIZED]
set -euo pipefail
build=$1
source=$2
sanitized=${3:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/first" >/dev/null
# Where it was installed to must not matter: the program finds its content from where it is.
mv "$work/first" "$work/prefix"
p=$work/prefix

for f in bin/vorla share/vorla/settings.json share/vorla/maps/legend.json \
         share/vorla/fonts/Dosis-ExtraBold.otf share/vorla/fonts/Dosis-Medium.otf \
         share/vorla/fonts/Dosis-LICENSE.txt share/applications/org.vorla.game.desktop \
         share/metainfo/org.vorla.game.metainfo.xml; do
    [[ -f "$p/$f" ]] || fail "$f was not installed"
done
for size in 16 22 24 32 48 64 128 256 512; do
    icon=$p/share/icons/hicolor/${size}x${size}/apps/org.vorla.game.png
    [[ -f "$icon" ]] || fail "no ${size}x${size} icon"
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    read -r w h < <(od -An -tu1 -j16 -N8 "$icon" |
                    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [[ "$w $h" == "$size $size" ]] || fail "the ${size}x${size} icon is ${w}x${h}"
done

# No folder of the build machine is inside the installed program. A sanitizer build keeps its
# source files' paths for its reports, and is never the one shipped.
if [[ "$sanitized" != 1 ]]; then
    for dir in "$source" "$build"; do
        if grep -qaF "$dir" "$p/bin/vorla"; then fail "bin/vorla names $dir"; fi
    done
fi

desktop-file-validate "$p/share/applications/org.vorla.game.desktop" ||
    fail "desktop-file-validate refused the desktop entry"
appstreamcli validate --no-net --pedantic "$p/share/metainfo/org.vorla.game.metainfo.xml" >/dev/null ||
    fail "appstreamcli refused the metadata"
# The entry starts the installed program by name, as a menu does through PATH.
exec_line=$(sed -n 's/^Exec=//p' "$p/share/applications/org.vorla.game.desktop")
[[ -x "$p/bin/${exec_line%% *}" ]] || fail "the entry's Exec ($exec_line) is not in bin/"

mkdir "$work/elsewhere" "$work/home"
cd "$work/elsewhere"
env -u VORLA_ASSETS HOME="$work/home" XDG_DATA_HOME= PATH="$p/bin:/usr/bin:/bin" \
    "${exec_line%% *}" --headless --seconds 3 --data-dir "$work/data" --trace "$work/trace" ||
    fail "the installed game did not run"
grep -q '"name":"MainScene"' "$work/trace" || fail "the installed game did not reach the main scene"
