// Runs the window test suites on one QApplication. Arguments are handed to every suite; with
// "--suite NAME" first only that suite runs (shell, surface, view, handles, trimming, measuring,
// boxes, conveniences).
#include <QApplication>

#include <cstring>
#include <vector>

#include "tests/gui/gui_tests.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const char* only = nullptr;
    std::vector<char*> arguments{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--suite") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else {
            arguments.push_back(argv[i]);
        }
    }
    const int count = static_cast<int>(arguments.size());
    struct Suite {
        const char* name;
        int (*run)(int, char**);
    };
    const Suite suites[] = {{"shell", runShellTests},
                            {"surface", runPictureSurfaceTests},
                            {"view", runPictureViewTests},
                            {"handles", runSelectionHandlesTests},
                            {"trimming", runTrimmingTests},
                            {"measuring", runMeasuringTests},
                            {"boxes", runBoxTests},
                            {"conveniences", runConveniencesTests}};
    int failed = 0;
    for (const Suite& suite : suites) {
        if (only == nullptr || std::strcmp(only, suite.name) == 0) {
            failed += suite.run(count, arguments.data());
        }
    }
    return failed == 0 ? 0 : 1;
}
