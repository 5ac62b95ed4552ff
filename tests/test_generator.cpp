// The payload source generator: header, source and collection texts for a zlib stream file.
#include <gtest/gtest.h>

#include "payload/TZLibWrapper.h"
#include "payload/restartDeflate.h"
#include "payload/streamChecksum.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// A linear congruential generator: the state wraps modulo 2^32, which unsigned arithmetic defines,
// and the output takes the top byte because the low bits of such a state repeat after short
// periods. The same count and seed give the same bytes on every platform, so tests can rebuild a
// stream instead of storing it.
Bytes testBytes(std::size_t count, std::uint32_t seed)
{
    Bytes out(count);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        out[i] = static_cast<unsigned char>(state >> 24);
    }
    return out;
}

// Binary mode keeps CR LF pairs as they are on Windows, so line ends can be compared. A file that
// cannot be opened gives an empty string, and a missing output then shows up as a text that
// differs from a non-empty expectation.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces any earlier content, and an empty vector still creates a file of length zero, which the
// tests use as the empty stream.
void writeFile(const fs::path& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// ADD_FAILURE and EXPECT_TRUE are used because the fatal ASSERT macros can't return from a
// function with a return value. The test fails but goes on with an empty expected text.
std::string golden(const std::string& name)
{
    const char* source = std::getenv("TEST_SOURCE_DIR");
    if (!source) {
        ADD_FAILURE() << "TEST_SOURCE_DIR is not set";
        return std::string();
    }
    fs::path path = fs::path(source) / "tests" / "golden" / "generator" / name;
    EXPECT_TRUE(fs::exists(path)) << path;
    return readFile(path);
}

// The generated files are text files: on Windows every line feed is written as CR LF.
std::string withPlatformLineEnds(const std::string& text)
{
#ifdef _WIN32
    // Expects text with bare line feeds: "a\nb" becomes "a\r\nb", but a text that already has CR
    // LF would get a second CR.
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
#else
    return text;
#endif
}

// Drops a CR only where an LF follows and keeps a lone CR. Because of that, removing and adding
// the line ends again gives the same text only if the file used CR LF throughout; a bare LF would
// come back as CR LF and differ.
std::string withoutPlatformLineEnds(const std::string& text)
{
#ifdef _WIN32
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
#else
    return text;
#endif
}

// Upper case only, since "%X" writes no lower-case digits; "0xab" must not pass as a data token.
bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Describes a data line (20 blanks, then "0x%X" tokens each followed by ", ", the last one
// possibly not): "[K bytes]" or "[K bytes, the last without comma]", or "" when the line is not
// one. A token in any other form (lower case, leading zero) makes it not a data line.
std::string describeDataLine(const std::string& line)
{
    const std::string indent(20, ' ');
    // The order of the two tests matters: compare throws when its start lies behind the end of the
    // string. A line shorter than 20 characters already differs in the first test, so the second
    // is not reached. Exactly 20 blanks reach it and are rejected there without a throw.
    if (line.compare(0, indent.size(), indent) != 0 || line.compare(indent.size(), 2, "0x") != 0) return "";
    std::size_t pos = indent.size();
    std::size_t count = 0;
    bool lastHasComma = true;
    while (pos < line.size()) {
        if (line.compare(pos, 2, "0x") != 0) return "";
        std::size_t digits = 0;
        while (pos + 2 + digits < line.size() && isHex(line[pos + 2 + digits])) ++digits;
        // "%X" pads nothing, so 5 must be "0x5" and 0 must be "0x0". "0x05" is rejected by the
        // leading zero and "0x1AB" by its three digits.
        if (digits == 0 || digits > 2 || (digits == 2 && line[pos + 2] == '0')) return "";
        pos += 2 + digits;
        ++count;
        // A token that ends the line is one without comma, while ", " moves on to the next token
        // or to the end. After the indent, "0x1, 0x2, " gives "[2 bytes]" and "0x1, 0x2" gives "[2
        // bytes, the last without comma]".
        if (pos == line.size()) {
            lastHasComma = false;
        } else if (line.compare(pos, 2, ", ") == 0) {
            pos += 2;
        } else {
            return "";
        }
    }
    return "[" + std::to_string(count) + " bytes" + (lastHasComma ? "]" : ", the last without comma]");
}

// The source text with its data lines described by length only, a line of blanks as
// "[K blanks]", leading tabs as "[K tabs]", and runs of equal data lines as one line with "(xN)".
// The byte values themselves are checked by dataBytesOf.
std::string skeletonOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string described = describeDataLine(line);
        // An empty line stays empty; only lines with at least one blank get the count, so that
        // trailing blanks become visible in the golden file.
        if (described.empty() && !line.empty() && line.find_first_not_of(' ') == std::string::npos) {
            described = "[" + std::to_string(line.size()) + " blanks]";
        }
        if (described.empty() && !line.empty() && line[0] == '\t') {
            std::size_t tabs = line.find_first_not_of('\t');
            described = "[" + std::to_string(tabs) + " tabs]" + line.substr(tabs);
        }
        lines.push_back(described.empty() ? line : described);
        // A line feed closes the line before it and doesn't open another: "a\n" is the one line
        // "a", whereas "a" becomes "a[no line end]". A lost final line feed is therefore seen.
        if (end == std::string::npos) {
            lines.back() += "[no line end]";
            break;
        }
        start = end + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t run = 1;
        // Just the lines that start with a bracket are folded, such as three equal "[50 bytes]"
        // lines into "[50 bytes] (x3)". Repeated code lines or empty lines stay separate, so a
        // doubled statement is still noticed.
        if (lines[i].compare(0, 1, "[") == 0) {
            while (i + run < lines.size() && lines[i + run] == lines[i]) ++run;
        }
        out += lines[i];
        if (run > 1) out += " (x" + std::to_string(run) + ")";
        out += '\n';
        i += run;
    }
    return out;
}

