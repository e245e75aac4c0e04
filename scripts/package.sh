#!/usr/bin/env bash
# Builds the two release files into dist/, each from a clean Release build
# of its own (build-package, build-package-windows; no other build folder is
# touched):
#   datwacht_<version>_<arch>.deb         the program, its manual pages (English
#                                          and German), README and copyright
#   datwacht-<version>-windows-x64.zip    a stripped datwacht.exe and
#                                          README-Windows.txt
# The version is the project's (project(VERSION) in CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh package

work=$(mktemp -d)
trap 'rm -rf "${work:?}"' EXIT
umask 022

# Hardening and optimisation as Debian builds its packages.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
linux_flags=(
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
)

echo "== Linux: Release build in build-package"
rm -rf build-package
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DDATWACHT_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr "${linux_flags[@]}" >/dev/null
cmake --build build-package -j "$(nproc)" --target datwacht >/dev/null
version=$(cat build-package/release_version.txt)
arch=$(dpkg --print-architecture)

# The changelog's newest entry is this release.
changelog_version=$(sed -n '1s/^datwacht (\([^)]*\)).*/\1/p' packaging/changelog)
if [ "$changelog_version" != "$version" ]; then
  echo "packaging/changelog starts with version '$changelog_version', the project is $version:" >&2
  echo "add an entry for $version at its top." >&2
  exit 1
fi

root=$work/deb
DESTDIR=$root cmake --install build-package --strip >/dev/null
# What dh_strip leaves out too: the compiler's notes.
strip --remove-section=.comment --remove-section=.note "$root/usr/bin/datwacht"
doc=$root/usr/share/doc/datwacht
install -m 0644 packaging/copyright "$doc/copyright"
gzip -9n -c packaging/changelog >"$doc/changelog.gz"
gzip -9n "$root/usr/share/man/man1/datwacht.1" "$root/usr/share/man/de/man1/datwacht.1"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/datwacht"

# Depends: the shared libraries the program links, as dpkg-shlibdeps
# finds them in the installed packages.
mkdir -p "$work/source/debian"
printf 'Source: datwacht\n\nPackage: datwacht\nArchitecture: any\n' >"$work/source/debian/control"
depends=$(cd "$work/source" && dpkg-shlibdeps -O "$root/usr/bin/datwacht" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || {
  echo "dpkg-shlibdeps named no dependency" >&2
  exit 1
}

mkdir -p "$root/DEBIAN"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
  -e "s/@DEPENDS@/$depends/" packaging/control >"$root/DEBIAN/control"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p dist
deb=dist/datwacht_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null

echo "== Windows: Release build in build-package-windows"
rm -rf build-package-windows
cmake -S . -B build-package-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DDATWACHT_TESTS=OFF >/dev/null
cmake --build build-package-windows -j "$(nproc)" --target datwacht >/dev/null
windows_version=$(cat build-package-windows/release_version.txt)
[ "$windows_version" = "$version" ] || {
  echo "the Windows build is version $windows_version, the Linux build $version" >&2
  exit 1
}
folder=$work/zip
cmake --install build-package-windows --strip --prefix "$folder" >/dev/null
zip=dist/datwacht-${version}-windows-x64.zip
rm -f "$zip"
zip -q -X -9 -j "$zip" "$folder/datwacht.exe" "$folder/README-Windows.txt"

echo "== dist/"
ls -l "$deb" "$zip"
