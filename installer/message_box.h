// The message port of SetupCore and LumikSetup: a message box, or the test hook's log.
#pragma once

#include <memory>

#include "installer/install_messages.h"

namespace lumik::installer {

// A LogMessagePort on the file that LUMIK_MESSAGE_LOG names when it names one, else message boxes with
// the information icon and an OK button. A box needs the application object: when the program has
// none yet, the port makes one at its first message, so that a program that shows nothing else never
// connects to the display.
std::unique_ptr<MessagePort> makeMessagePort();

}  // namespace lumik::installer
