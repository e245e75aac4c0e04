#!/usr/bin/env bash
# Builds datwacht and the state-file generator, makes a throw-away DOS world
# (its own Wine prefix with drives C: and E:, a Kazaa folder of a dozen
# download-state files of every verdict) and checks that folder. Apart from
# the build, nothing outside the temporary folder is changed.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=${DATWACHT_BUILD_DIR:-build}

bash scripts/install-deps.sh build

# The build folder (DATWACHT_BUILD_DIR, relative to the checkout) keeps its
# settings; a new one gets the tests only when GoogleTest is there to build
# them.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" >/dev/null
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDATWACHT_TESTS=AUTO >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target datwacht make_statefiles >/dev/null

source scripts/throwaway-world.sh
world=$(mktemp -d -t datwacht-demo-XXXXXX)
trap 'rm -rf "${world:?}"' EXIT
lay_out_world "$world"
mkdir "$world/drive_e/KAZAA"
export WINEPREFIX="$world/prefix"
unset COMSPEC

kazaa="$world/drive_e/KAZAA"
state() { "$repo/$build/make_statefiles" file "$kazaa/$1" --path "$2" "${@:3}"; }
# Ok: the stored path lies in E:\KAZAA\ (letter case does not matter).
state LIED.DAT 'E:\KAZAA\MUSIK\LIED.MP3' --payload 4000
state 'mein film.dat' 'E:\KAZAA\Mein Film.avi' --payload 20000
state HOERBUCH.DAT 'e:\kazaa\hoerbuch.mp3'
# Defective: a trailer whose path names no drive, or no path behind it.
state KAPUTT.DAT 'KAPUTT.AVI'
state NETZ.DAT '\\SERVER\KAZAA\NETZ.MP3'
state TEIL.DAT '..\KAZAA\TEIL.MP3'
# Other path: on drive D:, twice in the same folder, and in other folders.
state ALT.DAT 'D:\KAZAA\ALT.MP3'
state ALT2.DAT 'D:\KAZAA\ALT2.MP3'
state ARCHIV.DAT 'E:\ALT\MUSIK\ARCHIV.MP3'
state ROCK.DAT 'F:\MP3\ROCK\LIED.MP3'
# No file: no trailer at all, or empty.
state OHNESIG.DAT 'E:\KAZAA\X.MP3' --no-signature
: >"$kazaa/LEER.DAT"
# Not looked at: another extension and a folder.
echo "kein Zustand" >"$kazaa/LIESMICH.TXT"
mkdir "$kazaa/ORDNER.DAT"

# Headings in bold on a terminal only, and never with NO_COLOR set.
if [ -t 1 ] && [ -z "${NO_COLOR:-}" ]; then
  show() { printf '\n\033[1m== %s\033[0m\n' "$*"; }
else
  show() { printf '\n== %s\n' "$*"; }
fi

show "The demo world: C: is $world/drive_c, E: is $world/drive_e"
ls -l "$kazaa"

show "datwacht 'E:\\KAZAA', started in C:\\START"
cd "$world/drive_c/START"
# On a terminal datwacht shows its texts in the terminal's character set;
# into a pipe it writes its code page 850 bytes, converted here for reading.
status=0
if [ -t 1 ] || ! command -v iconv >/dev/null; then
  "$repo/$build/datwacht" 'E:\KAZAA' || status=$?
else
  set +e
  "$repo/$build/datwacht" 'E:\KAZAA' | iconv -f CP850 -t UTF-8 | tr -d '\r'
  status=${PIPESTATUS[0]}
  set -e
fi
echo "(exit status $status)"

show "datwacht.log (code page 850, CR LF)"
if command -v iconv >/dev/null; then
  iconv -f CP850 -t UTF-8 datwacht.log | tr -d '\r'
else
  tr -d '\r' <datwacht.log
fi

show "E:\\KAZAA afterwards: the defective files are gone"
ls "$kazaa"
show "The repair: drive links and the folders made on E:"
ls -l "$WINEPREFIX/dosdevices"
(cd "$world/drive_e" && find . -mindepth 1 -type d -not -path './KAZAA*' | sort)
show "C:\\START afterwards: the log, and no work file"
ls "$world/drive_c/START"
