/*
 * Picks the destination of messages at run time: a non-empty environment variable yields the
 * logging port, anything else a port that opens modal boxes and can own the Qt application they
 * need.
 */
#include "installer/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdlib>

namespace lumik::installer {
namespace {

QString fromText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

class BoxMessagePort : public MessagePort {
public:
    // An application that already exists is used as it is, and application_ stays null. The call
    // returns only when the user has closed the box.
    void showInformation(std::string_view title, std::string_view text) override {
        if (QCoreApplication::instance() == nullptr) {
            application_ = std::make_unique<QApplication>(argc_, argv_);
        }
        QMessageBox::information(nullptr, fromText(title), fromText(text));
    }

private:
    // The application object keeps references to its arguments.
    int argc_ = 1;
    char name_[7] = "Lumik";
    char* argv_[2] = {name_, nullptr};
    // Declared last so that it is destroyed first, while argc_ and argv_ still exist.
    std::unique_ptr<QApplication> application_;
};

}  // namespace

std::unique_ptr<MessagePort> makeMessagePort() {
    if (const char* log = std::getenv(messageLogVariable); log != nullptr && *log != '\0') {
        return std::make_unique<LogMessagePort>(log);
    }
    return std::make_unique<BoxMessagePort>();
}

}  // namespace lumik::installer
