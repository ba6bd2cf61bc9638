// The lens test's report as text, in process: the build's catalogue names every heading and column,
// and names from the readings (photographs, lenses, wedges) reach the page and the CSV only escaped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/series_report.h"
#include "text/catalogue.h"

namespace lumik::cli {
namespace {

using Json = nlohmann::ordered_json;

// Builds a reading with one chart line and one V5 wedge without flags. The photograph's name goes
// into both lines so that they agree. Name and lens are the only parts that vary, so a test can
// put any text where the page and the CSV print them.
SeriesPhotograph photographNamed(const std::string& photo, const std::string& lens) {
    SeriesPhotograph photograph;
    photograph.chart = {{"photo", photo}, {"kind", "chart"}, {"chartHeight", 1140.0}, {"framing", 0.95}};
    photograph.wedges.push_back({{"photo", photo}, {"kind", "wedge"}, {"wedge", "V5"}, {"resolution", 588}, {"flags", Json::array()}});
    photograph.facts.lens = lens;
    photograph.facts.fNumber = 8;
    return photograph;
}

TEST(SeriesReport, SpeaksTheCataloguesLanguage) {
    const std::vector<SeriesPhotograph> series{photographNamed("a.jpg", "EF50mm")};
    struct Case {
        const Catalogue& catalogue;
        const char* lang;
    };
    for (const Case& c : {Case{englishCatalogue(), "en"}, Case{japaneseCatalogue(), "ja"}}) {
        const std::string html = reportHtml(c.catalogue, series);
        EXPECT_NE(html.find(std::string("<html lang=\"") + c.lang + "\">"), std::string::npos);
        for (MessageKey key : {MessageKey::reportTitle, MessageKey::reportSummary, MessageKey::reportPlots,
                               MessageKey::reportPhotographs, MessageKey::reportColumnLens, MessageKey::reportAxisAperture}) {
            // A failure names the key and the language, since one loop covers both catalogues.
            EXPECT_NE(html.find(std::string(c.catalogue.text(key))), std::string::npos) << keyName(key) << " " << c.lang;
        }
        const std::string csv = reportCsv(c.catalogue, series);
        // The first column's heading ends at the first comma of the CSV, which holds as long as
        // that heading has no comma of its own.
        EXPECT_EQ(csv.substr(0, csv.find(',')), c.catalogue.text(MessageKey::chartColumnPhotograph));
        EXPECT_NE(csv.find(filledText(c.catalogue.text(MessageKey::reportColumnWedgeValue), {"V5"})), std::string::npos);
    }
}

// A value that is only a lower bound reads "≥ 588" in the page's table, as lumik chart's table marks
// it; the CSV keeps the plain number for a spreadsheet.
TEST(SeriesReport, MarksALowerBound) {
    SeriesPhotograph photograph = photographNamed("a.jpg", "EF50mm");
    photograph.wedges.front()["bound"] = "lower";
    const std::vector<SeriesPhotograph> series{photograph};
    EXPECT_NE(reportHtml(englishCatalogue(), series).find("<td>\u2265 588</td>"), std::string::npos);
    EXPECT_EQ(report::reportHtml(englishCatalogue(), {photographNamed("a.jpg", "EF50mm")}).find("\u2265 588"), std::string::npos);
    EXPECT_NE(reportCsv(englishCatalogue(), series).find(",588,"), std::string::npos);
}

TEST(SeriesReport, NamesFromTheReadingsAreEscaped) {
    const std::vector<SeriesPhotograph> series{photographNamed("<img src=x onerror=alert(1)>, \"1\".jpg", "<b>lens</b>")};
    const std::string html = reportHtml(englishCatalogue(), series);
    EXPECT_EQ(html.find("<img src=x"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    // The escaped form is looked for as well, because a page that dropped the name altogether
    // would also pass the two checks above.
    EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;, &quot;1&quot;.jpg"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;lens&lt;/b&gt;"), std::string::npos);
    const std::string csv = reportCsv(englishCatalogue(), series);
    // The name holds a comma and quotes, so its field is quoted and each inner quote doubled. The
    // lens holds neither and stands bare, its angle brackets untouched in a CSV.
    EXPECT_NE(csv.find("\r\n\"<img src=x onerror=alert(1)>, \"\"1\"\".jpg\",,<b>lens</b>,"), std::string::npos) << csv;
}

}  // namespace
}  // namespace lumik::cli