// Every "0x.." value of the source text, in order.
Bytes dataBytesOf(const std::string& text)
{
    Bytes out;
    // strtoul stops at the comma behind the digits, so "0xAB, 0xF0" gives the bytes AB and F0. The
    // search covers the whole text, hence the result equals the stream only while "0x" appears
    // nowhere but in the arrays.
    for (std::size_t pos = text.find("0x"); pos != std::string::npos; pos = text.find("0x", pos + 2)) {
        out.push_back(static_cast<unsigned char>(std::strtoul(text.c_str() + pos + 2, nullptr, 16)));
    }
    return out;
}

// Sorted because a directory iterator promises no order. Folders are listed like files. The push
// into std::string relies on C++17, as u8string returns another type from C++20 on.
std::vector<std::string> filesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest builds a new fixture object for each test, so tz and dir_ are never shared. Every
// test works in its own folder below scratch-generator, with the streams in in/ and the results in
// out/.
class Generator : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::absolute(fs::path("scratch-generator") /
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left. The collection files grow with each run of the
        // generator, so old ones would add entries that the test didn't make.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "in");
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override
    {
        // The error code overload keeps a file that can't be removed from throwing out of the
        // teardown. The common parent folder goes too, so tests of this fixture must run one after
        // another within a working directory.
        std::error_code ignored;
        fs::remove_all(dir_.parent_path(), ignored);
    }

    // The stream goes to in/, the generated files to out/ (output base out/<base>).
    int generate(const Bytes& stream, const std::string& base)
    {
        // The stream file has a fixed name and is replaced on each call, so a second generate in
        // the same test sees the new stream only.
        writeFile(dir_ / "in" / "stream.zip", stream);
        return generateFrom("stream.zip", base);
    }
    // Writes no stream itself, so a test can name one that is absent, empty or prepared earlier.
    int generateFrom(const std::string& streamName, const std::string& base)
    {
        return tz.createCPPDataFile(AnsiString((dir_ / "in" / streamName).string()),
                                    AnsiString((dir_ / "out").string() + kDelimiter + base));
    }
    std::string output(const std::string& name) const { return readFile(dir_ / "out" / name); }

#ifdef _WIN32
    static constexpr const char* kDelimiter = "\\";
#else
    static constexpr const char* kDelimiter = "/";
#endif
    TZLibWrapper tz;
    fs::path dir_;
};

