// The platform layer on a temporary folder: locale and country, system folder, listing, names,
// copies, attributes and starting a program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/platform.h"
#include "tests/support/bmp_builder.h"

namespace lumik::platform {
namespace {

namespace fs = std::filesystem;
using lumik::testing::TempFolder;

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A file that cannot be opened gives an empty string, not an error; awaitRecord relies on this
// while the record does not exist yet.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The result has mode 0750. The execute bit is what separates these scripts from files made with
// writeText alone.
void writeScript(const fs::path& path, const std::string& body) {
    writeText(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// A started program's record: a complete line, or nothing after a generous wait for the program to run.
std::optional<std::string> awaitRecord(const fs::path& path) {
    // 400 tries of 25 ms make about 10 seconds at most.
    for (int i = 0; i < 400; ++i) {
        const std::string text = readText(path);
        // The closing newline marks the record as complete; text without it may be half written,
        // so polling goes on.
        if (!text.empty() && text.back() == '\n') return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return std::nullopt;
}

// Permission bits only: the mask 07777 drops the file type, so files and folders compare against
// plain octal values. A failed stat is reported but does not stop the test, and the zeroed struct
// then gives 0.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777u;
}

// Locale and country

struct CountryCase {
    const char* locale;
    const char* country;
    // Used by GoogleTest to print the parameter; the quotes keep an empty locale visible.
    friend std::ostream& operator<<(std::ostream& out, const CountryCase& c) { return out << '"' << c.locale << '"'; }
};

class CountryName : public ::testing::TestWithParam<CountryCase> {};

TEST_P(CountryName, IsTheEnglishNameOfTheLocalesTerritory) {
    EXPECT_EQ(englishCountryNameOf(GetParam().locale), GetParam().country);
}

// The codeset after the dot and the modifier after the @ do not affect the country. A bare "ja"
// still gives Japan, while "japan", which is no language code, gives an empty name, as do the C
// and POSIX locales.
INSTANTIATE_TEST_SUITE_P(Names, CountryName,
                         ::testing::Values(CountryCase{"ja_JP.UTF-8", "Japan"}, CountryCase{"ja_JP", "Japan"},
                                           CountryCase{"ja_JP.eucJP", "Japan"}, CountryCase{"ja", "Japan"},
                                           CountryCase{"de_DE@euro", "Germany"},
                                           CountryCase{"en_GB.UTF-8", "United Kingdom"},
                                           CountryCase{"en_US.UTF-8", "United States"},
                                           // The territory named counts, not the language's usual one.
                                           CountryCase{"en_JP.UTF-8", "Japan"}, CountryCase{"de_AT", "Austria"},
                                           CountryCase{"C", ""}, CountryCase{"POSIX", ""},
                                           CountryCase{"C.UTF-8", ""}, CountryCase{"", ""},
                                           CountryCase{"japan", ""}));

// Sets the three locale variables for one test and puts them back afterwards.
class LocaleEnvironment : public ::testing::Test {
protected:
    // SetUp saves in this order and TearDown pairs saved_[i] with variables[i], so the order must
    // stay the same for both.
    static constexpr const char* variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};

    void SetUp() override {
        for (const char* name : variables) {
            const char* value = std::getenv(name);
            // nullopt keeps an unset variable apart from one set to an empty string, so each is
            // restored as it was. The value is copied because a later setenv may invalidate
            // getenv's pointer.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            set(variables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        }
    }
    // A null value removes the variable; an empty string sets it to empty. The last argument of
    // setenv makes it overwrite an existing value.
    static void set(const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    static void setAll(const char* lcAll, const char* lcCtype, const char* lang) {
        set("LC_ALL", lcAll);
        set("LC_CTYPE", lcCtype);
        set("LANG", lang);
    }

private:
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleEnvironment, LcAllComesFirst) {
    // Three different territories, so the result shows which variable was used.
    setAll("ja_JP.UTF-8", "de_DE.UTF-8", "en_US.UTF-8");
    EXPECT_EQ(systemLocaleName(), "ja_JP.UTF-8");
    EXPECT_EQ(englishCountryName(), "Japan");
}

TEST_F(LocaleEnvironment, AnEmptyVariableCountsAsUnset) {
    // The empty LC_ALL must not end the search: it goes on to LC_CTYPE and, in the second half, to
    // LANG.
    setAll("", "ja_JP.UTF-8", "en_US.UTF-8");
    EXPECT_EQ(systemLocaleName(), "ja_JP.UTF-8");
    setAll("", "", "de_DE.UTF-8");
    EXPECT_EQ(englishCountryName(), "Germany");
}

TEST_F(LocaleEnvironment, NoneSetGivesNoCountry) {
    setAll(nullptr, nullptr, nullptr);
    EXPECT_EQ(systemLocaleName(), "");
    EXPECT_EQ(englishCountryName(), "");
}

// System folder

class SystemFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string before a test changes the variable; saved_ stays empty when it was
        // not set.
        if (const char* value = std::getenv("LUMIK_SYSTEM_FOLDER")) saved_ = value;
    }
    void TearDown() override {
        if (saved_) {
            setenv("LUMIK_SYSTEM_FOLDER", saved_->c_str(), 1);
        } else {
            unsetenv("LUMIK_SYSTEM_FOLDER");
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(SystemFolder, TheEnvironmentPointsItElsewhere) {
    TempFolder folder;
    setenv("LUMIK_SYSTEM_FOLDER", folder.path().c_str(), 1);
    EXPECT_EQ(systemFolder(), folder.path().string());
}

TEST_F(SystemFolder, DefaultsToTheLibraryFolderBelowThePrefix) {
    unsetenv("LUMIK_SYSTEM_FOLDER");
    // The prefix depends on the build or machine, so only the absolute form and the last two
    // parts, lib/lumik, are checked.
    const fs::path folder = systemFolder();
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_EQ(folder.filename(), "lumik");
    EXPECT_EQ(folder.parent_path().filename(), "lib");
}

TEST_F(SystemFolder, ARelativePathCannotBeTheSystemFolder) {
    setenv("LUMIK_SYSTEM_FOLDER", "lib/lumik", 1);
    // An empty string is the failure result; the relative path is not resolved against the current
    // folder.
    EXPECT_EQ(systemFolder(), "");
}

// Listing and names

TEST(ListNames, GivesEveryNameHiddenOnesIncluded) {
    TempFolder folder;
    writeText(folder.path() / "LumikE", "");
    writeText(folder.path() / ".imgctl.so", "");
    fs::create_directory(folder.path() / "tools");
    // The vectors are compared in order, so the names must come sorted by byte value: '.' (0x2E),
    // 'L' (0x4C), 't' (0x74). Folders are listed beside files.
    EXPECT_EQ(listNames(folder.path().string()), (std::vector<std::string>{".imgctl.so", "LumikE", "tools"}));
}

TEST(ListNames, AMissingFolderGivesNothing) {
    TempFolder folder;
    EXPECT_TRUE(listNames((folder.path() / "MainBody").string()).empty());
}

struct NamePair {
    const char* a;
    const char* b;
    bool same;
    friend std::ostream& operator<<(std::ostream& out, const NamePair& p) {
        return out << '"' << p.a << "\" vs \"" << p.b << '"';
    }
};

class SameNameIgnoringCase : public ::testing::TestWithParam<NamePair> {};

TEST_P(SameNameIgnoringCase, ComparesAsciiLettersWithoutCase) {
    EXPECT_EQ(sameNameIgnoringCase(GetParam().a, GetParam().b), GetParam().same);
    // The same pair swapped, since the comparison must be symmetric; this matters for a prefix
    // such as "Lumik" and "LumikE".
    EXPECT_EQ(sameNameIgnoringCase(GetParam().b, GetParam().a), GetParam().same);
}

// In UTF-8 "Ä" is C3 84 and "ä" is C3 A4. The last bytes differ by 0x20, just as ASCII cases do,
// so folding that bit in every byte would wrongly make them equal.
INSTANTIATE_TEST_SUITE_P(Names, SameNameIgnoringCase,
                         ::testing::Values(NamePair{"libimgctl.so", "LIBIMGCTL.SO", true},
                                           NamePair{"SetupCore", "setupcore", true}, NamePair{"", "", true},
                                           NamePair{"LumikE", "LumikJ", false}, NamePair{"Lumik", "LumikE", false},
                                           NamePair{"a-b", "A_B", false},
                                           // Beyond ASCII, the bytes must match.
                                           NamePair{"Ä", "ä", false}, NamePair{"画像", "画像", true}));

// Copies

TEST(CopyFile, MakesANewFileWithTheSourcesBytesAndPermissions) {
    TempFolder folder;
    writeScript(folder.path() / "LumikRun", "exit 0\n");
    ASSERT_TRUE(copyFile(folder.file("LumikRun"), folder.file("copy")));
    EXPECT_EQ(readText(folder.path() / "copy"), readText(folder.path() / "LumikRun"));
    // The script's mode is 0750, so a copy made with default permissions would lose the execute
    // bits and fail here.
    EXPECT_EQ(modeOf(folder.path() / "copy"), modeOf(folder.path() / "LumikRun"));
}

TEST(CopyFile, ReplacesALongerTarget) {
    TempFolder folder;
    writeText(folder.path() / "new", "short");
    // 25 bytes against 5 in the new file: without truncation, 20 old bytes would remain after
    // "short".
    writeText(folder.path() / "old", "a much longer old content");
    ASSERT_TRUE(copyFile(folder.file("new"), folder.file("old")));
    EXPECT_EQ(readText(folder.path() / "old"), "short");
}

TEST(CopyFile, OntoItselfKeepsTheFile) {
    TempFolder folder;
    writeText(folder.path() / "same", "content");
    // The "." makes the paths differ as strings though they name one file. Comparing strings would
    // miss this, and truncating the target first would empty the source.
    EXPECT_TRUE(copyFile(folder.file("same"), (folder.path() / "." / "same").string()));
    EXPECT_EQ(readText(folder.path() / "same"), "content");
}

TEST(CopyFile, FailsWithoutTouchingTheTarget) {
    TempFolder folder;
    writeText(folder.path() / "target", "kept");
    fs::create_directory(folder.path() / "sub");
    // A missing source and a folder as source must both be refused before the target is opened for
    // writing, or its content would be lost.
    EXPECT_FALSE(copyFile(folder.file("missing"), folder.file("target")));
    EXPECT_FALSE(copyFile(folder.file("sub"), folder.file("target")));
    EXPECT_EQ(readText(folder.path() / "target"), "kept");
    // Here the source is good, but the target's parent folder does not exist, and it is not
    // created.
    EXPECT_FALSE(copyFile(folder.file("target"), folder.file("no/such/folder")));
}

// Attributes

TEST(Attributes, ReadOnlyTakesEveryWriteBitAndNormalGivesTheOwnersBack) {
    TempFolder folder;
    const fs::path file = folder.path() / "LumikE";
    writeText(file, "");
    // 0775 without the write bits 0222 is 0555; setNormal then adds only 0200, giving 0755. The
    // group's write permission is not restored, so the two calls are not exact opposites.
    fs::permissions(file, fs::perms(0775));
    ASSERT_TRUE(setReadOnly(file.string()));
    EXPECT_EQ(modeOf(file), 0555u);
    ASSERT_TRUE(setNormal(file.string()));
    EXPECT_EQ(modeOf(file), 0755u);
}

TEST(Attributes, FoldersTooAndMissingPathsFail) {
    TempFolder folder;
    const fs::path tools = folder.path() / "tools";
    fs::create_directory(tools);
    fs::permissions(tools, fs::perms(0755));
    ASSERT_TRUE(setReadOnly(tools.string()));
    EXPECT_EQ(modeOf(tools), 0555u);
    EXPECT_TRUE(setNormal(tools.string()));
    EXPECT_FALSE(setReadOnly(folder.file("missing")));
    EXPECT_FALSE(setNormal(folder.file("missing")));
}

TEST(Attributes, HiddenListsTheNameOnceInTheFoldersHiddenFile) {
    TempFolder folder;
    writeText(folder.path() / "libimgctl.so", "");
    writeText(folder.path() / "libQt6Core.so.6", "");
    fs::create_directory(folder.path() / "tools");
    ASSERT_TRUE(setHidden(folder.file("libimgctl.so")));
    // The repeated call succeeds but must not add a second line.
    ASSERT_TRUE(setHidden(folder.file("libimgctl.so")));
    ASSERT_TRUE(setHidden(folder.file("libQt6Core.so.6")));
    // The trailing slash must not reach the list: the entry is "tools", not "tools/" or an empty
    // name.
    ASSERT_TRUE(setHidden(folder.file("tools/")));
    EXPECT_EQ(readText(folder.path() / ".hidden"), "libimgctl.so\nlibQt6Core.so.6\ntools\n");
}

TEST(Attributes, HiddenKeepsTheEntriesThereAndEndsTheirLastLine) {
    TempFolder folder;
    // No newline at the end: appending directly would join the two entries into "notesLumikRun".
    writeText(folder.path() / ".hidden", "notes");
    writeText(folder.path() / "LumikRun", "");
    ASSERT_TRUE(setHidden(folder.file("LumikRun")));
    EXPECT_EQ(readText(folder.path() / ".hidden"), "notes\nLumikRun\n");
}

TEST(Attributes, HiddenNeedsTheFile) {
    TempFolder folder;
    EXPECT_FALSE(setHidden(folder.file("missing")));
    // The failed call must not leave an empty list behind either.
    EXPECT_FALSE(fs::exists(folder.path() / ".hidden"));
}

// Starting a program

TEST(StartProgram, RunsItInTheGivenFolderWithoutWaiting) {
    TempFolder folder;
    const fs::path work = folder.path() / "MainBody";
    fs::create_directory(work);
    // Its appearance is the signal that releases the script. The script polls 400 times at 0.05 s,
    // about 20 seconds, before it gives up.
    const fs::path go = folder.path() / "go";
    const fs::path record = folder.path() / "record";
    // The program waits until the test lets it go; a start that waited for it would see "gave up".
    writeScript(work / "program",
                "i=0\n"
                "while [ ! -e '" + go.string() + "' ]; do\n"
                "  i=$((i+1)); [ $i -gt 400 ] && { echo gave up > '" + record.string() + "'; exit 1; }\n"
                "  sleep 0.05\n"
                "done\n"
                "echo \"ran in $(pwd -P)\" > '" + record.string() + "'\n");
    ASSERT_TRUE(startProgram((work / "program").string(), work.string()));
    // Created only after startProgram has returned, so the "ran in" record proves that the call
    // did not wait for the program to end.
    writeText(go, "");
    // pwd -P prints the path with symbolic links resolved, so the expected folder must be
    // canonical too.
    EXPECT_EQ(awaitRecord(record), "ran in " + fs::canonical(work).string() + "\n");
}

TEST(StartProgram, ARelativePathIsTakenFromTheCallersFolder) {
    TempFolder folder;
    const fs::path record = folder.path() / "record";
    writeScript(folder.path() / "program", "echo ran > '" + record.string() + "'\n");
    // The current folder belongs to the whole process. It is restored before the assertion,
    // because a failing ASSERT_TRUE leaves the test at once and later tests would run in a folder
    // already deleted.
    const fs::path before = fs::current_path();
    fs::current_path(folder.path());
    // The working folder "/" differs from the caller's, so the start succeeds only if "./program"
    // is resolved before the change of folder.
    const bool started = startProgram("./program", "/");
    fs::current_path(before);
    ASSERT_TRUE(started);
    EXPECT_EQ(awaitRecord(record), "ran\n");
}

struct StartFailure {
    // Serves both as the printed parameter and as the test name's suffix, so it may hold only
    // letters, digits and underscores.
    const char* name;
    const char* program;
    const char* folder;
    friend std::ostream& operator<<(std::ostream& out, const StartFailure& f) { return out << f.name; }
};

class StartProgramFails : public ::testing::TestWithParam<StartFailure> {};

TEST_P(StartProgramFails, StartsNothing) {
    TempFolder root;
    fs::create_directory(root.path() / "MainBody");
    // A valid script in content, so only the missing execute bit can make its start fail.
    writeText(root.path() / "MainBody" / "plain", "#!/bin/sh\nexit 0\n");  // not executable
    writeScript(root.path() / "MainBody" / "program", "exit 0\n");
    EXPECT_FALSE(startProgram(root.file(GetParam().program), root.file(GetParam().folder)));
}

// Each case has a single fault and is otherwise startable. The failure must be known when
// startProgram returns, even for a folder that cannot be entered.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartProgramFails,
    ::testing::Values(StartFailure{"MissingProgram", "MainBody/LumikJ", "MainBody"},
                      StartFailure{"NotExecutable", "MainBody/plain", "MainBody"},
                      StartFailure{"MissingFolder", "MainBody/program", "NoSuchFolder"}),
    [](const ::testing::TestParamInfo<StartFailure>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace lumik::platform
