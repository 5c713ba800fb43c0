#!/usr/bin/env bash
# The play set-up installs what playing needs and nothing of the test bench: no package of
# the test set-up is in the play list, nor among what apt would install for it (its
# dependency closure, from this machine's package lists); and every library the build looks
# up with pkg-config comes from a package in that closure.
#   bash scripts/test-setup-lists.sh
# Exit 0 when all passed; 77 (skipped) when apt has no package lists to resolve from.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
repo=$(dirname "$here")
fail() { echo "FAIL: $*" >&2; exit 1; }

mapfile -t play < <(bash "$here/setup.sh" --list play)
mapfile -t all < <(bash "$here/setup.sh" --list test)
[ ${#play[@]} -gt 10 ] || fail "the play list is short: ${play[*]}"
test_only=$(printf '%s\n' "${all[@]}" | grep -vxF -f <(printf '%s\n' "${play[@]}"))
[ -n "$test_only" ] || fail "the test set-up adds nothing to the play one"
# The tools only the tests and the packaging use, named even if the test list lost them.
tools=$(printf '%s\n' $test_only clang clang-14 googletest libgtest-dev libgmock-dev libbenchmark-dev \
        lintian appstream desktop-file-utils xvfb xauth xdotool p7zip-full | sort -u)
clash=$(printf '%s\n' "${play[@]}" | grep -xF -f <(echo "$tools") || true)
[ -z "$clash" ] || fail "the play set-up installs test tools: $clash"

# What apt would install for the play list: its Depends and Pre-Depends, recursively
# (recommends are not installed: the set-up says --no-install-recommends).
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
          --no-replaces --no-enhances "${play[@]}" 2>/dev/null | grep -v '^ ' | grep -v '^<' | sort -u || true)
if [ "$(wc -l <<<"$closure")" -lt ${#play[@]} ]; then
  echo "SKIP: apt-cache cannot resolve the play list (run apt-get update)"
  exit 77
fi
clash=$(grep -xF -f <(echo "$tools") <<<"$closure" || true)
[ -z "$clash" ] || fail "the play set-up brings test tools in as dependencies: $clash"

# Each pkg-config module the build asks for is provided by a package of that closure.
modules=$(cat "$repo/CMakeLists.txt" "$repo"/*/CMakeLists.txt "$repo"/tools/*/CMakeLists.txt |
          sed -n 's/.*pkg_check_modules([A-Z0-9_]* REQUIRED IMPORTED_TARGET \([^ )]*\).*/\1/p' | sort -u)
[ -n "$modules" ] || fail "no pkg-config module found in the CMake files"
for m in $modules; do
  pc=$(pkg-config --variable=pcfiledir "$m" 2>/dev/null)/$m.pc
  [ -f "$pc" ] || { echo "SKIP: pkg-config does not know $m here"; exit 77; }
  owner=$(dpkg-query -S "$(realpath "$pc")" 2>/dev/null | cut -d: -f1 | head -1)
  [ -n "$owner" ] || owner=$(dpkg-query -S "$pc" 2>/dev/null | cut -d: -f1 | head -1)
  grep -qxF "$owner" <<<"$closure" || fail "$m ($owner) is not brought by the play set-up"
done
echo "set-up lists: play has ${#play[@]} packages, none of the test tools; $(wc -w <<<"$modules") pkg-config modules covered"