TEST_F(Generator, SmallStreamGivesTheExactTexts)
{
    // One array: a line of 50, a line of 50, and the last three bytes, the last without comma.
    Bytes stream;
    // As "0x%X" tokens the values 0 to 15 have one digit and the rest two, so both widths are in
    // the expected text.
    for (int i = 0; i < 100; ++i) stream.push_back(static_cast<unsigned char>(i));
    stream.insert(stream.end(), {0xAB, 0xF0, 0xFF});

    ASSERT_EQ(generate(stream, "a.b.c"), 0);
    // The list is compared whole: an extra file left in the folder fails the test as well as a
    // missing one. The file names keep the dots of the base.
    EXPECT_EQ(filesIn(dir_ / "out"),
              (std::vector<std::string>{"a.b.c.cpp", "a.b.c.zip.h", "allHeaders.txt", "allVars.txt"}));
    for (const char* name : {"a.b.c.zip.h", "a.b.c.cpp", "allHeaders.txt", "allVars.txt"}) {
        EXPECT_EQ(output(name), withPlatformLineEnds(golden(name))) << name;
    }
}

// The chunk edges, and the example of the English language file.
TEST_F(Generator, ChunkEdgesGiveTheLayoutOfThePayload)
{
    struct Case {
        std::size_t streamLength;
        const char* base;
    } cases[] = {
        {4670, "vantrelDL_gb.xml"},
        {1024000, "edge.1024000"},
        {1024001, "edge.1024001"},
        {2048000, "edge.2048000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        // The length is also the seed, so each case has its own bytes and can be rebuilt exactly.
        // The bases differ too, so no case reads the output of another.
        const Bytes stream = testBytes(c.streamLength, static_cast<std::uint32_t>(c.streamLength));
        ASSERT_EQ(generate(stream, c.base), 0);
        const std::string base = c.base;
        EXPECT_EQ(output(base + ".zip.h"), withPlatformLineEnds(golden(base + ".zip.h")));

        const std::string source = output(base + ".cpp");
        const std::string plain = withoutPlatformLineEnds(source);
        EXPECT_EQ(withPlatformLineEnds(plain), source) << "every line ends as the platform's text files do";
        // The skeleton fixes the layout without the values and dataBytesOf the values without the
        // layout. Neither is enough alone: two swapped bytes leave the skeleton unchanged.
        EXPECT_EQ(skeletonOf(plain), golden(base + ".cpp.skeleton"));
        EXPECT_TRUE(dataBytesOf(plain) == stream) << "the arrays hold the stream byte for byte";
    }
}

TEST_F(Generator, TheChecksumSourceHoldsTheStreamsCrc32)
{
    // "123456789" is the check input of CRC-32: 0xCBF43926.
    const std::string check = "123456789";
    writeFile(dir_ / "in" / "check.zip", Bytes(check.begin(), check.end()));
    const std::string base = (dir_ / "out").string() + kDelimiter + "a.b.c";
    ASSERT_EQ(createChecksumFile(AnsiString((dir_ / "in" / "check.zip").string()), AnsiString(base)), 0);
    // The dots of the base turn into underscores in the identifier. The word extern matters
    // because a const at namespace scope is otherwise local to its source file in C++, and other
    // files couldn't link to it.
    EXPECT_NE(output("a.b.c.crc.cpp").find("extern const unsigned long a_b_c_streamCrc32 = 0xCBF43926ul;"),
              std::string::npos)
        << output("a.b.c.crc.cpp");
    // A stream cut in pieces gives the same checksum as the whole.
    const Bytes stream = testBytes(3000, 7);
    // The first argument carries the checksum so far, with 0 to start. Here the result for bytes 0
    // to 999 is passed in for the 2000 bytes after them.
    unsigned long whole = streamCrc32(0, stream.data(), 3000);
    EXPECT_EQ(streamCrc32(streamCrc32(0, stream.data(), 1000), stream.data() + 1000, 2000), whole);

    writeFile(dir_ / "in" / "empty.zip", {});
    // The bases end in "2" and "3" so that the file made above, a.b.c.crc.cpp, can't be taken for
    // output of these failed calls.
    EXPECT_EQ(createChecksumFile(AnsiString((dir_ / "in" / "empty.zip").string()), AnsiString(base + "2")), -2);
    EXPECT_EQ(createChecksumFile(AnsiString((dir_ / "in" / "missing.zip").string()), AnsiString(base + "3")), -2);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "a.b.c2.crc.cpp"));
}

