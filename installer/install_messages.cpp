/*
 * Finds the installer's text by message and language and hands it, with the fixed title, to
 * whichever MessagePort the caller supplies; one such port appends to a log file.
 */
#include "installer/install_messages.h"

#include <array>
#include <fstream>

#include "platform/platform.h"

namespace lumik::installer {
namespace {

struct MessageTexts {
    InstallMessage message;
    std::string_view english;
    std::string_view japanese;
};

// The installer's texts, both languages side by side.
constexpr std::array<MessageTexts, 2> messageTable{{
    {InstallMessage::trouble, " Troubled!  Installation is aborted. ",
     " トラブル発生! インストールは中止されました。 "},
    {InstallMessage::completion, "Lumik installation has completed. ", "Lumikのインストールが完了しました。"},
}};

}  // namespace

std::string_view installMessageText(InstallMessage message, bool isJapanese) {
    for (const MessageTexts& texts : messageTable) {
        if (texts.message == message) {
            return isJapanese ? texts.japanese : texts.english;
        }
    }
    // Reached only by a message without a row in the table: a new InstallMessage needs its row
    // there, or its text is empty.
    return {};
}

bool isJapanIgnoringCase(std::string_view countryName) {
    // Only the start counts: "JAPAN" and "Japanese" pass, "Jap" is too short.
    return countryName.size() >= 5 && platform::sameNameIgnoringCase(countryName.substr(0, 5), "Japan");
}

void showInstallMessage(MessagePort& messages, InstallMessage message, bool isJapanese) {
    messages.showInformation(installMessageTitle, installMessageText(message, isJapanese));
}

void LogMessagePort::showInformation(std::string_view title, std::string_view text) {
    // Opened anew in append mode for each message, so earlier lines stay.
    std::ofstream log(logPath_, std::ios::binary | std::ios::app);
    log << title << '\t' << text << '\n';
}

}  // namespace lumik::installer
