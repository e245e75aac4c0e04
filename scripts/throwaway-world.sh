# shellcheck shell=bash
# Sourced by the scripts that run datwacht in a throw-away DOS world.
#
# lay_out_world FOLDER: FOLDER, made by mktemp -d, becomes a DOS world:
# drive_c/START, drive_e, and the Wine prefix prefix/ whose drives c: and
# e: they are. A run there has WINEPREFIX=FOLDER/prefix. The tests' worlds
# are laid out the same (tests/support/temp_world-posix.cc).
lay_out_world() {
  local world=${1:?}
  mkdir -p "$world/drive_c/START" "$world/drive_e" "$world/prefix/dosdevices"
  ln -s ../../drive_c "$world/prefix/dosdevices/c:"
  ln -s "$world/drive_e" "$world/prefix/dosdevices/e:"
}
