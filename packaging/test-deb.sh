#!/usr/bin/env bash
# The Debian package: built from the build tree into a temporary folder, it names itself
# velmora2_VERSION_ARCH.deb, carries the game where Debian wants it (its data in
# /usr/share/games/velmora2, found from /usr/games/velmora2), depends on the libraries and the
# run-time pieces, and lintian finds no error in it.
#   bash packaging/test-deb.sh BUILD_DIR VERSION
# Exit 0 when all passed; 77 (skipped) when dpkg-dev or lintian is not installed.
set -euo pipefail
build=$1
version=$2
here=$(dirname "$(realpath "$0")")
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (dpkg-dev, lintian)"; exit 77; }
done
tmp=$(mktemp -d /tmp/velmora-deb.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

bash "$here/build-deb.sh" "$build" "$version" "$tmp" >/dev/null
deb=$tmp/velmora2_${version}_$(dpkg --print-architecture).deb
[ -s "$deb" ] || fail "no $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmora2 ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
depends=$(field Depends)
for dep in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 libzip4 libgles2 \
           fontconfig fonts-liberation fonts-lohit-deva libegl1 libgl1-mesa-dri; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6 $7 $8}')
for f in ./usr/games/velmora2 ./usr/bin/velmora2-\>../games/velmora2 ./usr/share/games/velmora2/resources.zip \
         ./usr/share/games/velmora2/bundle/bg.mp3 ./usr/share/applications/velmora2.desktop \
         ./usr/share/icons/hicolor/512x512/apps/velmora2.png ./usr/share/man/man6/velmora2.6.gz \
         ./usr/share/doc/velmora2/copyright ./usr/share/doc/velmora2/changelog.gz; do
  grep -qxF -- "$f" <<<"$contents" || fail "the package lacks $f"
done
if dpkg-deb -c "$deb" | awk '{print $2}' | grep -qv '^root/root$'; then fail "a file not owned by root"; fi
# The game's data where Debian keeps a game's data, never in share/velmora2 (the player's
# folder under a ~/.local prefix); and the packaged binary finds it from /usr/games.
if grep -q '^\./usr/share/velmora2' <<<"$contents"; then fail "the package puts files into /usr/share/velmora2"; fi
dpkg-deb -x "$deb" "$tmp/root"
mkdir -p "$tmp/home"
printf 'await scene MainScreen 60\ndump scene\n' > "$tmp/start.vscript"
out=$(cd "$tmp" && env -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$tmp/home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      "$tmp/root/usr/games/velmora2" --headless --window 384x512 --script start.vscript 2>"$tmp/play.log") ||
  { cat "$tmp/play.log" >&2; fail "the packaged game did not start from its own data"; }
grep -qx "scene MainScreen" <<<"$out" || fail "the packaged game did not reach the main screen: $out"

# lintian exits 1 for the errors it names and anything else for a run of its own that failed
# (a crash, a bad option): only a 0, or a 1 with its errors, says anything about the package.
lintian_rc=0
lintian --no-tag-display-limit "$deb" >"$tmp/lintian.log" 2>&1 || lintian_rc=$?
if grep -q '^E:' "$tmp/lintian.log"; then cat "$tmp/lintian.log" >&2; fail "lintian reports errors"; fi
if [ $lintian_rc -ne 0 ]; then cat "$tmp/lintian.log" >&2; fail "lintian did not finish its check (exit $lintian_rc)"; fi
echo "deb: $(stat -c %s "$deb") bytes, lintian: $(grep -c '^W:' "$tmp/lintian.log") warnings, no errors"
