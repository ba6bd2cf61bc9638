// The road of one measurement: a photograph of the chart is opened for trimming, a wedge is
// dragged over and trimmed, the measuring window takes it over, and Execute measures the
// resolution the wedge was rendered with.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/measurement/measurement.h"
#include "core/measurement/trust.h"
#include "core/shell/work_folder.h"
#include "core/trimming/selection.h"
#include "core/trimming/trim_open.h"
#include "core/trimming/trimming.h"
#include "synth/wedge_renderer.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/fake_host.h"
#include "tests/support/session_fixture.h"

namespace lumik {
namespace {

using synth::WedgeSheet;
using synth::SheetWedge;
using testing::FakeHost;

class RoadTest : public testing::SessionFixture<::testing::TestWithParam<int>> {
protected:
    // One photograph for all wedges: rendering it is the slow part.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testing::TempFolder>();
        chart_ = std::make_unique<WedgeSheet>(synth::renderWedgeSheet());
        photograph_ = folder_->file("chart.bmp");
        testing::writeFile(photograph_, testing::bmpBytes(chart_->picture, 24));
    }
    static void TearDownTestSuite() {
        chart_.reset();
        folder_.reset();
    }

    RoadTest() {
        setBufferPaths(session.shell, work.path().string());
    }

    // The trimming window's open flow: the photograph taken, its header checked, its height shown.
    void openPhotograph() {
        ASSERT_TRUE(openTrimSource(session, host, photograph_, fake.trimDirectionSetting()));
        ASSERT_EQ(fake.trimHeight, std::to_string(chart_->picture.height));
    }

    static std::unique_ptr<testing::TempFolder> folder_;
    static std::unique_ptr<WedgeSheet> chart_;
    static std::string photograph_;

    testing::TempFolder work;
};

std::unique_ptr<testing::TempFolder> RoadTest::folder_;
std::unique_ptr<WedgeSheet> RoadTest::chart_;
std::string RoadTest::photograph_;

TEST_P(RoadTest, TrimmedWedgeMeasuresItsRenderedResolution) {
    const SheetWedge& wedge = chart_->wedges.at(static_cast<std::size_t>(GetParam()));
    SCOPED_TRACE(wedge.name);
    openPhotograph();
    const Catalogue& catalogue = session.catalogue;
    fake.trimWedge = catalogue.wedgeItems.at(wedge.wedgeType == 5 ? 0 : 1);
    fake.trimDirection = catalogue.directionItems.at(wedge.slant ? 1 : 0);

    AreaSelection selection(session, host);
    selection.press(wedge.x1, wedge.y1);
    selection.move(fake.trimDirectionSetting(), wedge.x2, wedge.y2);
    selection.release(fake.trimDirectionSetting(), wedge.x2, wedge.y2);
    Trimming(session, host, fake.trimSettings()).executeTrim();

    // The hand-over: the trimmed wedge upright in the planes, the settings taken over.
    ASSERT_EQ(session.picture.lastColumn + 1, wedge.trimmedWidth);
    ASSERT_EQ(session.picture.lastRow + 1, wedge.trimmedHeight);
    EXPECT_EQ(fake.measureDirection, catalogue.text(wedge.direction));
    EXPECT_EQ(fake.measureHeight, std::to_string(chart_->picture.height));
    EXPECT_EQ(fake.questions.size(), 1u);

    Measurement(session, host).executeMeasurement(fake.measureSettings());
    EXPECT_TRUE(fake.messages.empty()) << fake.messages.front();
    ASSERT_TRUE(session.measure.resolutionShown) << fake.result;
    EXPECT_NEAR(session.measure.resolutionValue, wedge.resolution, synth::resolutionTolerance * wedge.resolution)
        << "limit row " << session.measure.limitRow << ", expected " << wedge.limitRow;
    const MeasureState& m = session.measure;
    // A chart photograph trimmed as a user trims it passes every check.
    EXPECT_TRUE(m.trustFlags.empty()) << trustCodeName(m.trustFlags.front()) << ", value " << m.resolutionValue
                                      << ", top " << m.wedgeTop << ", bottom " << m.wedgeBottom;
    if (m.limitRow + 3 < m.wedgeBottom) {
        EXPECT_EQ(fake.result, catalogue.resultLines(m.resolutionValue));
    } else {
        // A wedge resolved to its bottom: the value is the resolution at its last rows.
        EXPECT_EQ(fake.result, catalogue.resultAllResolved(m.resolutionValue));
    }
}

// The six wedges of the photograph: 5 and 9 lines, vertical, horizontal and at 45 degrees.
INSTANTIATE_TEST_SUITE_P(ChartWedges, RoadTest, ::testing::Range(0, 6));

}  // namespace
}  // namespace lumik
