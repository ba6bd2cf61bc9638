// The session file: what is saved is what is read back; a changed or missing photograph is told
// apart from the one saved; a file that is not what Lumik writes is refused with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/chart/session_file.h"
#include "tests/support/bmp_builder.h"

namespace lumik::chart {
namespace {

using testing::TempFolder;

// Puts a session record through its life on disk: written and read back, compared with the state
// of its photograph, and refused when the text is malformed. One sample record feeds all of this.
// The round trip compares the saved and the read record, while the broken cases take the record's
// JSON and change one piece of it before the reader sees it. Since the record carries a
// fingerprint of the photograph's bytes, the photograph has to be written before the record is
// made wherever its state is checked.
SessionRecord sampleRecord(const std::string& photograph) {
    SessionRecord r;
    r.photograph = photograph;
    // Reads the photograph now, so later changes to the file show against this value. A path with
    // no file behind it gives an empty fingerprint, which is enough for the broken cases.
    r.fingerprint = photographFingerprint(photograph);
    r.chart = {true, 1123.5, -4.25, 0.83, 0.94};
    WedgeBox v9;
    v9.name = "V9";
    v9.lines = 9;
    v9.select = {3398, 647, 3552, 1833, Direction::straight};
    v9.ok = true;
    v9.outline = {{{3398, 647}, {3552, 647}, {3552, 1833}, {3398, 1833}}};
    WedgeBox d5;
    d5.name = "D5";
    d5.direction = Direction::slant45;
    // The half and quarter pixels would expose a writer or reader that rounds coordinates to whole
    // numbers.
    d5.select = {100.5, 200, 400, 500.25, Direction::slant45};
    d5.invert = true;
    d5.notes = {WedgeNote::leavesPicture, WedgeNote::notConfirmed};
    d5.outline = {{{100.5, 200}, {400, 210}, {390, 500.25}, {110, 490}}};
    WedgeBox drawn;
    drawn.select = {10, 20, 30, 40, Direction::straight};
    drawn.outline = {{{10, 20}, {30, 20}, {30, 40}, {10, 40}}};
    // The two flags are found, then selected. The third box is the reverse of the first two, so
    // swapped or defaulted flags would be noticed.
    r.boxes = {{true, false, v9}, {true, false, d5}, {false, true, drawn}};
    r.settings = {Direction::slant45, 9, 4000};
    r.results = {{"V9", 9, "Horz", "1450", "", "", true, true, "1420 to 1480 (6 of 8 cuts)"},
                 {"D5", 5, "Slant45d", "", "F2: contrast low", "no value; row 63 holds more than 30 lines", true, false, ""}};
    return r;
}

TEST(SessionFile, ReadsBackWhatWasWritten) {
    TempFolder folder;
    const std::string photograph = folder.file("EOS10D.bmp");
    testing::writeFile(photograph, {'B', 'M', 1, 2, 3, 4});
    const SessionRecord saved = sampleRecord(photograph);
    const std::string path = folder.file("day.lumik");
    writeSession(path, saved);
    const SessionRead read = readSession(path);
    ASSERT_TRUE(read.read) << read.problem;
    // Comparing the JSON covers only what the writer puts into it. A field it left out would be
    // equal on both sides, so the checks below look at the members themselves.
    EXPECT_EQ(sessionJson(read.record), sessionJson(saved));
    ASSERT_EQ(read.record.boxes.size(), 3u);
    EXPECT_EQ(read.record.boxes[1].box.notes, saved.boxes[1].box.notes);
    EXPECT_EQ(read.record.boxes[1].box.select.x1, 100.5);
    EXPECT_FALSE(read.record.boxes[2].found);
    EXPECT_TRUE(read.record.boxes[2].selected);
    EXPECT_FALSE(read.record.boxes[0].selected);
    EXPECT_EQ(read.record.results, saved.results);
    EXPECT_EQ(read.record.settings, saved.settings);
    EXPECT_EQ(read.record.chart, saved.chart);
    EXPECT_EQ(photographState(read.record), PhotographState::same);
}

TEST(SessionFile, TellsAChangedOrMissingPhotograph) {
    TempFolder folder;
    const std::string photograph = folder.file("EOS10D.bmp");
    testing::writeFile(photograph, {'B', 'M', 1, 2, 3, 4});
    const SessionRecord record = sampleRecord(photograph);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The length below is 8 characters of prefix and 16 hex digits.
    EXPECT_EQ(record.fingerprint.rfind("fnv1a64:", 0), 0u);
    EXPECT_EQ(record.fingerprint.size(), 8u + 16u);
    // One byte changed, same length.
    testing::writeFile(photograph, {'B', 'M', 1, 2, 3, 5});
    EXPECT_EQ(photographState(record), PhotographState::changed);
    std::filesystem::remove(photograph);
    EXPECT_EQ(photographState(record), PhotographState::missing);
    // A missing file gives no fingerprint at all, unlike an empty file, which has one.
    EXPECT_EQ(photographFingerprint(photograph), "");
}

// The fingerprint of known bytes: FNV-1a's published values for "" and "a".
TEST(SessionFile, FingerprintIsFnv1a64) {
    TempFolder folder;
    const std::string empty = folder.file("empty");
    testing::writeFile(empty, {});
    // With no bytes to mix in, the hash stays at its starting value.
    EXPECT_EQ(photographFingerprint(empty), "fnv1a64:cbf29ce484222325");
    const std::string a = folder.file("a");
    testing::writeFile(a, {'a'});
    EXPECT_EQ(photographFingerprint(a), "fnv1a64:af63dc4c8601ec8c");
}

struct BrokenCase {
    const char* name;
    std::string content;
    const char* problem;
};
class BrokenSession : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenSession, IsRefusedWithItsReason) {
    TempFolder folder;
    const std::string path = folder.file("broken.lumik");
    const std::string& content = GetParam().content;
    testing::writeFile(path, std::vector<std::uint8_t>(content.begin(), content.end()));
    const SessionRead read = readSession(path);
    EXPECT_FALSE(read.read);
    // Only a fragment of the reason is looked for, so the wording around it may change.
    EXPECT_NE(read.problem.find(GetParam().problem), std::string::npos) << read.problem;
}

// Replaces the first occurrence only. The text must match the writer's spacing exactly, such as
// the one blank after a colon; if it is not found the JSON comes back unbroken and the case no
// longer tests its fault.
std::string withField(const std::string& from, const std::string& to) {
    std::string json = sessionJson(sampleRecord("/nowhere/EOS10D.bmp"));
    const auto at = json.find(from);
    return at == std::string::npos ? json : json.replace(at, from.size(), to);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSession,
    ::testing::Values(BrokenCase{"notJson", "{ not json", "is not JSON"},
                      BrokenCase{"otherVersion", withField("\"lumikSession\": 1", "\"lumikSession\": 7"), "another version"},
                      BrokenCase{"noPhotograph", withField("\"photograph\"", "\"picture\""), "\"photograph\" is missing"},
                      BrokenCase{"wedgeTypeSeven", withField("\"wedgeType\": 9", "\"wedgeType\": 7"), "wedgeType"},
                      BrokenCase{"unknownDirection", withField("\"slant45\"", "\"diagonal\""), "direction"}),
    [](const ::testing::TestParamInfo<BrokenCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lumik::chart
