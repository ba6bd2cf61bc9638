// The platform layer: what the operating system must provide to the starters and the installer.
// Plain standard types only; no failure throws, each call reports it in its result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumik::platform {

// Locale

// The name of the system's locale for character handling: the first of LC_ALL, LC_CTYPE and LANG that
// is set and not empty ("ja_JP.UTF-8"); empty when none is.
std::string systemLocaleName();

// The English name of the country of a locale name ("ja_JP.UTF-8" -> "Japan", "de_DE@euro" ->
// "Germany"). A name of a language alone gives the language's main country ("ja" -> "Japan"). Names
// without a country, such as "C", "POSIX", an empty or an unknown name, give an empty text.
std::string englishCountryNameOf(std::string_view localeName);

// englishCountryNameOf(systemLocaleName()).
std::string englishCountryName();

// Folders and files

// The folder where the programs' loader finds the support libraries: the environment variable
// LUMIK_SYSTEM_FOLDER when it holds an absolute path, else <install prefix>/lib/lumik as configured at
// build time. Empty when it cannot be determined (a relative path in either place).
std::string systemFolder();

// The names of everything in a folder (files, folders, links), hidden ones included, sorted; "." and
// ".." are left out. Empty when the folder cannot be read.
std::vector<std::string> listNames(const std::string& folder);

// True when two names are equal with ASCII letters compared without regard to case; other bytes
// must match exactly.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// Copies a file, replacing an existing target; the target gets the source's permissions.
bool copyFile(const std::string& from, const std::string& to);

// Deletes a file (or an empty folder); false when nothing was there or it could not be deleted.
bool removeFile(const std::string& path);

// Creates a folder and the folders above it that are missing; true when it exists afterwards.
bool createFolder(const std::string& path);

// Read-only: no write permission for anyone.
bool setReadOnly(const std::string& path);

// Normal: the owner's write permission back.
bool setNormal(const std::string& path);

// Hidden, as the desktop's file managers understand it: the name is listed once in the ".hidden" file
// of the folder that holds it. False when the path does not exist or the list cannot be written.
bool setHidden(const std::string& path);

// Processes

// Starts a program with workingFolder as its current folder and does not wait for it. The program runs
// detached in its own session, with no arguments, never through a shell. A relative path is taken from
// the caller's current folder. False when the folder cannot be entered or the program cannot be
// executed; nothing is started then.
bool startProgram(const std::string& path, const std::string& workingFolder);

}  // namespace lumik::platform
