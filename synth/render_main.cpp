// lumik_render FOLDER: writes the sample pictures into FOLDER (created when missing) and tells what
// they should measure: sample_wedge.bmp, a trimmed 5-line wedge for a photograph 1680 pixels high
// (the measuring window's initial height), and chart.bmp, a photograph of the chart with six wedges
// and the drags that select them (also as chart_selections.tsv: name, wedge type, direction, the drag
// X1,Y1,X2,Y2 and the expected value, tab-separated, one wedge a line). Exit codes: 0 written, 1 a file could not be written, 2 usage.
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "synth/picture.h"
#include "synth/wedge_renderer.h"
#include "text/catalogue.h"

namespace {

// The bundled sample: a camera whose limit lies at about nine tenths of the wedge.
lumik::synth::RenderedWedge sampleWedge() {
    lumik::synth::WedgeLook look;
    look.wedgeLength = 504;  // a chart 1680 pixels high
    look.blurSigma = 2.5;
    look.noiseSigma = 1.0;
    look.seed = 1;
    return lumik::synth::renderWedge(look);
}

long rounded(double value) { return std::lround(value); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumik_render FOLDER\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        const lumik::Catalogue& catalogue = lumik::englishCatalogue();

        const lumik::synth::RenderedWedge wedge = sampleWedge();
        const int height = wedge.fittingPictureHeight();
        const std::filesystem::path wedgePath = folder / "sample_wedge.bmp";
        lumik::synth::writeFile(wedgePath, lumik::synth::bmpBytes(wedge.picture, 24));
        std::printf("%s: a trimmed 5-line wedge, %d x %d; measured with the height %d it should give "
                    "about %ld lines (LW/PH)\n",
                    wedgePath.string().c_str(), wedge.picture.width, wedge.picture.height, height,
                    rounded(wedge.expectedResolution(height)));

        const lumik::synth::WedgeSheet chart = lumik::synth::renderWedgeSheet();
        const std::filesystem::path chartPath = folder / "chart.bmp";
        lumik::synth::writeFile(chartPath, lumik::synth::bmpBytes(chart.picture, 24));
        std::ofstream selections(folder / "chart_selections.tsv");
        std::printf("%s: a photograph of the chart, %d x %d; trim with these settings and drags:\n",
                    chartPath.string().c_str(), chart.picture.width, chart.picture.height);
        for (const lumik::synth::SheetWedge& w : chart.wedges) {
            const std::string_view type = catalogue.wedgeItems.at(w.wedgeType == 5 ? 0 : 1);
            const std::string_view direction = catalogue.directionItems.at(w.slant ? 1 : 0);
            std::printf("  %-26s wedge \"%.*s\", direction \"%.*s\", drag from (%d, %d) to (%d, %d): about %ld "
                        "lines (LW/PH)\n",
                        w.name.c_str(), static_cast<int>(type.size()), type.data(), static_cast<int>(direction.size()),
                        direction.data(), w.x1, w.y1, w.x2, w.y2, rounded(w.resolution));
            selections << w.name << '\t' << type << '\t' << direction << '\t' << w.x1 << ',' << w.y1 << ',' << w.x2
                       << ',' << w.y2 << '\t' << rounded(w.resolution) << '\n';
        }
        if (!selections) {
            throw std::runtime_error("cannot write chart_selections.tsv");
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "lumik_render: %s\n", failure.what());
        return 1;
    }
    return 0;
}
