// The provenance beside a saved trimmed wedge: written by Trim Execute's save, read back exactly, and
// never trusted when it is not what the save writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/measurement/measure_open.h"
#include "core/trimming/provenance.h"
#include "core/trimming/trimming.h"
#include "tests/core/trimming_test_support.h"

namespace lumik::testing {
namespace {

using Corners = std::array<std::array<int, 2>, 4>;

// Selects an upright area and lets Trim Execute save it, then reads the record from the picture's
// own path with ".json" added. The wedge text, the Yes answer and the save path are all set before
// executeTrim, because the settings are collected from the fake when that call is made.
TEST_F(TrimmingFixture, SavingAnUprightWedgeWritesItsProvenanceBesideIt) {
    openPhotograph(numberedPicture(60, 50), 24, "chart photo.bmp");
    selectArea(5, 7, 30, 40);
    fake.trimWedge = "  9";
    fake.answerYes = true;
    fake.savePath = folder.file("wedge.bmp");
    Trimming(session, host, fake.trimSettings()).executeTrim();
    ASSERT_TRUE(fake.messages.empty());
    const ProvenanceRead read = readProvenance(fake.savePath + ".json");
    // An ASSERT, so the values below are compared only after a successful read; a failure prints
    // the reader's own reason.
    ASSERT_EQ(read.found, ProvenanceFound::read) << read.problem;
    EXPECT_EQ(read.provenance.photograph, "chart photo.bmp");
    // This is the height of the whole photograph, 50 rows, not the 40 rows of the selection.
    EXPECT_EQ(read.provenance.height, 50);
    EXPECT_EQ(read.provenance.direction, MessageKey::dirHorz);
    // The window's text "  9" carries leading blanks, yet the record holds the plain number.
    EXPECT_EQ(read.provenance.wedgeType, 9);
    // The corners run clockwise from the top left: x goes from 5 to 5 + 30 = 35 and y from 7 to 7
    // + 40 = 47.
    EXPECT_EQ(read.provenance.corners, (Corners{{{5, 7}, {35, 7}, {35, 47}, {5, 47}}}));
}

TEST_F(TrimmingFixture, SavingASlantWedgeRecordsTheTiltedCorners) {
    openPhotograph(numberedPicture(80, 80));
    // The box starts at (10, 12) and its side is 30 + 20 = 50. The top corner lies 30 right of the
    // box's left edge, at x = 40, and the right corner 20 below its top edge, at y = 32.
    selectTilted(10, 12, 30, 20);
    fake.trimDirection = "Slant45d";
    fake.answerYes = true;
    fake.savePath = folder.file("slant.bmp");
    Trimming(session, host, fake.trimSettings()).executeTrim();
    const ProvenanceRead read = readProvenance(fake.savePath + ".json");
    ASSERT_EQ(read.found, ProvenanceFound::read) << read.problem;
    EXPECT_EQ(read.provenance.direction, MessageKey::dirSlant);
    EXPECT_EQ(read.provenance.wedgeType, 5);
    // Top corner, right, bottom, left of the square 10..60 x 12..62.
    EXPECT_EQ(read.provenance.corners, (Corners{{{40, 12}, {60, 32}, {30, 62}, {10, 42}}}));
}

// Covers two ways of ending without a saved picture: the question answered No, and a save that
// fails. Neither may leave a record behind, since it would describe a wedge that does not exist.
TEST_F(TrimmingFixture, NoSaveNoProvenance) {
    openPhotograph(numberedPicture(30, 30));
    selectArea(1, 1, 5, 9);
    fake.savePath = folder.file("never.bmp");
    Trimming(session, host, fake.trimSettings()).executeTrim();  // the question answered No
    EXPECT_FALSE(std::filesystem::exists(fake.savePath + ".json"));
    fake.answerYes = true;
    // The folder in this path is never created, so the picture cannot be written even though the
    // answer is now Yes.
    fake.savePath = folder.file("missing-folder/wedge.bmp");
    Trimming(session, host, fake.trimSettings()).executeTrim();
    // The whole list is compared, so this also shows that the run answered No gave no message.
    EXPECT_EQ(fake.messages, std::vector<std::string>{"The picture is NOT saved"});
    EXPECT_FALSE(std::filesystem::exists(fake.savePath + ".json"));
}

TEST(Provenance, ReadsBackWhatItWrites) {
    TempFolder folder;
    const Provenance written{"IMG_0042.JPG", 2048, MessageKey::dirVert, 5, {{{1, 2}, {3, 4}, {5, 6}, {7, 8}}}};
    writeProvenance(folder.file("a.json"), written);
    const ProvenanceRead read = readProvenance(folder.file("a.json"));
    ASSERT_EQ(read.found, ProvenanceFound::read) << read.problem;
    EXPECT_EQ(read.provenance, written);
    // A file that is not there is reported as absent, which callers can tell apart from corrupt.
    EXPECT_EQ(readProvenance(folder.file("none.json")).found, ProvenanceFound::absent);
}

struct CorruptCase {
    const char* name;
    std::string text;
};
class CorruptProvenance : public ::testing::TestWithParam<CorruptCase> {};

// Writes the row's text to disk byte for byte; binary mode keeps line ends as they are. The reader
// must answer corrupt and also give a reason, since an empty problem would leave a caller nothing
// to show.
TEST_P(CorruptProvenance, IsNeverTrusted) {
    TempFolder folder;
    std::ofstream(folder.file("p.json"), std::ios::binary) << GetParam().text;
    const ProvenanceRead read = readProvenance(folder.file("p.json"));
    EXPECT_EQ(read.found, ProvenanceFound::corrupt);
    EXPECT_FALSE(read.problem.empty());
}

// A valid remainder that starts with a comma and closes the object. A row puts an open head such
// as {"height": 2048 before it, so the fault lies in the head alone.
const std::string goodRest = R"(, "direction": "horizontal", "wedgeType": 5, "corners": [[0,0],[9,0],[9,9],[0,9]]})";

// Most rows break a single rule. 40000 is above 32767, the largest signed 16-bit number; "2048"
// and "0" in quotes are refused rather than converted; the direction must be a word such as
// "horizontal", not the window's padded text. The last row has a well-formed head and remainder,
// so only the 70000 characters of its name can get it refused.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptProvenance,
    ::testing::Values(
        CorruptCase{"empty", ""}, CorruptCase{"notJson", "height=2048"}, CorruptCase{"cutShort", R"({"photograph": "a.jpg", "hei)"},
        CorruptCase{"array", "[2048]"}, CorruptCase{"heightAsText", R"({"photograph": "a", "height": "2048")" + goodRest},
        CorruptCase{"heightZero", R"({"photograph": "a", "height": 0)" + goodRest},
        CorruptCase{"heightBeyond16Bits", R"({"photograph": "a", "height": 40000)" + goodRest},
        CorruptCase{"heightFraction", R"({"photograph": "a", "height": 20.5)" + goodRest},
        CorruptCase{"noPhotograph", R"({"height": 2048)" + goodRest},
        CorruptCase{"sevenLines", R"({"photograph": "a", "height": 2048, "direction": "horizontal", "wedgeType": 7,
                                      "corners": [[0,0],[9,0],[9,9],[0,9]]})"},
        CorruptCase{"unknownDirection", R"({"photograph": "a", "height": 2048, "direction": "  Horz  ", "wedgeType": 5,
                                            "corners": [[0,0],[9,0],[9,9],[0,9]]})"},
        CorruptCase{"threeCorners", R"({"photograph": "a", "height": 2048, "direction": "vertical", "wedgeType": 9,
                                        "corners": [[0,0],[9,0],[9,9]]})"},
        CorruptCase{"cornerOfText", R"({"photograph": "a", "height": 2048, "direction": "vertical", "wedgeType": 9,
                                        "corners": [[0,0],[9,0],[9,9],["0",9]]})"},
        CorruptCase{"huge", R"({"photograph": ")" + std::string(70000, 'x') + R"(", "height": 2048)" + goodRest}),
    [](const auto& named) { return std::string(named.param.name); });

// Expected texts are looked up in the Japanese catalogue, so the test fails if the settings are
// filled with fixed English words. Wedge type 9 selects the second wedge item, index 1.
TEST(Provenance, FillsTheMeasuringWindowsSettingsInTheBuildsTexts) {
    Session session(japaneseCatalogue());
    FakeHost fake(session);
    applyProvenance(session.catalogue, {"a.jpg", 2048, MessageKey::dirSlant, 9, {}}, fake);
    EXPECT_EQ(fake.measureWedge, japaneseCatalogue().wedgeItems.at(1));
    EXPECT_EQ(fake.measureDirection, japaneseCatalogue().text(MessageKey::dirSlant));
    EXPECT_EQ(fake.measureHeight, "2048");
}

}  // namespace
}  // namespace lumik::testing
