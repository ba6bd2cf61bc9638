// lumik_corpus FOLDER: writes a corpus of rendered pictures for comparing the command line's output
// before and after a change: wedges of both types and directions under several blurs and noises (24-bit,
// and 8-bit grey for some), pictures that are no wedge, and two wedge sheets with their drags
// (chart*.tsv: name, wedge type, direction, drag). scripts/corpus-outputs.sh runs the command line on it.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "synth/picture.h"
#include "synth/wedge_renderer.h"
#include "text/catalogue.h"

namespace {

using namespace lumik::synth;

// Writes one sheet as NAME.bmp and its drags as NAME.tsv. renderWedgeSheet throws when a wedge
// does not fit the sheet, and that happens before either file is opened.
void writeChart(const std::filesystem::path& folder, const std::string& name, const SheetLook& look) {
    const lumik::Catalogue& catalogue = lumik::englishCatalogue();
    const WedgeSheet chart = renderWedgeSheet(look);
    writeFile(folder / (name + ".bmp"), bmpBytes(chart.picture, 24));
    std::ofstream drags(folder / (name + ".tsv"));
    for (const SheetWedge& w : chart.wedges) {
        // Items are picked by position: 0 is the 5-line wedge and the upright direction, 1 the
        // 9-line wedge and the slant. Reordering the catalogue's lists would mislabel the drags.
        drags << w.name << '\t' << catalogue.wedgeItems.at(w.wedgeType == 5 ? 0 : 1) << '\t'
              << catalogue.directionItems.at(w.slant ? 1 : 0) << '\t' << w.x1 << ',' << w.y1 << ',' << w.x2 << ','
              << w.y2 << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumik_corpus FOLDER\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        // Must come before the first stream, because opening an ofstream does not create missing
        // folders. An existing folder is no error.
        std::filesystem::create_directories(folder);
        // One row for each picture except the charts: file name, number of lines, direction and
        // the picture height to measure with.
        std::ofstream settings(folder / "wedges.tsv");
        for (int type : {5, 9}) {
            for (bool slant : {false, true}) {
                for (double blur : {0.8, 1.5, 2.5, 3.0}) {
                    for (double noise : {0.0, 1.0, 3.0}) {
                        WedgeLook look;
                        look.wedgeType = type;
                        look.slant = slant;
                        look.blurSigma = blur;
                        look.noiseSigma = noise;
                        // The length decides the height written to wedges.tsv: an upright 5-line
                        // wedge of 240 rows gives 240 * 10 / 3 = 800, a slanted one 240 * 20 / 3 /
                        // 1.414, rounded to 1131.
                        look.wedgeLength = type == 5 ? 240 : 400;
                        look.supersampling = 4;
                        const RenderedWedge wedge = renderWedge(look);
                        // Blur is written in tenths to keep a dot out of the name: type 5,
                        // upright, blur 0.8 and noise 3 give wedge5h_b8_n3.
                        const std::string name = "wedge" + std::to_string(type) + (slant ? "s" : "h") + "_b" +
                                                 std::to_string(static_cast<int>(blur * 10)) + "_n" +
                                                 std::to_string(static_cast<int>(noise));
                        writeFile(folder / (name + ".bmp"), bmpBytes(wedge.picture, 24));
                        settings << name << ".bmp\t" << type << '\t' << (slant ? "Slant45d" : "Horz,Vert") << '\t'
                                 << wedge.fittingPictureHeight() << '\n';
                        // The exact comparison holds because noise comes straight from the list
                        // above. One noise level in three gets a grey copy, so 48 colour files
                        // bring 16 grey ones.
                        if (noise == 1.0) {
                            writeFile(folder / (name + "_grey.bmp"), bmpBytes(wedge.picture, 8));
                            settings << name << "_grey.bmp\t" << type << '\t' << (slant ? "Slant45d" : "Horz,Vert")
                                     << '\t' << wedge.fittingPictureHeight() << '\n';
                        }
                    }
                }
            }
        }
        // Pictures that are no wedge: noise only, plain white, a tiny one.
        Picture noise(300, 200);
        // The fixed seed repeats the same noise on each run with the same standard library, so it
        // cannot cause differences between two corpora.
        std::mt19937 random(5);
        // Drawn as int because the standard does not allow byte types in uniform_int_distribution.
        std::uniform_int_distribution<int> grey(0, 255);
        for (Pixel& p : noise.pixels) {
            const auto v = static_cast<std::uint8_t>(grey(random));
            p = {v, v, v};
        }
        writeFile(folder / "noise.bmp", bmpBytes(noise, 24));
        writeFile(folder / "white.bmp", bmpBytes(Picture(64, 48), 24));
        writeFile(folder / "tiny.bmp", bmpBytes(Picture(2, 2, {0, 0, 0}), 24));
        // These have no wedge to derive a height from, so 1680 is simply given.
        settings << "noise.bmp\t5\tHorz,Vert\t1680\nwhite.bmp\t9\tHorz,Vert\t1680\ntiny.bmp\t5\tSlant45d\t1680\n";
        writeChart(folder, "chart", SheetLook{});
        SheetLook small;
        small.width = 1300;
        small.height = 1000;
        small.seed = 11;
        // Wedge lengths follow the sheet's height: at 1000 the upright 5-line wedge is 1000 / (10
        // / 3) = 300 rows long.
        writeChart(folder, "chart_small", small);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "lumik_corpus: %s\n", failure.what());
        return 1;
    }
    return 0;
}
