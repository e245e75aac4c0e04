#!/usr/bin/env bash
# Installs the Debian packages a set of jobs needs, where they are missing:
#   build  the program and the demo: cmake, make, g++
#   test   also the tests: libgtest-dev (GoogleTest), and strace, with which
#          a test watches a run put its log on the disk before each deletion
#   ci     also the fuzzers: clang and its fuzzer runtime, libclang-rt-dev;
#          clang-format for the style check; the package set and lintian
#   windows  the test set, the cross compiler for Windows, Wine to run
#          its tests, and GoogleTest's sources to build for it
#   package  the build set, the cross compiler, dpkg-dev (dpkg-shlibdeps,
#          dpkg-buildflags) and zip, for scripts/package.sh; ci has them too
# Nothing is installed when everything is there. As root it runs apt-get,
# otherwise sudo; when neither can work it prints the command to run and
# stops with status 1.
set -euo pipefail

set_name=${1:-build}
case $set_name in
  build | test | ci | windows | package) ;;
  *)
    echo "install-deps.sh: unknown set '$set_name' (build, test, ci, windows or package)" >&2
    exit 2
    ;;
esac

# Each package with the test that shows it is there.
missing=()
want() {
  local package=$1
  shift
  "$@" >/dev/null 2>&1 || missing+=("$package")
}
has_file() { compgen -G "$1" >/dev/null; }

want cmake command -v cmake
want make command -v make
want g++ command -v g++
if [ "$set_name" != build ] && [ "$set_name" != package ]; then
  want libgtest-dev has_file /usr/include/gtest/gtest.h
  # Where that test looks for it.
  want strace has_file /usr/bin/strace
fi
if [ "$set_name" = ci ]; then
  want clang command -v clang++
  want libclang-rt-dev has_file '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a'
  want clang-format command -v clang-format
  want lintian command -v lintian
fi
if [ "$set_name" = package ] || [ "$set_name" = ci ]; then
  want g++-mingw-w64-x86-64-posix command -v x86_64-w64-mingw32-g++-posix
  want dpkg-dev command -v dpkg-shlibdeps
  want zip command -v zip
fi
if [ "$set_name" = windows ]; then
  want g++-mingw-w64-x86-64-posix command -v x86_64-w64-mingw32-g++-posix
  # Debian's wine64 lives outside PATH.
  source "${BASH_SOURCE[0]%/*}/wine-paths.sh"
  want wine64 has_file "$wine"
  want googletest has_file /usr/src/googletest/CMakeLists.txt
fi
[ ${#missing[@]} -eq 0 ] && exit 0

command_line="apt-get update && apt-get install -y ${missing[*]}"
echo "Missing Debian packages: ${missing[*]}" >&2
if ! command -v apt-get >/dev/null 2>&1; then
  echo "No apt-get here: install ${missing[*]} (or your system's packages of them) and run this again." >&2
  exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=(env DEBIAN_FRONTEND=noninteractive)
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n env DEBIAN_FRONTEND=noninteractive)
elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
  # sudo asks for the password on the terminal.
  echo "Installing them with sudo:" >&2
  as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
else
  echo "Cannot install them without root rights (no sudo that works here)." >&2
  echo "Run as root, then run this command again:" >&2
  echo "    $command_line" >&2
  exit 1
fi

echo "Installing: ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
