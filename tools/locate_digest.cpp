// lumik_locate_digest: every number the chart locator gives for each photograph, at full precision,
// one line per value, so that a change meant to make the locator faster can be shown to leave its
// results bit for bit as they were (run it before and after, compare with diff).
//
//   lumik_locate_digest [--jobs N] PHOTO...
//
// With --jobs the locator runs on N threads (0: one a core), as lumik chart runs it on a photograph
// held whole; its digest must be the same as on one.
// Every wedge of the model is located (the six central ones and the crosses' arms), in the picture as
// lumik chart reads it (a BMP mapped, any other photograph decoded) and, up to 2400 rows, in its grey
// copy in floating point as well.
#include <cstddef>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/chart/chart_locator.h"
#include "core/chart/chart_model.h"
#include "core/picture/mapped_picture.h"
#include "core/picture/photo_intake.h"
#include "core/raster/grey_image.h"
#include "core/shell/run_in_order.h"

int main(int argc, char** argv) {
    using namespace lumik;
    chart::SearchEffort effort;
    int firstPhoto = 1;
    if (argc > 2 && std::string(argv[1]) == "--jobs") {
        effort.jobs = jobsFor(static_cast<unsigned>(std::stoul(argv[2])));
        firstPhoto = 3;
    }
    if (argc <= firstPhoto) {
        std::fprintf(stderr, "usage: lumik_locate_digest [--jobs N] PHOTO...\n");
        return 2;
    }
    std::vector<std::string> names;
    for (const chart::ModelWedge& wedge : chart::chartModel().wedges) names.push_back(wedge.name);
    int status = 0;
    const auto print = [](const chart::ChartLocation& l) {
        std::printf(" found %d refusal %d\n", l.found ? 1 : 0, static_cast<int>(l.refusal));
        std::printf(" pose");
        for (const double h : l.pose.h) std::printf(" %.17g", h);
        std::printf("\n lens %.17g %.17g %.17g %.17g\n", l.pose.lens.radial, l.pose.lens.centre.x, l.pose.lens.centre.y,
                    l.pose.lens.reach);
        std::printf(" height %.17g rotation %.17g score %.17g rms %.17g fraction %.17g\n", l.chartHeight, l.rotation,
                    l.score, l.edgeRms, l.edgeFraction);
        for (const chart::WedgeBox& box : l.wedges) {
            std::printf(" %s ok %d invert %d direction %d select %.17g %.17g %.17g %.17g notes", box.name.c_str(),
                        box.ok ? 1 : 0, box.invert ? 1 : 0, static_cast<int>(box.direction), box.select.x1,
                        box.select.y1, box.select.x2, box.select.y2);
            for (const chart::WedgeNote note : box.notes) std::printf(" %d", static_cast<int>(note));
            std::printf("\n  outline");
            for (const chart::PixelPoint& p : box.outline) std::printf(" %.17g %.17g", p.x, p.y);
            std::printf("\n");
        }
    };
    for (int i = firstPhoto; i < argc; ++i) {
        const std::string path = argv[i];
        const bool bmp = path.size() > 4 && path.compare(path.size() - 4, 4, ".bmp") == 0;
        DecodedPhotograph decoded;
        MappedPicture mapped;
        std::string diagnostic;
        try {
            if (bmp) {
                mapped = MappedPicture::open(path);
            } else {
                decoded = DecodedPhotograph::decode(path, diagnostic);
            }
        } catch (const std::exception& failure) {
            diagnostic = failure.what();
        }
        if (!decoded.decoded() && !mapped.accepted()) {
            std::fprintf(stderr, "%s: not read %s\n", argv[i], diagnostic.c_str());
            status = 1;
            continue;
        }
        const PictureSource source = decoded.decoded() ? decoded.pictureSource() : mapped.pictureSource();
        std::printf("%s", argv[i]);
        print(chart::locateChart(source, names, effort));
        if (source.height <= 2400) {
            GreyImage grey(source.width, source.height);
            for (int y = 0; y < source.height; ++y) {
                source.greyRow(y, source.width, grey.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width));
            }
            std::printf("%s in grey", argv[i]);
            print(chart::locateChart(PictureSource::of(grey), names, effort));
        }
    }
    return status;
}
