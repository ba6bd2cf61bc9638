// LumikSetup: the installer starter, run by the user from the distribution's root. It copies the root's
// run-time library into MainBody and starts MainBody/SetupCore with MainBody as its current folder, then
// ends without waiting. It shows nothing but its trouble message.
#include <filesystem>
#include <string>
#include <system_error>

#include "installer/install_files.h"
#include "installer/install_messages.h"
#include "installer/message_box.h"
#include "launchers/lumik_setup/start_installer.h"
#include "platform/platform.h"

int main() {
    namespace installer = lumik::installer;
    namespace platform = lumik::platform;
    const bool isJapanese = installer::isJapanIgnoringCase(platform::englishCountryName());
    std::error_code failed;
    const std::string startFolder = std::filesystem::current_path(failed).string();

    installer::PlatformFiles files;
    const std::unique_ptr<installer::MessagePort> messages = installer::makeMessagePort();
    if (failed || startFolder.empty()) {
        installer::showInstallMessage(*messages, installer::InstallMessage::trouble, isJapanese);
        return 1;
    }
    return lumik::launchers::startInstaller(startFolder, isJapanese, files, *messages, platform::startProgram) ? 0 : 1;
}
