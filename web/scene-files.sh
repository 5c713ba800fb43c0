#!/usr/bin/env bash
# The asset names each scene of the demo tour (host/demo/tour.vscript) opens, as the desktop
# headless player's `dump reads` lists them: what web/packs.py shares the browser's packs out by.
#
#   web/scene-files.sh PLAYER > web/scene-files.txt       write the list anew
#   web/scene-files.sh PLAYER --check PACKDIR             the committed list is still what the
#                                                         tour opens, and every scene of it finds
#                                                         its files in the packs loaded when it opens
#
# VELMORA_ARCHIVE names the resource archive to play from (default: the player's own, found
# beside it), for a player whose build took its pack from another build.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
player=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
archive=()
[ -n "${VELMORA_ARCHIVE:-}" ] && archive=(--archive "$VELMORA_ARCHIVE")
# The tour's screenshots go to the scratch folder; its last line asks for the list.
{ sed "s#out/demo/#$work/#" "$here/../host/demo/tour.vscript"; echo "dump reads"; } > "$work/tour.vscript"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$player" --headless --window 384x512 --seed 5489 \
  --data "$work/data" --cache "$work/cache" "${archive[@]}" --script "$work/tour.vscript" > "$work/out.txt" 2> "$work/err.txt" || {
  echo "scene-files: the tour failed:" >&2
  tail -20 "$work/err.txt" >&2
  exit 1
}
{
  echo "# What each scene of host/demo/tour.vscript opens: written by web/scene-files.sh, read by web/packs.py."
  grep '^read ' "$work/out.txt"
} > "$work/list.txt"
if [ "${1:-}" != --check ]; then
  cat "$work/list.txt"
  exit 0
fi
packdir=$2
if ! diff -u "$here/scene-files.txt" "$work/list.txt" > "$work/diff.txt"; then
  echo "scene-files: web/scene-files.txt is not what the tour opens now; write it anew with" >&2
  echo "  web/scene-files.sh $player > web/scene-files.txt" >&2
  cat "$work/diff.txt" >&2
  exit 1
fi
python3 "$here/packs.py" --pack "$packdir" --reads "$here/scene-files.txt" --check
