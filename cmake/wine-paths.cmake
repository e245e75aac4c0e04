# Where Wine's loader and server are on this host (Debian keeps them outside
# PATH): the Windows build's emulator and the tests' support take them from
# here; the scripts from scripts/wine-paths.sh.
set(DATWACHT_WINE_FOLDER /usr/lib/wine)
set(DATWACHT_WINE64 ${DATWACHT_WINE_FOLDER}/wine64)
set(DATWACHT_WINESERVER ${DATWACHT_WINE_FOLDER}/wineserver)
