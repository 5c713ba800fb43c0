#!/usr/bin/env bash
# Builds velmora2_VERSION_ARCH.deb from a configured and built CMake tree:
#   bash packaging/build-deb.sh BUILD_DIR VERSION [OUT_DIR]
# into OUT_DIR (default BUILD_DIR), staging in OUT_DIR/deb/.
# The tree is installed under /usr into a staging root, the binary stripped, the man page
# and the changelog compressed as Debian wants them, the library dependencies read off the
# binary by dpkg-shlibdeps, and the package written with root as the owner of every file.
set -euo pipefail
build=$(realpath "$1")
version=$2
here=$(dirname "$(realpath "$0")")
out_dir=$(realpath "${3:-$1}")
arch=$(dpkg --print-architecture)
stage=$out_dir/deb/root
rm -rf "$out_dir/deb"
mkdir -p "$stage/DEBIAN"

DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
# Debian keeps games in /usr/games; that is one level under the prefix as bin/ is, so the
# game still finds ../share/games/velmora2. The link in /usr/bin serves a PATH without /usr/games
# (root's); /proc/self/exe resolves it to the real file.
install -d "$stage/usr/games"
mv "$stage/usr/bin/velmora2" "$stage/usr/games/velmora2"
ln -s ../games/velmora2 "$stage/usr/bin/velmora2"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/usr/games/velmora2"
gzip -9n "$stage/usr/share/man/man6/velmora2.6"
doc=$stage/usr/share/doc/velmora2
install -d "$doc"
install -m 0644 "$here/copyright" "$doc/copyright"
gzip -9nc "$here/changelog" > "$doc/changelog.gz"

# The libraries the binary links, as Debian names them; the fonts and the GL driver are
# loaded at run time, so no link shows them.
shlib_dir=$out_dir/deb/shlibs
mkdir -p "$shlib_dir/debian"
printf 'Source: velmora2\n\nPackage: velmora2\nArchitecture: any\n' > "$shlib_dir/debian/control"
libs=$(cd "$shlib_dir" && dpkg-shlibdeps -O -e"$stage/usr/games/velmora2" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$libs" ] || { echo "deb: dpkg-shlibdeps found no libraries" >&2; exit 1; }
depends="$libs, fontconfig, fonts-liberation, fonts-lohit-deva, libegl1, libgl1-mesa-dri"

find "$stage" -type d -exec chmod 0755 {} +
find "$stage/usr" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/games/velmora2"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)

cat > "$stage/DEBIAN/control" <<CONTROL
Package: velmora2
Version: $version
Architecture: $arch
Maintainer: The Velmora team <team@velmora.invalid>
Installed-Size: $size
Depends: $depends
Section: games
Priority: optional
Description: touch-screen royal-wedding makeover game
 Velmora 2 is a makeover game for a royal Indian wedding: read the story
 book in English or Hindi, paint the bride's make-up, dress the bride and
 the groom in jewellery, crowns and turbans, decorate the doli and watch
 the wedding day. The mouse is the finger.
 .
 A headless player (velmora2 --headless --script FILE) plays scripted
 runs offscreen and writes screenshots.
CONTROL

out=$out_dir/velmora2_${version}_${arch}.deb
dpkg-deb --build --root-owner-group -Zxz "$stage" "$out" >/dev/null
echo "deb: $out ($(stat -c %s "$out") bytes)"
