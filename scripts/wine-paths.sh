# shellcheck shell=bash
# Sourced by the scripts that run Wine: where its loader and server are on
# this host. Debian keeps them outside PATH. The C++ test support takes the
# same from cmake/wine-paths.cmake.
wine_folder=/usr/lib/wine
wine=$wine_folder/wine64
wineserver=$wine_folder/wineserver
