// Every German text of the built-in command interpreter, worded as a German
// Windows 9x COMMAND.COM words them. A maintainer with a real German system
// at hand corrects a wording here and nowhere else: the listing reader finds
// the "dir" header and folder lines by these same constants.
#pragma once

#include <string_view>

#include "common/cp850.h"

namespace shell::text {

using common::operator""_cp850;

// Failures of the commands.
inline constexpr std::string_view kUnknownCommand = "Befehl oder Dateiname nicht gefunden."_cp850;
inline constexpr std::string_view kInvalidDirectory = "Ungültiges Verzeichnis"_cp850;
inline constexpr std::string_view kInvalidDrive = "Ungültige Laufwerksangabe"_cp850;
inline constexpr std::string_view kCannotMakeFolder =
    "Verzeichnis kann nicht erstellt werden"_cp850;
inline constexpr std::string_view kTooManyParameters = "Zu viele Parameter - "_cp850;
inline constexpr std::string_view kParameterMissing = "Erforderlicher Parameter fehlt"_cp850;
inline constexpr std::string_view kWrongParameterCount = "Falsche Anzahl von Parametern"_cp850;
inline constexpr std::string_view kInvalidParameter = "Ungültiger Parameter - "_cp850;
inline constexpr std::string_view kInvalidSwitch = "Ungültiger Schalter - "_cp850;
inline constexpr std::string_view kPathNotFound = "Pfad nicht gefunden - "_cp850;
inline constexpr std::string_view kNoNetworkConnection =
    "Die Netzwerkverbindung konnte nicht gefunden werden."_cp850;
inline constexpr std::string_view kConnectionDeleted = " wurde erfolgreich gelöscht."_cp850;
inline constexpr std::string_view kCannotCreateFile = "Fehler beim Anlegen der Datei"_cp850;

// The "dir" listing.
inline constexpr std::string_view kVolumeInDrive = " Datenträger in Laufwerk "_cp850;
inline constexpr std::string_view kHasNoLabel = " hat keine Bezeichnung"_cp850;
inline constexpr std::string_view kLabelIs = " ist "_cp850;
inline constexpr std::string_view kSerialNumber = " Seriennummer des Datenträgers: "_cp850;
// The header line is a blank, kDirectoryOf and the folder; a folder's line
// holds kFolderMark.
inline constexpr std::string_view kDirectoryOf = "Verzeichnis von "_cp850;
inline constexpr std::string_view kFolderMark = "<DIR>"_cp850;
inline constexpr std::string_view kFileNotFound = "Datei nicht gefunden"_cp850;
inline constexpr std::string_view kFiles = " Datei(en)"_cp850;
inline constexpr std::string_view kBytes = " Bytes"_cp850;
inline constexpr std::string_view kFolders = " Verzeichnis(se)"_cp850;
inline constexpr std::string_view kBytesFree = " Bytes frei"_cp850;

}  // namespace shell::text
