// CliHost: the windows as the command line plays them. The recording host, with a question recorded
// among the message boxes (the command line prints it as one) and a bar on stderr while a long loop
// runs, when asked.
#pragma once

#include "core/shell/recording_host.h"

namespace lumik::cli {

class CliHost : public RecordingHost {
public:
    explicit CliHost(const Catalogue& catalogue) : RecordingHost(catalogue) {}

    // Draws a progress bar on stderr while a long loop runs, when stderr is a terminal.
    bool showBar = false;

    void setProgressValue(int value) override;
    void hideProgress() override;
    // The size the header lays out; a file that cannot be opened cannot be shown.
    PictureSize showPhotograph(const std::string& path) override;
    bool askYesNo(std::string_view text) override {
        messages.emplace_back(text);
        return false;
    }

private:
    int lastDrawn_ = -1;
};

}  // namespace lumik::cli
