// The installer's two messages in both languages, the choice of the language, and the message port
// through which SetupCore and LumikSetup show them.
// These are the one texts that a program chooses at run time from the locale: SetupCore and LumikSetup
// are one program for both languages, so their texts do not come from a build's catalogue.
#pragma once

#include <string>
#include <string_view>

namespace lumik::installer {

enum class InstallMessage { trouble, completion };

// The title of every message box of the installer and its starter.
inline constexpr std::string_view installMessageTitle = "Infomation";

// The text of a message on an English system, or on a Japanese one.
std::string_view installMessageText(InstallMessage message, bool isJapanese);

// True when the first five characters of the English country name are "Japan" in any case ("JAPAN"
// and "japan" count). LumikRun's check (launchers::startsWithJapanMatchingCase) matches case instead;
// both agree on the names the platform layer gives, which are always capitalised as "Japan".
bool isJapanIgnoringCase(std::string_view countryName);

// Where the messages go: a message box with the information icon and an OK button.
class MessagePort {
public:
    virtual ~MessagePort() = default;
    // Returns once the user has closed the box.
    virtual void showInformation(std::string_view title, std::string_view text) = 0;
};

// Shows a message in the language chosen, with the installer's title.
void showInstallMessage(MessagePort& messages, InstallMessage message, bool isJapanese);

// The test hook of SetupCore and LumikSetup: when the environment variable LUMIK_MESSAGE_LOG names a
// file, each message is appended to it as one line "title<TAB>text" instead of being shown.
inline constexpr const char* messageLogVariable = "LUMIK_MESSAGE_LOG";

class LogMessagePort : public MessagePort {
public:
    explicit LogMessagePort(std::string logPath) : logPath_(std::move(logPath)) {}
    void showInformation(std::string_view title, std::string_view text) override;

private:
    std::string logPath_;
};

}  // namespace lumik::installer