TEST_F(Generator, ThePiecesSourceRecordsEveryRestartPoint)
{
    // 2.5 intervals of data: three pieces, the last one half long.
    const Bytes file = testBytes(payloadRestartInterval * 5 / 2, 11);
    Bytes stream;
    ASSERT_TRUE(restartdeflate::compress(file.data(), file.size(), stream));
    std::vector<PayloadPiece> pieces;
    ASSERT_TRUE(restartdeflate::findPieces(stream.data(), stream.size(), pieces));
    ASSERT_EQ(pieces.size(), 3u);
    writeFile(dir_ / "in" / "s.zip", stream);
    const std::string base = (dir_ / "out").string() + kDelimiter + "v.exe";
    ASSERT_EQ(restartdeflate::createPiecesFile(AnsiString((dir_ / "in" / "s.zip").string()), AnsiString(base)), 0);

    std::ostringstream expected;
    expected << "// Made by payloadgen: the pieces of the embedded stream of v_exe that inflate alone (stream offset"
                " and length, file offset and length, Adler-32).\n#include \"payload/payloadPieces.h\"\n\n"
                "extern const PayloadPiece v_exe_pieces[] = {\n";
    for (const PayloadPiece& p : pieces) {
        char adler[16];
        std::snprintf(adler, sizeof adler, "0x%08lXul", p.adler32);
        expected << "    {" << p.streamOffset << "u, " << p.streamLength << "u, " << p.fileOffset << "u, " << p.fileLength
                 << "u, " << adler << "},\n";
    }
    expected << "};\nextern const unsigned v_exe_pieceCount = 3;\n";
    EXPECT_EQ(withoutPlatformLineEnds(output("v.exe.pieces.cpp")), expected.str());
    EXPECT_NE(output("v.exe.pieces.cpp").find("{2u, "), std::string::npos);
    EXPECT_NE(output("v.exe.pieces.cpp").find(", 2048000u, 512000u, "), std::string::npos);

    // Not one complete stream: nothing is written.
    stream.pop_back();
    writeFile(dir_ / "in" / "cut.zip", stream);
    EXPECT_EQ(restartdeflate::createPiecesFile(AnsiString((dir_ / "in" / "cut.zip").string()), AnsiString(base + "2")), -3);
    EXPECT_EQ(restartdeflate::createPiecesFile(AnsiString((dir_ / "in" / "missing.zip").string()), AnsiString(base + "3")), -2);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "v.exe2.pieces.cpp"));
}

TEST_F(Generator, NothingIsWrittenWithoutAStream)
{
    writeFile(dir_ / "in" / "empty.zip", {});
    EXPECT_EQ(generateFrom("missing.zip", "x.exe"), -2);
    EXPECT_EQ(generateFrom("empty.zip", "x.exe"), -2);
    // No header, source or collection may appear, so the stream has to be found usable before the
    // first output is created.
    EXPECT_TRUE(filesIn(dir_ / "out").empty());
}

TEST_F(Generator, HeaderOrSourceThatCannotBeCreatedGivesMinusTwo)
{
    writeFile(dir_ / "in" / "stream.zip", testBytes(10, 1));

    // The output folder does not exist: nothing is written.
    EXPECT_EQ(generateFrom("stream.zip", std::string("none") + kDelimiter + "x.exe"), -2);
    EXPECT_TRUE(filesIn(dir_ / "out").empty());

    // A folder in the way of the source: the header stays, the collections are not touched.
    fs::create_directories(dir_ / "out" / "y.exe.cpp");
    EXPECT_EQ(generateFrom("stream.zip", "y.exe"), -2);
    // y.exe.cpp in this list is the blocking folder, not a source. The header beside it and the
    // absent collections show the order of work: header, then source, then collections.
    EXPECT_EQ(filesIn(dir_ / "out"), (std::vector<std::string>{"y.exe.cpp", "y.exe.zip.h"}));
    EXPECT_NE(output("y.exe.zip.h").find("#define y_exeBufferSize 10"), std::string::npos);
}

