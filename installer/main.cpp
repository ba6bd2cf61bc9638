// SetupCore: completes the installation in place. Started by LumikSetup with MainBody as the current
// folder, it copies the support files the system folder lacks, copies LumikRun up into the root, removes
// LumikSetup and the root's run-time library, marks the installed files and reports the result.
#include <QApplication>

#include "installer/install_files.h"
#include "installer/install_steps.h"
#include "installer/installer_window.h"
#include "installer/message_box.h"

int main(int argc, char** argv) {
    namespace installer = lumik::installer;
    QApplication application(argc, argv);

    installer::InstallerWindow window;
    window.showMaximized();
    window.placeLabel();
    QApplication::processEvents();

    installer::PlatformFiles files;
    const std::unique_ptr<installer::MessagePort> messages = installer::makeMessagePort();
    installer::Installer steps(installer::gatherInstallerState(), files, *messages,
                               [] { QApplication::processEvents(); });
    // The installer ends when the user has closed the closing message.
    return steps.install() == installer::InstallOutcome::completed ? 0 : 1;
}
