// What LumikSetup does once it knows its language: the run-time library copied from the root into
// MainBody, then SetupCore started with MainBody as its current folder.
#pragma once

#include <functional>
#include <string>

#include "installer/install_files.h"
#include "installer/install_messages.h"

namespace lumik::launchers {

// Starts a program with a working folder and does not wait for it; true when it was started.
using ProgramStarter = std::function<bool(const std::string& program, const std::string& workingFolder)>;

// startFolder is the distribution's root. True when SetupCore was started; otherwise the trouble message
// has been shown and nothing started. A missing run-time library changes nothing; a missing SetupCore
// leaves the library copied.
bool startInstaller(const std::string& startFolder, bool isJapanese, installer::InstallFiles& files,
                    installer::MessagePort& messages, const ProgramStarter& startProgram);

}  // namespace lumik::launchers
