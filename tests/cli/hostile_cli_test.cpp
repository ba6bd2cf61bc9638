// lumik run as a child on hostile input: each case's exit code, a piece of its message on stderr, the
// child's peak memory (from wait4) under a bound, no hang, and nothing left in its temporary folder
// (TMPDIR and XDG_RUNTIME_DIR point at a fresh folder for every run).
#include <gtest/gtest.h>

#include <ostream>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/bmp_builder.h"
#include "tests/support/photo_builder.h"

namespace lumik {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::Picture;
using testing::TempFolder;

std::string hostileFile(const std::string& name) { return std::string(LUMIK_HOSTILE_DATA) + "/" + name; }

struct Child {
    int exitCode = -1;    // -1: killed by a signal or never started
    int signal = 0;       // the signal that ended it
    long peakKb = 0;      // ru_maxrss of the child
    bool hung = false;    // killed after the time limit
    std::string out;
    std::string err;
    std::vector<std::string> leftBehind;  // entries of its temporary folder afterwards
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs lumik with arguments in a fresh temporary folder; `during` runs while the child lives (with its
// pid and temporary folder), and the child is killed when it takes longer than limit. Without
// runtimeFolder the child's environment names no desktop runtime folder, as on a bare server.
Child runLumik(const std::vector<std::string>& arguments, const TempFolder& scratch,
               const std::function<void(pid_t, const std::filesystem::path&)>& during = {},
               std::chrono::seconds limit = std::chrono::seconds(30), bool runtimeFolder = true) {
    Child child;
    const char* binary = LUMIK_BINARY;
    const std::filesystem::path tmp = scratch.path() / "tmp";
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp);
    const std::string outFile = scratch.file("out.txt");
    const std::string errFile = scratch.file("err.txt");
    std::vector<std::string> words{binary};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", tmp.c_str(), 1);
        if (runtimeFolder) {
            setenv("XDG_RUNTIME_DIR", tmp.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return child;
    }
    if (during) during(pid, tmp);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            child.hung = true;
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    child.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    child.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    child.peakKb = usage.ru_maxrss;
    child.out = readAll(outFile);
    child.err = readAll(errFile);
    for (const auto& entry : std::filesystem::directory_iterator(tmp)) {
        child.leftBehind.push_back(entry.path().filename().string());
    }
    return child;
}

// The peak memory a refused file may cost: far below what any of the reproducers took before
// (0.3 to 1.5 GB), with room for the sanitizers' own.
constexpr long boundKb = 160 * 1024;

// A case's input is made in the case's folder; its arguments name it.
struct HostileCase {
    const char* name;
    std::function<std::vector<std::string>(const TempFolder&)> arguments;
    int exitCode;
    const char* message;  // a piece of stderr
};
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

void expectCase(const HostileCase& c) {
    TempFolder folder;
    const std::vector<std::string> arguments = c.arguments(folder);
    const Child child = runLumik(arguments, folder);
    std::string shown;
    for (const std::string& a : arguments) shown += " " + a;
    EXPECT_FALSE(child.hung) << shown;
    EXPECT_EQ(child.signal, 0) << shown;
    EXPECT_EQ(child.exitCode, c.exitCode) << shown << "\n" << child.err;
    EXPECT_NE(child.err.find(c.message), std::string::npos) << shown << "\nstderr: " << child.err;
    EXPECT_LT(child.peakKb, boundKb) << shown;
    EXPECT_TRUE(child.leftBehind.empty()) << shown << ": " << child.leftBehind.front();
}

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, IsRefusedWithItsMessageInBoundedMemoryLeavingNothing) { expectCase(GetParam()); }

std::vector<std::string> trimOf(const std::string& photo, const TempFolder& folder,
                                const std::string& select = "0,0,10,10") {
    return {"trim", photo, "--select", select, "-o", folder.file("trimmed.bmp")};
}

std::string write(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
    const std::string path = folder.file(name);
    testing::writeFile(path, bytes);
    return path;
}

Bytes goodBmp() { return testing::bmpBytes(Picture(40, 30)); }

Bytes withSize(std::int32_t width, std::int32_t height) {
    Bytes bytes = goodBmp();
    testing::put32(bytes, 18, static_cast<std::uint32_t>(width));
    testing::put32(bytes, 22, static_cast<std::uint32_t>(height));
    return bytes;
}

std::string fifo(const TempFolder& folder, const std::string& name) {
    const std::string path = folder.file(name);
    mkfifo(path.c_str(), 0600);
    return path;
}

// The reproducers of the JPEG bombs and refusals: what the file claims, and before any picture memory.
const char* const bombMessage = "a JPEG must hold at least one byte for every 4096 pixels";

INSTANTIATE_TEST_SUITE_P(
    Files, HostileInput,
    ::testing::Values(
        HostileCase{"jpegArithmeticBomb",
                    [](const TempFolder& f) { return trimOf(hostileFile("jpeg_arith_bomb_210B.jpg"), f); }, 2,
                    "claims a 32767 x 16384 picture in a file of 210 bytes"},
        HostileCase{"jpegArithmeticFound",
                    [](const TempFolder& f) { return trimOf(hostileFile("jpeg_arith_717B_declares_25344x4112.jpg"), f); },
                    2, bombMessage},
        HostileCase{"jpegArithmeticMinimal",
                    [](const TempFolder& f) { return trimOf(hostileFile("jpeg_arith_35B_asks_312MB.jpg"), f); }, 2,
                    bombMessage},
        HostileCase{"jpegProgressiveLying",
                    [](const TempFolder&) {
                        return std::vector<std::string>{"run", hostileFile("jpeg_prog_lying_252B.jpg"), "--select",
                                                        "0,0,100,100", "--json"};
                    },
                    2, "claims a 16000 x 16000 picture in a file of 252 bytes"},
        HostileCase{"jpegTwelveBit", [](const TempFolder& f) { return trimOf(hostileFile("jpeg_12bit.jpg"), f); }, 2,
                    "claims 12-bit samples; only 8-bit JPEGs are taken"},
        HostileCase{"jpegEmpty", [](const TempFolder& f) { return trimOf(write(f, "empty.jpg", {}), f); }, 2,
                    "is not a BMP, JPEG, PNG or TIFF picture"},
        // The content decides: a BMP named as a JPEG is opened as the BMP it is.
        HostileCase{"bmpNamedJpeg", [](const TempFolder& f) { return trimOf(write(f, "bmp.jpg", goodBmp()), f); }, 0,
                    ""},
        HostileCase{"jpegFolder",
                    [](const TempFolder& f) {
                        std::filesystem::create_directory(f.file("folder.jpg"));
                        return trimOf(f.file("folder.jpg"), f);
                    },
                    2, "is a folder, not a picture file"},
        HostileCase{"trimFifo", [](const TempFolder& f) { return trimOf(fifo(f, "pipe.bmp"), f); }, 2,
                    "is a FIFO (named pipe), not a picture file"},
        HostileCase{"trimJpegFifo", [](const TempFolder& f) { return trimOf(fifo(f, "pipe.jpg"), f); }, 2,
                    "is a FIFO (named pipe), not a picture file"},
        HostileCase{"runFifo",
                    [](const TempFolder& f) {
                        return std::vector<std::string>{"run", fifo(f, "pipe.bmp"), "--select", "0,0,1,1"};
                    },
                    2, "is a FIFO (named pipe), not a picture file"},
        HostileCase{"measureFifo",
                    [](const TempFolder& f) { return std::vector<std::string>{"measure", fifo(f, "pipe.bmp")}; }, 2,
                    "is a FIFO (named pipe), not a picture file"},
        HostileCase{"measureFolder",
                    [](const TempFolder& f) { return std::vector<std::string>{"measure", f.path().string()}; }, 2,
                    "is a folder, not a picture file"},
        HostileCase{"measureDevice", [](const TempFolder&) { return std::vector<std::string>{"measure", "/dev/zero"}; },
                    2, "is a character device, not a picture file"},
        HostileCase{"trimDevice", [](const TempFolder& f) { return trimOf("/dev/zero", f); }, 2,
                    "is a character device, not a picture file"},
        HostileCase{"measureMissing",
                    [](const TempFolder& f) { return std::vector<std::string>{"measure", f.file("absent.bmp")}; }, 2,
                    "No such file or directory"},
        HostileCase{"zeroWidth",
                    [](const TempFolder& f) { return std::vector<std::string>{"measure", write(f, "z.bmp", withSize(0, 30))}; },
                    2, "width and height must be at least 1"},
        HostileCase{"negativeWidth",
                    [](const TempFolder& f) { return trimOf(write(f, "n.bmp", withSize(-40, 30)), f); }, 2,
                    "width and height must be at least 1"},
        HostileCase{"hugeSides",
                    [](const TempFolder& f) {
                        return std::vector<std::string>{"measure", write(f, "h.bmp", withSize(2000000000, 2000000000))};
                    },
                    2, "pixels on a side are allowed"},
        HostileCase{"selectTooFew", [](const TempFolder& f) { return trimOf(write(f, "g.bmp", goodBmp()), f, "1,2,3"); },
                    2, "--select takes four numbers"},
        HostileCase{"selectWords",
                    [](const TempFolder& f) { return trimOf(write(f, "g.bmp", goodBmp()), f, "a,b,c,d"); }, 2,
                    "--select takes four numbers"},
        HostileCase{"selectNotANumber",
                    [](const TempFolder& f) { return trimOf(write(f, "g.bmp", goodBmp()), f, "nan,0,10,10"); }, 2,
                    "--select takes four numbers"},
        HostileCase{"selectInfinite",
                    [](const TempFolder& f) { return trimOf(write(f, "g.bmp", goodBmp()), f, "0,0,inf,10"); }, 2,
                    "--select takes four numbers"},
        HostileCase{"selectTooLarge",
                    [](const TempFolder& f) { return trimOf(write(f, "g.bmp", goodBmp()), f, "0,0,1e400,10"); }, 2,
                    "--select takes four numbers"},
        HostileCase{"outputIsThePhotograph",
                    [](const TempFolder& f) {
                        const std::string photo = write(f, "photo.bmp", goodBmp());
                        return std::vector<std::string>{"trim", photo, "--select", "0,0,10,10", "-o", photo};
                    },
                    2, "is the photograph itself"},
        HostileCase{"outputIsThePhotographByAnotherPath",
                    [](const TempFolder& f) {
                        const std::string photo = write(f, "photo.bmp", goodBmp());
                        std::filesystem::create_directory(f.file("sub"));
                        return std::vector<std::string>{"trim", photo, "--select", "0,0,10,10", "-o",
                                                        f.file("sub/../photo.bmp")};
                    },
                    2, "is the photograph itself"},
        HostileCase{"outputIsALinkToThePhotograph",
                    [](const TempFolder& f) {
                        const std::string photo = write(f, "photo.bmp", goodBmp());
                        std::filesystem::create_symlink(photo, f.file("link.bmp"));
                        return std::vector<std::string>{"trim", photo, "--select", "0,0,10,10", "-o", f.file("link.bmp")};
                    },
                    2, "is the photograph itself"},
        HostileCase{"outputIsAHardLinkToThePhotograph",
                    [](const TempFolder& f) {
                        const std::string photo = write(f, "photo.bmp", goodBmp());
                        std::filesystem::create_hard_link(photo, f.file("hard.bmp"));
                        return std::vector<std::string>{"trim", f.file("hard.bmp"), "--select", "0,0,10,10", "-o", photo};
                    },
                    2, "is the photograph itself"},
        HostileCase{"jobsZero",
                    [](const TempFolder& f) {
                        return std::vector<std::string>{"measure", "--jobs", "0", write(f, "g.bmp", goodBmp())};
                    },
                    1, ""},
        HostileCase{"jobsHuge",
                    [](const TempFolder& f) {
                        return std::vector<std::string>{"measure", "--jobs", "4294967295", write(f, "g.bmp", goodBmp()),
                                                        write(f, "h.bmp", goodBmp())};
                    },
                    1, ""},
        HostileCase{"jobsNegative",
                    [](const TempFolder& f) {
                        return std::vector<std::string>{"measure", "--jobs", "-1", write(f, "g.bmp", goodBmp())};
                    },
                    2, "--jobs"}),
    [](const ::testing::TestParamInfo<HostileCase>& row) { return std::string(row.param.name); });

// PNG and TIFF photographs that lie about their size, break off, or pack far more than a picture
// into a few bytes: each refused with what it claims (or, when its picture is whole, trimmed) without
// taking the memory it asks for.
Bytes greyPng(std::uint32_t width, std::uint32_t height, const Bytes& idat, const std::vector<std::pair<std::string, Bytes>>& before = {}) {
    Bytes file = testing::pngSignature();
    testing::appendPngChunk(file, "IHDR", testing::pngHeader(width, height, 8, 0));
    for (const auto& [type, data] : before) testing::appendPngChunk(file, type.c_str(), data);
    testing::appendPngChunk(file, "IDAT", idat);
    testing::appendPngChunk(file, "IEND", {});
    return file;
}
// The filtered rows of a grey picture, all black: a filter byte and width samples each.
Bytes blackRows(std::uint32_t width, std::uint32_t height) { return Bytes(std::size_t{width + 1} * height, 0); }

// A compressed text chunk whose text inflates to about 8 MB of spaces from about 8 KB.
std::pair<std::string, Bytes> textBomb() {
    Bytes data{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    const Bytes text = testing::deflated(Bytes(7'900'000, ' '));
    data.insert(data.end(), text.begin(), text.end());
    return {"zTXt", data};
}

Bytes validPhoto(bool png) {
    TempFolder folder;
    const std::string path = folder.file(png ? "p.png" : "t.tif");
    testing::TiffLook look;
    look.compression = 5;
    look.rowsPerStrip = 8;
    if (png) {
        testing::writePng(path, testing::patternedSamples(40, 30, 3, 8), {});
    } else {
        testing::writeTiff(path, testing::patternedSamples(40, 30, 3, 8), look);
    }
    return testing::readFile(path);
}

// A little-endian grey TIFF of one strip, or of one tile of tileSide x tileSide pixels.
Bytes greyTiff(std::uint32_t width, std::uint32_t height, std::uint16_t compression, const Bytes& data,
               std::uint32_t tileSide = 0, std::uint32_t claimedBytes = 0) {
    const std::uint32_t count = claimedBytes != 0 ? claimedBytes : static_cast<std::uint32_t>(data.size());
    std::vector<testing::TiffEntry> entries{{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8},
                                            {259, 3, 1, compression}, {262, 3, 1, 1}, {277, 3, 1, 1}};
    if (tileSide != 0) {
        entries.insert(entries.end(), {{322, 4, 1, tileSide}, {323, 4, 1, tileSide},
                                       {324, 4, 1, testing::tiffDataOffset(10)}, {325, 4, 1, count}});
    } else {
        entries.insert(entries.end(), {{273, 4, 1, testing::tiffDataOffset(9)}, {278, 4, 1, height}, {279, 4, 1, count}});
    }
    return testing::tiffBytes(entries, data);
}

INSTANTIATE_TEST_SUITE_P(
    Photographs, HostileInput,
    ::testing::Values(
        HostileCase{"pngLyingSize",
                    [](const TempFolder& f) { return trimOf(write(f, "lying.png", greyPng(30000, 30000, testing::deflated(blackRows(4, 3)))), f); },
                    2, "header claims a 30000 x 30000 grey PNG with 8 bits a sample"},
        HostileCase{"pngSidesTooLong",
                    [](const TempFolder& f) { return trimOf(write(f, "long.png", greyPng(65535, 2, testing::deflated(blackRows(4, 3)))), f); },
                    2, "more than 32768 pixels on a side"},
        HostileCase{"pngTruncated",
                    [](const TempFolder& f) {
                        Bytes b = validPhoto(true);
                        b.resize(b.size() / 2);
                        return trimOf(write(f, "cut.png", b), f);
                    },
                    2, "the PNG data breaks"},
        HostileCase{"pngSignatureOnly",
                    [](const TempFolder& f) { return trimOf(write(f, "sig.png", testing::pngSignature()), f); }, 2,
                    "the PNG data breaks"},
        // Long enough for its claim (a 16 MB picture from a 16 KB file, padded with a chunk of no
        // meaning), but its rows run out after ten.
        HostileCase{"pngRowsRunOut",
                    [](const TempFolder& f) {
                        return trimOf(write(f, "short.png", greyPng(4000, 4000, testing::deflated(blackRows(4000, 10)),
                                                                    {{"pdAd", Bytes(16000, 7)}})),
                                      f);
                    },
                    2, "the PNG data breaks"},
        // A whole picture behind forty compressed comments of 8 MB each (320 MB kept, before they were
        // skipped): trimmed, the comments unread.
        HostileCase{"pngTextBombs",
                    [](const TempFolder& f) {
                        return trimOf(write(f, "comments.png",
                                            greyPng(40, 30, testing::deflated(blackRows(40, 30)),
                                                    std::vector<std::pair<std::string, Bytes>>(40, textBomb()))),
                                      f);
                    },
                    0, ""},
        HostileCase{"tiffLyingSize",
                    [](const TempFolder& f) { return trimOf(write(f, "lying.tif", greyTiff(20000, 20000, 1, Bytes(64, 0))), f); },
                    2, "20000 x 20000 none TIFF (400000000 bytes of samples) from a"},
        HostileCase{"tiffSidesTooLong",
                    [](const TempFolder& f) { return trimOf(write(f, "long.tif", greyTiff(65535, 2, 1, Bytes(64, 0))), f); },
                    2, "more than 32768 pixels on a side"},
        HostileCase{"tiffTruncated",
                    [](const TempFolder& f) {
                        Bytes b = validPhoto(false);
                        b.resize(b.size() / 2);
                        return trimOf(write(f, "cut.tif", b), f);
                    },
                    2, "the TIFF cannot be opened"},
        HostileCase{"tiffStripClaimsTwoGigabytes",
                    [](const TempFolder& f) {
                        return trimOf(write(f, "strip.tif", greyTiff(64, 64, 5, Bytes(100, 7), 0, 2'000'000'000)), f);
                    },
                    2, "64 x 64 LZW TIFF: the data breaks"},
        // Strip tables of 200 million entries in a file of 300 bytes.
        HostileCase{"tiffHugeStripTables",
                    [](const TempFolder& f) {
                        Bytes b = greyTiff(4, 30000, 1, Bytes(64, 0));
                        // Strip offsets and byte counts (entries 5 and 8 of the sorted directory) claim
                        // 200 million strips each.
                        testing::put32(b, 10 + 12 * 5 + 4, 200'000'000);
                        testing::put32(b, 10 + 12 * 8 + 4, 200'000'000);
                        testing::put32(b, 10 + 12 * 7 + 8, 1);  // a row a strip
                        return trimOf(write(f, "strips.tif", b), f);
                    },
                    2, "the TIFF cannot be opened"},
        // One pixel in a tile of 16000 x 16000: the tile is what the data must fill.
        HostileCase{"tiffHugeTile",
                    [](const TempFolder& f) {
                        return trimOf(write(f, "tile.tif", greyTiff(1, 1, 8, testing::deflated(Bytes(100, 0)), 16000)), f);
                    },
                    2, "1 x 1 Deflate TIFF"},
        HostileCase{"pngFifo", [](const TempFolder& f) { return trimOf(fifo(f, "pipe.png"), f); }, 2,
                    "is a FIFO (named pipe), not a picture file"},
        // A strip no chart photograph has is not searched (the whole search took 35 s on it).
        HostileCase{"chartOfAStrip",
                    [](const TempFolder& f) {
                        return std::vector<std::string>{
                            "chart", write(f, "strip.png", greyPng(32767, 95, testing::deflated(blackRows(32767, 95))))};
                    },
                    2, "far wider than any photograph of the chart"}),
    [](const ::testing::TestParamInfo<HostileCase>& row) { return std::string(row.param.name); });

// Drawing (an annotated chart, an evidence plot) on a machine whose environment names no runtime
// folder leaves nothing in the temporary folder either.
TEST(HostileInput, DrawingWithoutARuntimeFolderLeavesNothing) {
    TempFolder folder;
    const std::string picture = write(folder, "grey.bmp", goodBmp());
    const std::vector<std::vector<std::string>> commands{
        {"chart", picture, "--annotate", folder.file("annotated")},
        {"measure", picture, "--evidence", folder.file("evidence")}};
    for (const std::vector<std::string>& arguments : commands) {
        const Child child = runLumik(arguments, folder, {}, std::chrono::seconds(30), false);
        EXPECT_EQ(child.signal, 0) << arguments.front();
        EXPECT_NE(child.exitCode, -1) << arguments.front();
        EXPECT_TRUE(child.leftBehind.empty()) << arguments.front() << ": " << child.leftBehind.front();
    }
    EXPECT_TRUE(std::filesystem::exists(folder.file("annotated/grey.chart.png")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("evidence/grey.evidence.png")));
}

// A BMP cut short at every byte of its headers: refused by lumik measure; by lumik trim while the cut
// falls into the fields its header check reads (the first 34 bytes).
TEST(HostileInput, ABmpCutAtEveryHeaderByteIsRefused) {
    const Bytes whole = goodBmp();
    for (std::size_t length = 0; length < 54; ++length) {
        TempFolder folder;
        const std::string photo = write(folder, "cut.bmp", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        for (const bool measure : {true, false}) {
            if (!measure && length >= 34) continue;
            const Child child = runLumik(measure ? std::vector<std::string>{"measure", photo} : trimOf(photo, folder), folder);
            EXPECT_EQ(child.exitCode, 2) << length << " bytes, " << (measure ? "measure" : "trim") << ": " << child.err;
            EXPECT_NE(child.err.find("error: " + photo), std::string::npos) << length << " bytes: " << child.err;
            EXPECT_LT(child.peakKb, boundKb);
            EXPECT_TRUE(child.leftBehind.empty());
        }
    }
}

// A file name that is not UTF-8 comes out with U+FFFD in its JSON line, and the pictures after it keep
// their lines.
TEST(HostileInput, AFileNameThatIsNotUtf8KeepsEveryJsonLine) {
    TempFolder folder;
    const std::string strange = write(folder, "bad\xff\xfe.bmp", goodBmp());
    const std::string good = write(folder, "good.bmp", goodBmp());
    const Child child = runLumik({"measure", "--json", "--jobs", "1", strange, good, strange}, folder);
    EXPECT_EQ(child.exitCode, 1) << child.err;
    std::istringstream lines(child.out);
    std::vector<nlohmann::json> reports;
    for (std::string line; std::getline(lines, line);) reports.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(reports.size(), 3u) << child.out;
    EXPECT_EQ(reports[0]["file"], folder.file("bad\xEF\xBF\xBD\xEF\xBF\xBD.bmp"));
    EXPECT_EQ(reports[1]["file"], good);
    EXPECT_EQ(reports[2]["file"], reports[0]["file"]);
    for (const auto& report : reports) EXPECT_EQ(report["status"], "Measurement ended");
    EXPECT_TRUE(child.leftBehind.empty());
}

TEST(HostileInput, AFileNameThatIsNotUtf8KeepsTrimsJsonLine) {
    TempFolder folder;
    const std::string photo = write(folder, "photo.bmp", goodBmp());
    const Child child = runLumik({"trim", photo, "--select", "0,0,10,10", "--json", "-o", folder.file("out\xff.bmp")}, folder);
    EXPECT_EQ(child.exitCode, 0) << child.err;
    const nlohmann::json json = nlohmann::json::parse(child.out);
    EXPECT_EQ(json["width"], 11);
}

// SIGINT and SIGTERM end a run with 130 and 143 and take its work folders with them, while pictures
// are being measured.
struct Interrupt {
    const char* name;
    int signal;
    int exitCode;
};
void PrintTo(const Interrupt& c, std::ostream* out) { *out << c.name; }
class Interrupted : public ::testing::TestWithParam<Interrupt> {};

TEST_P(Interrupted, RemovesTheWorkFoldersAndExitsWith128PlusTheSignal) {
    TempFolder folder;
    Picture grey(1500, 1500);
    const std::string picture = folder.file("grey.bmp");
    testing::writeFile(picture, testing::bmpBytes(grey, 8));
    std::vector<std::string> arguments{"measure", "--jobs", "2"};
    for (int i = 0; i < 400; ++i) arguments.push_back(picture);
    bool sawFolder = false;
    const Child child = runLumik(arguments, folder, [&](pid_t pid, const std::filesystem::path& tmp) {
        // Once a work folder is there, the run is under way.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!sawFolder && std::chrono::steady_clock::now() < deadline) {
            sawFolder = std::filesystem::directory_iterator(tmp) != std::filesystem::directory_iterator();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(pid, GetParam().signal);
    });
    EXPECT_TRUE(sawFolder);
    EXPECT_EQ(child.exitCode, GetParam().exitCode) << child.err;
    EXPECT_TRUE(child.leftBehind.empty()) << child.leftBehind.front();
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(Interrupt{"interrupt", SIGINT, 130}, Interrupt{"terminate", SIGTERM, 143},
                                           Interrupt{"hangUp", SIGHUP, 129}),
                         [](const ::testing::TestParamInfo<Interrupt>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lumik