TEST_F(Generator, CollectionsGrowByOneEntryPerRunAndSourcesAreReplaced)
{
    Bytes stream;
    for (int i = 0; i < 100; ++i) stream.push_back(static_cast<unsigned char>(i));
    stream.insert(stream.end(), {0xAB, 0xF0, 0xFF});

    // 3000 bytes come first and 103 second, so a source that was appended to, or overwritten
    // without being cut, would keep a tail of the longer text.
    ASSERT_EQ(generate(testBytes(3000, 2), "a.b.c"), 0);  // an older, different stream
    ASSERT_EQ(generate(stream, "a.b.c"), 0);
    EXPECT_EQ(output("a.b.c.zip.h"), withPlatformLineEnds(golden("a.b.c.zip.h")));
    EXPECT_EQ(output("a.b.c.cpp"), withPlatformLineEnds(golden("a.b.c.cpp")));
    const std::string headers = withPlatformLineEnds(golden("allHeaders.txt"));
    EXPECT_EQ(output("allHeaders.txt"), headers + headers);
    // Each entry of allVars.txt holds the stream length, so the first run's 3000 stays above the
    // second run's entry. The allHeaders.txt entry is the same for both streams and simply appears
    // twice.
    EXPECT_EQ(output("allVars.txt"), withPlatformLineEnds("unsigned char a_b_cBuffer[ 3000];\n" + golden("allVars.txt")));
}

