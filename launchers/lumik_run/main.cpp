// LumikRun: starts the measuring program in the language of the system's locale, with MainBody, the
// folder below the current folder that holds both builds, as its current folder; then ends at once. It
// shows nothing: a missing MainBody or program starts nothing, silently.
#include <filesystem>
#include <string>
#include <system_error>

#include "launchers/lumik_run/choose_build.h"
#include "platform/platform.h"

int main() {
    namespace platform = lumik::platform;
    // The root is the current folder: the installation's root when the user starts LumikRun there.
    std::error_code failed;
    const std::string root = std::filesystem::current_path(failed).string();
    if (failed || root.empty()) {
        return 0;
    }
    const std::string mainBody = root + "/MainBody";
    const std::string build = lumik::launchers::chooseBuild(platform::englishCountryName());
    platform::startProgram(mainBody + "/" + build, mainBody);
    return 0;
}
