#!/usr/bin/env bash
# The installed game on its own. Install the build into a ~/.local-style prefix of a fresh
# HOME, play into the make-up and out again there (so the game writes its painted files) and
# check those went to the player's folder and none to the installed data; then move that
# tree to another folder (so the prefix it was installed to is gone, and nothing points back
# at the build) and play a short script from a third folder. Then the desktop entry and the
# AppStream metadata go through their validators, and the man page must list every option
# of --help.
#   bash packaging/test-installed-tree.sh BUILD_DIR
# Exit 0 when all passed; 77 (skipped) when all that ran passed but a validator is not installed.
set -euo pipefail
build=$(realpath "$1")
tmp=$(mktemp -d /tmp/velmora-installed.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
play() {   # play EXE SCRIPT [ENV...]: runs SCRIPT headless from $tmp/elsewhere with HOME=$tmp/home
  local exe=$1 script=$2
  shift 2
  (cd "$tmp/elsewhere" && env -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$tmp/home" \
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$@" \
    "$exe" --headless --window 384x512 --script "$script" 2>"$tmp/log")
}

mkdir -p "$tmp/home" "$tmp/elsewhere"
local_prefix=$tmp/home/.local
cmake --install "$build" --prefix "$local_prefix" >/dev/null
data=$local_prefix/share/games/velmora2
[ -s "$data/resources.zip" ] || fail "no archive at share/games/velmora2/resources.zip"
[ ! -e "$local_prefix/share/velmora2" ] || fail "the install wrote into share/velmora2, the player's folder"
installed_files=$(cd "$data" && find . | sort)

cat > "$tmp/elsewhere/makeup.vscript" <<'SCRIPT'
await scene MainScreen 60
tap 384 154
await scene LevelScreen 10
wait 1
tap 186.5 420
await scene MakeUpView 60
wait 1.5
tap 52 966.931
wait 0.8
tap 52 873.931
await scene LevelScreen 60
dump scene
SCRIPT
out=$(play "$local_prefix/bin/velmora2" makeup.vscript) || { cat "$tmp/log" >&2; fail "the installed game did not play into the make-up and out"; }
grep -qx "scene LevelScreen" <<<"$out" || fail "the make-up script did not get back to the map: $out"
for f in lipsmakeup.png eyebrowmakeup.png; do
  [ -s "$local_prefix/share/velmora2/$f" ] || fail "the make-up did not write $f into ~/.local/share/velmora2"
done
[ "$(cd "$data" && find . | sort)" = "$installed_files" ] || fail "playing changed the installed data: $(cd "$data" && find . | sort)"

# A writable folder inside the installed data is refused before anything is written.
rc=0
play "$local_prefix/bin/velmora2" makeup.vscript XDG_DATA_HOME="$local_prefix/share/games" >/dev/null || rc=$?
[ $rc -eq 2 ] || fail "a data folder inside the installed data gave exit code $rc, not 2"
grep -q "lies in the game's installed data" "$tmp/log" || fail "no line on the data folder inside the installed data: $(cat "$tmp/log")"
[ "$(cd "$data" && find . | sort)" = "$installed_files" ] || fail "the refused start changed the installed data"

mv "$local_prefix" "$tmp/moved"
rm -rf "$tmp/home"
root=$tmp/moved
exe=$root/bin/velmora2
[ -x "$exe" ] || fail "no executable at bin/velmora2"
if grep -qF "$build/assets" "$exe"; then fail "the executable names the build tree's assets folder"; fi
for f in share/games/velmora2/resources.zip share/games/velmora2/bundle/Default~ipad.png share/games/velmora2/bundle/bg.mp3 \
         share/applications/velmora2.desktop share/metainfo/org.velmora.Velmora2.metainfo.xml \
         share/man/man6/velmora2.6; do
  [ -s "$root/$f" ] || fail "missing $f"
done
for size in 48 128 256 512; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/velmora2.png
  [ -s "$icon" ] || fail "missing the ${size} px icon"
  # The PNG header's width and height, big-endian at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size} px icon is ${w}x${h}"
done

mkdir -p "$tmp/home"
cat > "$tmp/elsewhere/play.vscript" <<'SCRIPT'
await scene MainScreen 60
tap 384 154
await scene LevelScreen 10
dump scene
shot map.png
SCRIPT
out=$(play "$exe" play.vscript) || { cat "$tmp/log" >&2; fail "the moved game did not play the script"; }
grep -qx "scene LevelScreen" <<<"$out" || fail "the script did not reach the map: $out"
[ -s "$tmp/elsewhere/map.png" ] || fail "no screenshot"
[ -f "$tmp/home/.cache/velmora2/.velmora-unpacked" ] || fail "the archive was not unpacked under ~/.cache/velmora2"
[ -d "$tmp/home/.local/share/velmora2" ] || fail "no writable folder under ~/.local/share/velmora2"

# Every option --help lists is in the man page with its value (--seed N), as man shows it
# where man is installed, else in the page's source (troff writes a minus as \-).
if command -v man >/dev/null; then
  page=$(MANWIDTH=200 man -l "$root/share/man/man6/velmora2.6" 2>/dev/null)
else
  page=$(sed -e 's/\\-/-/g' -e 's/^\.BI* "\{0,1\}\([^" ]*\) \{0,1\}"\{0,1\} */\1 /' "$root/share/man/man6/velmora2.6")
fi
mapfile -t options < <("$exe" --help | sed -n 's/^  \(--[a-z-]*\( [A-Za-z]*\)\{0,1\}\) .*/\1/p' | sed 's/ *$//')
[ ${#options[@]} -gt 3 ] || fail "--help lists no options"
for o in "${options[@]}"; do
  grep -qE -- "^ *$o( |$)" <<<"$page" || fail "the man page lacks '$o'"
done

skipped=()
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/share/applications/velmora2.desktop" || fail "desktop-file-validate"
else
  skipped+=("desktop-file-validate is not installed (desktop-file-utils)")
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/share/metainfo/org.velmora.Velmora2.metainfo.xml" >"$tmp/as.log" 2>&1 \
    || { cat "$tmp/as.log" >&2; fail "appstreamcli validate"; }
else
  skipped+=("appstreamcli is not installed (appstream)")
fi
if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man6/velmora2.6" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man reports: $warnings"
fi
if [ ${#skipped[@]} -gt 0 ]; then
  printf 'SKIP: %s\n' "${skipped[@]}"
  exit 77
fi
echo "installed tree: plays from elsewhere, validators pass"
