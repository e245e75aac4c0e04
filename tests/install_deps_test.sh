#!/usr/bin/env bash
# Cases of scripts/install-deps.sh for the "build" set, each run with a PATH
# of stand-ins: which commands are there, who the user is, whether sudo
# works. apt-get only records how it was called; nothing is installed.
# Usage: install_deps_test.sh CASE
set -euo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/scripts/install-deps.sh"
case_name=$1

work=$(mktemp -d)
trap 'rm -rf "${work:?}"' EXIT
bin=$work/bin
mkdir "$bin"
ln -s "$(command -v env)" "$bin/env"
stub() { printf '#!/bin/bash\n%s\n' "$2" >"$bin/$1" && chmod +x "$bin/$1"; }
stub apt-get 'echo "${DEBIAN_FRONTEND:-} $*" >>"'"$work"'/apt.log"'
stub make ':'
stub g++ ':'
user_is() { stub id "echo $1"; }

fail() {
  echo "FAILED ($case_name): $*" >&2
  echo "--- output:" >&2
  cat "$work/out" >&2
  exit 1
}
run() {
  status=0
  PATH=$bin "$BASH" "$script" build </dev/null >"$work/out" 2>&1 || status=$?
}
expect_apt() {
  local expected=$1
  [ "$(cat "$work/apt.log" 2>/dev/null)" = "$expected" ] ||
    fail "apt-get calls: $(cat "$work/apt.log" 2>/dev/null)"
}
installs_cmake="noninteractive update -qq
noninteractive install -y -qq --no-install-recommends cmake"

case $case_name in
  all_there)
    stub cmake ':'
    user_is 1000
    run
    [ $status -eq 0 ] || fail "status $status"
    [ ! -s "$work/out" ] || fail "printed something"
    expect_apt ""
    ;;
  root_installs)
    user_is 0
    run
    [ $status -eq 0 ] || fail "status $status"
    grep -q 'Missing Debian packages: cmake$' "$work/out" || fail "no list of what is missing"
    expect_apt "$installs_cmake"
    ;;
  sudo_installs)
    user_is 1000
    # A sudo that needs no password: runs what follows its options.
    stub sudo 'while [ "${1#-}" != "$1" ]; do shift; done; "$@"'
    run
    [ $status -eq 0 ] || fail "status $status"
    expect_apt "$installs_cmake"
    ;;
  no_root_no_sudo | sudo_asks_without_terminal)
    user_is 1000
    # This sudo would ask for a password, and there is no terminal to ask on.
    [ "$case_name" = sudo_asks_without_terminal ] && stub sudo 'exit 1'
    run
    [ $status -eq 1 ] || fail "status $status"
    grep -q '^    apt-get update && apt-get install -y cmake$' "$work/out" ||
      fail "no command to run"
    expect_apt ""
    ;;
  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "passed: $case_name"
