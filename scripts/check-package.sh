#!/usr/bin/env bash
# Checks the release files that scripts/package.sh made:
#   bash scripts/check-package.sh [dist folder]
# The .deb: its files, owners and modes, its control fields, then installed
# with dpkg into a throw-away root, datwacht --version run from there, and
# removed again without a trace; lintian's verdict where lintian is there.
# The zip: exactly the program and README-Windows.txt, the program with no
# debug sections.
set -euo pipefail
dist=${1:-dist}

fail() {
  echo "check-package: $*" >&2
  exit 1
}
one_file() {
  local matches=()
  mapfile -t matches < <(compgen -G "$dist/$1" || true)
  if [ ${#matches[@]} -ne 1 ] || [ ! -f "${matches[0]}" ]; then fail "expected one $1 in $dist"; fi
  realpath "${matches[0]}"
}
deb=$(one_file 'datwacht_*.deb')
zip=$(one_file 'datwacht-*-windows-x64.zip')
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "datwacht_${version}_${arch}.deb" ] || fail "$deb is not named by its version $version"
[ "$(basename "$zip")" = "datwacht-${version}-windows-x64.zip" ] || fail "$zip is not version $version"

work=$(mktemp -d)
trap 'rm -rf "${work:?}"' EXIT

echo "== $deb"
dpkg-deb -c "$deb" | tee "$work/contents"
# Each entry as mode owner path, the folders left out.
awk '$1 !~ /^d/ { print $1, $2, $6 }' "$work/contents" | sort >"$work/files"
cat >"$work/expected" <<'EOF'
-rw-r--r-- root/root ./usr/share/doc/datwacht/README.md
-rw-r--r-- root/root ./usr/share/doc/datwacht/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/datwacht/copyright
-rw-r--r-- root/root ./usr/share/man/de/man1/datwacht.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/datwacht.1.gz
-rwxr-xr-x root/root ./usr/bin/datwacht
EOF
sort -o "$work/expected" "$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the list above"
awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root") { bad = 1 } END { exit bad }' \
  "$work/contents" || fail "a folder that is not drwxr-xr-x root/root"
[ "$(dpkg-deb -f "$deb" Package)" = datwacht ] || fail "Package is not datwacht"
dpkg-deb -f "$deb" Depends | grep -q '^libc6 (>= ' || fail "Depends names no libc6"

# The manual pages name the release they came with.
dpkg-deb -x "$deb" "$work/unpacked"
for page in man1 de/man1; do
  gzip -dc "$work/unpacked/usr/share/man/$page/datwacht.1.gz" | head -1 |
    grep -q "\"datwacht $version\"" || fail "the $page page does not name datwacht $version"
done

echo "== dpkg -i into a throw-away root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
: >"$root/var/lib/dpkg/status"
# The root has no libc6 of its own: the program runs on the host's.
dpkg --root="$root" --log="$work/dpkg.log" --force-depends -i "$deb" >"$work/dpkg.out" 2>&1 ||
  fail "dpkg -i failed: $(cat "$work/dpkg.out")"
"$root/usr/bin/datwacht" --version | tee "$work/version"
grep -q "^datwacht $version" "$work/version" || fail "--version does not name $version"
dpkg --root="$root" --log="$work/dpkg.log" -r datwacht >"$work/dpkg.out" 2>&1 ||
  fail "dpkg -r failed: $(cat "$work/dpkg.out")"
# Nothing but dpkg's own records stays.
left=$(cd "$root" && find . -mindepth 1 -not -path ./var -not -path './var/*' | head -5)
[ -z "$left" ] || fail "dpkg -r left: $left"
echo "installed, ran and removed"

if command -v lintian >/dev/null; then
  echo "== lintian"
  status=0
  lintian --fail-on error,warning --display-info "$deb" >"$work/lintian" 2>&1 || status=$?
  grep -v '^running with root privileges' "$work/lintian" || echo "no tags"
  [ $status -eq 0 ] || fail "lintian found errors or warnings"
fi

echo "== $zip"
cmake -E tar tf "$zip" | sort >"$work/zip-files"
printf 'README-Windows.txt\ndatwacht.exe\n' | diff -u - "$work/zip-files" ||
  fail "the zip holds other files than datwacht.exe and README-Windows.txt"
mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
objdump=x86_64-w64-mingw32-objdump
"$objdump" -h "$work/zip/datwacht.exe" >"$work/sections"
grep -q 'file format pei-x86-64' "$work/sections" || fail "datwacht.exe is no 64-bit Windows program"
if grep -q ' \.debug' "$work/sections"; then
  grep ' \.debug' "$work/sections" >&2
  fail "datwacht.exe has debug sections"
fi
awk '/^ +[0-9]+ / { printf "%s ", $2 } END { print "" }' "$work/sections"
echo "the zip holds the two files; datwacht.exe has no debug sections"
