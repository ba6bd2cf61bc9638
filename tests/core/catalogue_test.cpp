// Both builds' catalogues: every key defined, the composed texts, the keyword rules, and a whole
// measurement that ends with the build's own result text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "core/measurement/measurement.h"
#include "core/measurement/measure_open.h"
#include "core/numeric/numeric.h"
#include "synth/wedge_renderer.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/fake_host.h"
#include "text/catalogue.h"

namespace lumik {
namespace {

using testing::FakeHost;
using testing::Picture;
using testing::TempFolder;

// Runs the same checks on the English and the Japanese catalogue by handing each test a Build, a
// display name paired with the function that returns the catalogue. The table tests read a
// catalogue directly, either walking its keys, fonts and list items or composing one sentence and
// comparing it whole. The measurement tests go further: measureWedge renders a wedge, writes it as
// a BMP file, opens it through a Session and a FakeHost, executes the measurement and copies out
// what the two then hold. Each call makes its own folder, session and host, and these must be set
// up before the picture is opened.
struct Build {
    const char* name;
    const Catalogue& (*catalogue)();
    // GoogleTest prints a parameter with this operator in its listings and failures; without it,
    // it would fall back to dumping the struct's bytes.
    friend std::ostream& operator<<(std::ostream& out, const Build& b) { return out << b.name; }
};

const Build english{"English", englishCatalogue};
const Build japanese{"Japanese", japaneseCatalogue};

// GoogleTest appends this to the test's name, so the names must be unique within a suite and hold
// only letters, digits and underscores.
std::string buildName(const ::testing::TestParamInfo<Build>& info) { return info.param.name; }

class EveryBuild : public ::testing::TestWithParam<Build> {};

TEST_P(EveryBuild, DefinesEveryKey) {
    const Catalogue& c = GetParam().catalogue();
    // The index is cast straight to a key, so the loop covers the whole table only while the key
    // values run from 0 to messageKeyCount - 1 without gaps.
    for (std::size_t i = 0; i < messageKeyCount; ++i) {
        const auto key = static_cast<MessageKey>(i);
        // The Japanese all-resolved sentence begins with the number.
        const bool mayBeEmpty = c.language == Language::japanese && key == MessageKey::resultAllResolvedBefore;
        // An equality, not a mere permission: the one excepted Japanese text has to be empty, and
        // giving it words fails here just as emptying another text does.
        EXPECT_EQ(c.text(key).empty(), mayBeEmpty) << keyName(key);
    }
    EXPECT_EQ(c.wedgeItems.size(), 2u);
    EXPECT_EQ(c.directionItems.size(), 2u);
    EXPECT_EQ(c.heightItems.size(), 14u);
    EXPECT_EQ(c.wedgeInitial, c.wedgeItems.front());
    EXPECT_EQ(c.directionInitial, c.directionItems.front());
    // The initial height may stand anywhere in its list, whereas the initial wedge and direction
    // must be the first items.
    EXPECT_NE(std::find(c.heightItems.begin(), c.heightItems.end(), c.heightInitial), c.heightItems.end());
}

// The information menu names the project's one version, the one lumik --version and the package give.
TEST_P(EveryBuild, InformationNamesTheProjectsVersion) {
    EXPECT_EQ(GetParam().catalogue().text(MessageKey::infoVersion), std::string("Lumik Ver.") + LUMIK_VERSION);
}

TEST_P(EveryBuild, NamesAFontForEveryRole) {
    const Catalogue& c = GetParam().catalogue();
    for (std::size_t i = 0; i < fontRoleCount; ++i) {
        const FontChoice& font = c.font(static_cast<FontRole>(i));
        EXPECT_GT(font.points, 0) << "role " << i;
        // Only the Japanese build leaves controls on the system's default font.
        EXPECT_EQ(font.family.empty(), font.substitute.empty()) << "role " << i;
        // Because an English family is required here to be one of two names, the check above also
        // forces every English role to have a substitute.
        if (c.language == Language::english) {
            EXPECT_TRUE(font.family == "Arial" || font.family == "Arial Narrow") << "role " << i;
        }
    }
}

TEST_P(EveryBuild, WedgeItemsReadAsFiveAndNine) {
    const Catalogue& c = GetParam().catalogue();
    EXPECT_EQ(leadingNumber16(c.wedgeItems[0]), 5);
    // The Japanese item is an ideographic space followed by 9, so the number reader has to get
    // past that space to return 9.
    EXPECT_EQ(leadingNumber16(c.wedgeItems[1]), 9);
}

TEST_P(EveryBuild, OnlyTheSlantItemIsTheSlantKeyword) {
    const Catalogue& c = GetParam().catalogue();
    EXPECT_FALSE(c.isSlant(c.directionItems[0]));
    EXPECT_TRUE(c.isSlant(c.directionItems[1]));
    EXPECT_FALSE(c.isSlant(c.text(MessageKey::dirHorz)));
    EXPECT_FALSE(c.isSlant(c.text(MessageKey::dirVert)));
    // Ties the list entry to the message text, so that rewording one without the other fails here.
    EXPECT_EQ(c.directionItems[1], c.text(MessageKey::dirSlant));
}

// Each EveryBuild test runs once per build, under names such as
// Builds/EveryBuild.DefinesEveryKey/English.
INSTANTIATE_TEST_SUITE_P(Builds, EveryBuild, ::testing::Values(english, japanese), buildName);

TEST(Catalogues, FontsDifferOnlyInTypefaceAndBoldness) {
    const Catalogue& en = englishCatalogue();
    const Catalogue& ja = japaneseCatalogue();
    for (std::size_t i = 0; i < fontRoleCount; ++i) {
        const auto role = static_cast<FontRole>(i);
        EXPECT_EQ(en.font(role).points, ja.font(role).points) << "role " << i;
        // An empty family means the system's default font, for which italics are not compared; the
        // point size is compared for every role.
        if (!ja.font(role).family.empty()) {
            EXPECT_EQ(en.font(role).italic, ja.font(role).italic) << "role " << i;
        }
    }
    // The letters in this name are full-width characters, and the strings are compared exactly, so
    // a name typed with ASCII letters would not match.
    EXPECT_EQ(ja.font(FontRole::measureDirectionList).family, "ＭＳ Ｐ明朝");
    EXPECT_EQ(ja.font(FontRole::measureDirectionList).substitute, "IPAPMincho");
    EXPECT_EQ(ja.font(FontRole::measureHeightList).substitute, "IPAMincho");
    EXPECT_EQ(ja.font(FontRole::progressWindow).substitute, "IPAGothic");
    EXPECT_EQ(ja.font(FontRole::progressSmall).substitute, "IPAPGothic");
    EXPECT_TRUE(ja.font(FontRole::measureWindow).family.empty());
}

struct ComposedCase {
    const char* name;
    Build build;
    // A callable lets each row choose its own catalogue method and arguments, while the test body
    // stays a single comparison.
    std::function<std::string(const Catalogue&)> compose;
    std::string expected;
    friend std::ostream& operator<<(std::ostream& out, const ComposedCase& c) { return out << c.name; }
};

class ComposedText : public ::testing::TestWithParam<ComposedCase> {};

TEST_P(ComposedText, IsPutTogetherInTheBuildsOrder) {
    const ComposedCase& c = GetParam();
    EXPECT_EQ(c.compose(c.build.catalogue()), c.expected);
}

// Written as an escape because the character itself looks like ordinary spaces in the source.
const std::string ideographicSpace = "\u3000";

// Texts are compared whole, so carriage returns, spelling and the space that ends the Japanese
// all-resolved sentence all count. The Japanese credit is compared with the English catalogue's
// own, which fixes that the two agree but not what they say.
INSTANTIATE_TEST_SUITE_P(
    Builds, ComposedText,
    ::testing::Values(
        ComposedCase{"EnglishLines", english, [](const Catalogue& c) { return c.resultLines(588); },
                     "588 lines (LW/PH)"},
        ComposedCase{"JapaneseLines", japanese, [](const Catalogue& c) { return c.resultLines(588); }, "588 本"},
        ComposedCase{"EnglishAllResolved", english, [](const Catalogue& c) { return c.resultAllResolved(12); },
                     "Since all are resolved to the 12th line, reduce image magnification or change the wedge type."},
        ComposedCase{"JapaneseAllResolved", japanese, [](const Catalogue& c) { return c.resultAllResolved(12); },
                     "12本まで全て解像のため、撮影倍率を下げるかチャート変更必要｡ "},
        ComposedCase{"EnglishIncapable", english,
                     [](const Catalogue& c) { return c.resultIncapable(c.text(MessageKey::resultBottomMissing)); },
                     "The bottom of the wedge is not detected. \rIncapable Measurement"},
        ComposedCase{"JapaneseIncapable", japanese,
                     [](const Catalogue& c) { return c.resultIncapable(c.text(MessageKey::resultBottomMissing)); },
                     ideographicSpace + "くさびの下端が検出できず、" + ideographicSpace + "\r解像本数が測定できません。"},
        ComposedCase{"EnglishSaveQuestion", english, [](const Catalogue& c) { return c.saveQuestion(); },
                     "Do you want to save the trimed picture?"},
        ComposedCase{"JapaneseSaveQuestion", japanese, [](const Catalogue& c) { return c.saveQuestion(); },
                     "切出した画像を保存しますか？\rDo you want to save the trimed picture?"},
        ComposedCase{"EnglishTitle", english, [](const Catalogue& c) { return c.titleCaption(); },
                     "\rLumik\rresolution mesuring tool\rwith ISO12233 chart\rfor CIPA standard"},
        ComposedCase{"JapaneseTitle", japanese, [](const Catalogue& c) { return c.titleCaption(); },
                     "\rLumik\r\rresolution mesuring tool\rwith ISO12233 chart\rfor CIPA standard"},
        ComposedCase{"JapaneseCreditAsEnglish", japanese, [](const Catalogue& c) { return c.creditCaption(); },
                     englishCatalogue().creditCaption()},
        ComposedCase{"EnglishSpacer", english, [](const Catalogue& c) { return std::string(c.text(MessageKey::spacerMenu)); },
                     std::string(28, ' ')},
        ComposedCase{"JapaneseSpacer", japanese,
                     [](const Catalogue& c) { return std::string(c.text(MessageKey::spacerMenu)); },
                     [] {
                         // Appended as strings because the repeat constructor used for the 28
                         // English spaces takes a single char, and this character needs several
                         // bytes in UTF-8.
                         std::string spaces;
                         for (int i = 0; i < 14; ++i) spaces += ideographicSpace;
                         return spaces;
                     }()},
        ComposedCase{"JapaneseNineItem", japanese, [](const Catalogue& c) { return std::string(c.wedgeItems[1]); },
                     ideographicSpace + "9"}),
    [](const ::testing::TestParamInfo<ComposedCase>& param) { return std::string(param.param.name); });

// A small 5-line wedge with a camera's blur, whose lines blur into grey before the wedge ends.
Picture fiveLineWedge() {
    synth::WedgeLook look;
    look.wedgeType = 5;
    look.wedgeLength = 120;
    // WholeMeasurement asserts that a number is shown for this picture, so changing the blur or
    // the length can make it fail before any text is compared.
    look.blurSigma = 1.5;
    return synth::renderWedge(look).picture;
}

// Holds its own copies, because the session, the host and the folder end when measureWedge
// returns.
struct Measured {
    std::string result;
    bool shown = false;
    std::int32_t value = 0;
    float directionFactor = 0;
    std::vector<std::string> messages;
};

// File > Open of the wedge, then Execute, with the measuring window's boxes holding the given texts.
Measured measureWedge(const Catalogue& catalogue, const std::string& direction = {}) {
    // Declared first and so destroyed last, after the session and host that were given paths
    // inside it.
    TempFolder folder;
    const std::string path = folder.file("wedge.bmp");
    testing::writeFile(path, testing::bmpBytes(fiveLineWedge()));
    Session session(catalogue);
    session.shell.startDirectory = folder.path().string();
    session.shell.trimmedPicturePath = folder.file("LumikBuf1.bmp");
    session.shell.convertedPicturePath = folder.file("LumikBuf2.bmp");
    FakeHost fake(session);
    // An empty direction leaves the fake host's own initial text in place, so this helper cannot
    // be used to try an empty box.
    if (!direction.empty()) fake.measureDirection = direction;
    Host host = fake.host();
    // ASSERT_TRUE returns without a value and will not compile in a function that returns
    // Measured, so a failed open is recorded and the run goes on.
    EXPECT_TRUE(openMeasuringPicture(session, host, path));
    Measurement(session, host).executeMeasurement(fake.measureSettings());
    // The values fill Measured by position, so their order must follow its fields.
    return {fake.result, session.measure.resolutionShown, session.measure.resolutionValue,
            directionFactor(session.measure.direction), fake.messages};
}

TEST(WholeMeasurement, EndsWithTheBuildsOwnResultText) {
    const Measured en = measureWedge(englishCatalogue());
    const Measured ja = measureWedge(japaneseCatalogue());
    // Stops here if no number was shown, since two runs that both failed could hold equal values
    // and pass the comparison below.
    ASSERT_TRUE(en.shown) << en.result;
    ASSERT_TRUE(ja.shown) << ja.result;
    EXPECT_TRUE(ja.messages.empty());
    // Only writes the number into the test report; nothing is compared with it.
    RecordProperty("resolution", en.value);
    // The same picture gives the same number; only the words around it change.
    EXPECT_EQ(ja.value, en.value);
    // The expected text is built from the measured value, so this fixes the wording and not the
    // number: 588 would have to read "588 lines (LW/PH)" here and "588 本" below.
    EXPECT_EQ(en.result, std::to_string(en.value) + " lines (LW/PH)");
    EXPECT_EQ(ja.result, std::to_string(ja.value) + " 本");
}

struct DirectionCase {
    const char* name;
    Build build;
    std::string direction;
    bool slant;
    friend std::ostream& operator<<(std::ostream& out, const DirectionCase& c) { return out << c.name; }
};

class DirectionKeyword : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(DirectionKeyword, OnlyTheBuildsOwnSlantTextSelectsTheSlant) {
    const DirectionCase& c = GetParam();
    const Measured measured = measureWedge(c.build.catalogue(), c.direction);
    // Compared exactly, without a tolerance: the slant must give the very value of slantFactor(),
    // and other texts exactly 1.
    EXPECT_EQ(measured.directionFactor, c.slant ? slantFactor() : 1.0f);
}

// Each build's slant word is also tried in the other build: "Slant45d" gives the slant factor in
// English but 1 in Japanese, and "斜め45度" the reverse.
INSTANTIATE_TEST_SUITE_P(
    Builds, DirectionKeyword,
    ::testing::Values(DirectionCase{"JapaneseSlant", japanese, "斜め45度", true},
                      DirectionCase{"EnglishWordInJapanese", japanese, "Slant45d", false},
                      DirectionCase{"JapaneseHorz", japanese, "  水平  ", false},
                      DirectionCase{"EnglishSlant", english, "Slant45d", true},
                      DirectionCase{"JapaneseWordInEnglish", english, "斜め45度", false}),
    [](const ::testing::TestParamInfo<DirectionCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace lumik