TEST_F(Generator, NamesComeFromTheFileNameOfTheOutputBaseLiterally)
{
    // The percent signs check that a name is never used as a format string: they come through
    // unchanged, while the dot turns into an underscore in the guard. The subfolder case checks
    // that the folder is left out of the include line and the guard.
    struct Case {
        std::string base;        // below out/
        std::string headerName;  // as written in the include line
        std::string guard;       // first two lines of the header
        std::string folder;      // where the collection files go, below out/
    } cases[] = {
        {"a.b.c", "a.b.c.zip.h", "\n#ifndef __a_b_c__H__\n", ""},
        {"p%s%n.x", "p%s%n.x.zip.h", "\n#ifndef __p%s%n_x__H__\n", ""},
        {std::string("sub") + kDelimiter + "libeay32.dll", "libeay32.dll.zip.h", "\n#ifndef __libeay32_dll__H__\n",
         "sub"},
#ifdef _WIN32
        {"sub2/vantrelDL.exe", "vantrelDL.exe.zip.h", "\n#ifndef __vantrelDL_exe__H__\n", "sub2"},
#endif
    };
    writeFile(dir_ / "in" / "stream.zip", testBytes(7, 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        // The generator doesn't create folders; with the folder missing it would return -2.
        if (!c.folder.empty()) fs::create_directories(dir_ / "out" / c.folder);
        ASSERT_EQ(generateFrom("stream.zip", c.base), 0);
        const fs::path out = dir_ / "out";
        std::string header = withoutPlatformLineEnds(readFile(out / fs::u8path(c.base + ".zip.h")));
        EXPECT_EQ(header.substr(0, c.guard.size()), c.guard);
        std::string source = withoutPlatformLineEnds(readFile(out / fs::u8path(c.base + ".cpp")));
        // The 14 is the fixed text around the name: two line feeds and ten characters up to the
        // opening quote, then the closing quote and a line feed. For "a.b.c.zip.h" with 11
        // characters, 25 are compared.
        EXPECT_EQ(source.substr(0, 14 + c.headerName.size()), "\n\n#include \"" + c.headerName + "\"\n");
        std::string headers = withoutPlatformLineEnds(readFile(out / c.folder / "allHeaders.txt"));
        EXPECT_NE(headers.find("#include \"" + c.headerName + "\""), std::string::npos);
        // The first two cases write to the same folder. Without the removal the second would find
        // the first one's entries in its collections.
        fs::remove(out / c.folder / "allHeaders.txt");
        fs::remove(out / c.folder / "allVars.txt");
    }
}

// Compiles the generated sources with the build machine's compiler, together with a main that
// makes the installation run's calls from allHeaders.txt and compares each rebuilt stream
// with its stream file. (Including the collection inside main declares every array at block
// scope, hence no warnings for the unused ones.)
TEST_F(Generator, GeneratedSourcesCompileAndHoldTheStreams)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs the build machine's compiler; runs in the native build";
#else
    if (std::system("c++ --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no c++ compiler here";
    struct Case {
        std::size_t streamLength;
        const char* base;
        const char* stem;
    } cases[] = {
        {4670, "vantrelDL_gb.xml", "vantrelDL_gb_xml"},
        {1024001, "edge.1024001", "edge_1024001"},
    };
    std::ostringstream checks;
    std::string sources;
    for (const Case& c : cases) {
        const Bytes stream = testBytes(c.streamLength, static_cast<std::uint32_t>(c.streamLength) + 7);
        // The installation run names each stream file programsPath + "<stem>.zip".
        writeFile(dir_ / "in" / (std::string(c.stem) + ".zip"), stream);
        ASSERT_EQ(generateFrom(std::string(c.stem) + ".zip", c.base), 0);
        sources += " '" + (dir_ / "out" / (std::string(c.base) + ".cpp")).string() + "'";
        // Rounds up: a stream of exactly payloadChunkSize bytes gives 1 chunk and one byte more
        // gives 2.
        unsigned numChunks = static_cast<unsigned>((c.streamLength + payloadChunkSize - 1) / payloadChunkSize);
        checks << "    expect(" << c.stem << "BufferSize == " << c.streamLength << "u && " << c.stem
               << "NumOfChunks == " << numChunks << ", \"" << c.stem << " sizes\");\n";
    }

    // The unnamed ofstream is destroyed at the end of this long statement, so main.cpp is flushed
    // and closed before the compiler reads it. The program rebuilds a stream from full chunks plus
    // the last one at its own length. It also counts the calls, because an empty collection would
    // otherwise pass, and returns the number of failures as its exit status.
    std::ofstream(dir_ / "out" / "main.cpp") << R"(#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct Wrapper {};
static int failures = 0;
static int calls = 0;
static void expect(bool ok, const char* what)
{
    if (!ok) { std::fprintf(stderr, "failed: %s\n", what); ++failures; }
}
static bool unzipChunkedFile(Wrapper*, unsigned char** chunks, unsigned numChunks, unsigned chunkSize,
                             unsigned lastChunkSize, const std::string& zipPath)
{
    std::vector<unsigned char> rebuilt;
    for (unsigned n = 0; n + 1 < numChunks; ++n) rebuilt.insert(rebuilt.end(), chunks[n], chunks[n] + chunkSize);
    rebuilt.insert(rebuilt.end(), chunks[numChunks - 1], chunks[numChunks - 1] + lastChunkSize);
    std::ifstream in(zipPath, std::ios::binary);
    std::vector<unsigned char> stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    expect(!stream.empty() && rebuilt == stream, zipPath.c_str());
    ++calls;
    return true;
}
int main(int, char** argv)
{
    Wrapper* tz = nullptr;
    const std::string programsPath = argv[1];
#include "allHeaders.txt"
)" << checks.str()
                                         << "    expect(calls == " << std::size(cases) << ", \"calls\");\n"
                                         << "    return failures;\n}\n";

    const fs::path program = dir_ / "out" / "check";
    // With -Werror a warning in a generated source fails the build. The compiler's messages go to
    // compile.log, which the assertion below prints.
    const std::string compile = "c++ -std=c++17 -O0 -Wall -Werror -Wno-unused-variable -o '" + program.string() + "' '" +
                                (dir_ / "out" / "main.cpp").string() + "'" + sources + " 2>'" +
                                (dir_ / "out" / "compile.log").string() + "'";
    ASSERT_EQ(std::system(compile.c_str()), 0) << readFile(dir_ / "out" / "compile.log");
    // The slash at the end is needed because programsPath is put directly in front of the stream's
    // file name.
    const std::string run = "'" + program.string() + "' '" + (dir_ / "in").string() + "/'";
    EXPECT_EQ(std::system(run.c_str()), 0);
#endif
}

}  // namespace
