// The measuring program: one session, made with the build's catalogue, handed to the windows.
#include <QApplication>

#include "app/build_catalogue.h"
#include "gui/app/start_up.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    lumik::Session session(lumik::buildCatalogue());
    return lumik::gui::runMeasuringProgram(session);
}
