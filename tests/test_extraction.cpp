// Turning the embedded payload back into files: every file the setup carries comes back
// byte for byte, and every failure is reported, counted and leaves what it says it leaves.
#include <gtest/gtest.h>

#include "language/stringRes.h"
#include "payload/TZLibWrapper.h"
#include "payload/payloadTable.h"
#include "tests/support/TestFiles.h"
#include "wizard/mainDlg.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using testfiles::payloadInput;
using testfiles::readAll;
using testfiles::unixFolderFromEnv;

// The fixture gives each test a scratch folder, a TmainDlg without an owner and one TZLibWrapper,
// and the tests hand compressed payload chunks to the dialog's unzip methods. They judge a call by
// what it leaves behind: its result, the files on disk, errorCount and the text in Memo2. The
// streams are either the embedded ones or, through extractStream, bytes a test damaged or
// compressed itself. The expected memo texts depend on the string table, so SetUp loads it before
// anything is compared.
class Extraction : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is global and GermanTexts switches it, so it is loaded afresh for each test;
        // the literal English texts below rely on this.
        createStringResFor(0x0409);
        folder = testfiles::scratchFolder(L"extraction test");
        ASSERT_TRUE(DirectoryExists(folder));
        dlg = std::make_unique<TmainDlg>(nullptr);
    }
    void TearDown() override
    {
        // gtest runs TearDown even when the assertion in SetUp fails; dlg is then still null and
        // reset() does nothing.
        dlg.reset();
        testfiles::removeTree(folder);
    }
    std::vector<UnicodeString> memoLines() { return testfiles::linesOf(*dlg->Memo2->Lines()); }
    // A stream of our own, cut into chunks of `chunk` bytes.
    bool extractStream(std::string stream, const UnicodeString& zipPath, unsigned chunk = payloadChunkSize)
    {
        // The chunk pointers below point into this member, so the bytes must stay in place until
        // the unzip call returns. The next call replaces them.
        ownStream = std::move(stream);
        std::vector<unsigned char*> chunks;
        // With 150000 bytes and a chunk of 65536 the starts are 0, 65536 and 131072, so three
        // chunks. An empty stream yields no chunk at all, and the dialog is called with a count of
        // 0.
        for (size_t at = 0; at < ownStream.size(); at += chunk)
            chunks.push_back(reinterpret_cast<unsigned char*>(&ownStream[at]));
        // The remainder is the size of the last chunk: 150000 % 65536 = 18928. For an exact
        // multiple such as 131072 it is 0, although the last chunk is full, hence the correction
        // below.
        unsigned last = static_cast<unsigned>(ownStream.size() % chunk);
        if (last == 0) last = chunk;
        return dlg->unzipChunkedFile(&tz, chunks.data(), static_cast<unsigned>(chunks.size()), chunk, last, zipPath);
    }
    // The embedded stream of a payload file, joined from its chunks.
    static std::string embeddedStream(const PayloadFile& f)
    {
        std::string s;
        // Every chunk but the last holds chunkSize bytes; the last one is appended with its own
        // size. The file needs at least one chunk, because numChunks - 1 is used as an index.
        for (unsigned i = 0; i + 1 < f.numChunks; ++i) s.append(reinterpret_cast<char*>(f.chunks[i]), f.chunkSize);
        s.append(reinterpret_cast<char*>(f.chunks[f.numChunks - 1]), f.lastChunkSize);
        return s;
    }
    const PayloadFile& smallest() const
    {
        const PayloadFile* best = &payloadFiles[0];
        // lastChunkSize is the size of the whole stream only when there is a single chunk, so only
        // such files may replace the starting entry.
        for (int i = 0; i < payloadFileCount; ++i)
            if (payloadFiles[i].lastChunkSize < best->lastChunkSize && payloadFiles[i].numChunks == 1) best = &payloadFiles[i];
        return *best;
    }
    // The failure's memo text; its end says the cause where the run can tell it (a full
    // disk, a file in use), else it is the advice on rights (id 20).
    UnicodeString failureText(const UnicodeString& zipPath, int tail = 20) const
    {
        // The texts are read at the moment of the call, so the result is in the language loaded
        // last.
        return stringResList[23] + zipPath + stringResList[tail];
    }

    UnicodeString folder;
    std::unique_ptr<TmainDlg> dlg;
    // Shared by all extractions of one test, so a call that follows a failed one also shows that
    // the wrapper can still be used.
    TZLibWrapper tz;
    std::string ownStream;
};

}  // namespace

TEST_F(Extraction, EveryPayloadFileComesBackByteForByte)
{
    // An assertion rather than an expectation: the last loop of this test reads eight entries of
    // both tables and must not run with another count.
    ASSERT_EQ(payloadFileCount, 8);
    std::vector<UnicodeString> expectedMemo;
    for (int i = 0; i < payloadFileCount; ++i) {
        const PayloadFile& f = payloadFiles[i];
        SCOPED_TRACE(UnicodeString(f.fileName).toUtf8());
        UnicodeString target = folder + f.fileName;
        // The method is given the path of the ".zip" file; the installed file gets the same path
        // without that ending, and the ".zip" file is gone after a success.
        ASSERT_TRUE(dlg->unzipChunkedFile(&tz, f.chunks, f.numChunks, f.chunkSize, f.lastChunkSize, target + _D(".zip")));
        EXPECT_EQ(readAll(target), readAll(payloadInput(f.fileName)));
        EXPECT_FALSE(FileExists(target + _D(".zip")));
        expectedMemo.push_back(_D("creating file : ") + target);
        expectedMemo.push_back(_D("---> ok"));
    }
    // The memo is not cleared between the files, so eight files leave sixteen lines, in payload
    // order.
    EXPECT_EQ(memoLines(), expectedMemo);
    EXPECT_EQ(dlg->errorCount, 0);
    // The names and order of the payload.
    const wchar_t* order[] = {L"vantrelDLUninst.exe", L"vantrelDL.exe", L"vantrelDL_gb.xml", L"vantrelDL_de.xml",
                              L"vantrelDL_fr.xml", L"vantrelDL_es.xml", L"libeay32.dll", L"libssl32.dll"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(UnicodeString(payloadFiles[i].fileName), UnicodeString(order[i]));
}

TEST_F(Extraction, ReplacesAnExistingFileAndSingleArrayWorksAlike)
{
    const PayloadFile& f = smallest();
    UnicodeString target = folder + f.fileName;
    TStringList old;
    // Content already at the target: if any of it survived the extraction, the byte comparison
    // would fail.
    old.Add(_D("an older version that is much longer than nothing"));
    old.SaveToFile(target);
    std::string stream = embeddedStream(f);
    // unzipFile takes the stream as one block, so the chunks are joined first.
    ASSERT_TRUE(dlg->unzipFile(&tz, reinterpret_cast<unsigned char*>(&stream[0]), static_cast<unsigned>(stream.size()),
                               target + _D(".zip")));
    EXPECT_EQ(readAll(target), readAll(payloadInput(f.fileName)));
}

TEST_F(Extraction, DamagedStreamsFailWithTheSameReport)
{
    const PayloadFile& f = smallest();
    const std::string good = embeddedStream(f);
    std::string flipped = good;
    // XOR with a value other than zero changes the byte whatever it was, so the stream is certain
    // to differ from the good one.
    flipped[flipped.size() / 2] ^= 0x55;
    std::string trailing = good + "extra bytes after the stream";
    struct Case {
        const char* name;
        std::string stream;
        bool ok;
        bool zipStays;
    } cases[] = {
        {"damaged in the middle", flipped, false, true},
        {"cut short", good.substr(0, good.size() - 10), false, true},
        {"empty stream", std::string(), false, true},
        {"bytes after a complete stream", trailing, true, false},
    };
    // errorCount is not reset between the cases: it must read 1, 2 and 3 after the failures and
    // stay at 3 after the last case, which succeeds.
    int expectedErrors = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->Memo2->Lines()->Clear();
        UnicodeString zip = folder + _D("case.xml.zip");
        bool ok = extractStream(c.stream, zip);
        EXPECT_EQ(ok, c.ok);
        if (!c.ok) ++expectedErrors;
        EXPECT_EQ(dlg->errorCount, expectedErrors);
        EXPECT_EQ(FileExists(zip), c.zipStays);
        auto lines = memoLines();
        // Guards the two index accesses below.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], _D("creating file : ") + folder + _D("case.xml"));
        if (c.ok) {
            EXPECT_EQ(lines[1], UnicodeString(_D("---> ok")));
            EXPECT_EQ(readAll(folder + _D("case.xml")), readAll(payloadInput(f.fileName)));
        } else {
            // The whole text is compared, because a failure text may itself contain line breaks
            // and then fills several memo lines.
            EXPECT_EQ(dlg->Memo2->Text(), lines[0] + _D("\r\n") + failureText(zip));
        }
        // Both files go, whether they exist or not; a leftover would falsify the file checks of
        // the next case.
        DeleteFile(zip);
        DeleteFile(folder + _D("case.xml"));
    }
}

TEST_F(Extraction, AZipPathThatCannotBeCreatedFails)
{
    const PayloadFile& f = smallest();
    // A folder stands where the ".zip" file should go.
    UnicodeString zip = folder + f.fileName + _D(".zip");
    ASSERT_TRUE(CreateDir(zip));
    EXPECT_FALSE(dlg->unzipChunkedFile(&tz, f.chunks, f.numChunks, f.chunkSize, f.lastChunkSize, zip));
    EXPECT_EQ(dlg->errorCount, 1);
    // When the stream file cannot be made, the installed file must not appear either.
    EXPECT_FALSE(FileExists(folder + f.fileName));
    EXPECT_EQ(dlg->Memo2->Text(), _D("creating file : ") + folder + f.fileName + _D("\r\n") + failureText(zip));
}

TEST_F(Extraction, FolderNamesOutsideTheAnsiCodePageStillInstall)
{
    const PayloadFile& f = smallest();
    // Written as UTF-8 escapes, so the name does not depend on the encoding of this source. It
    // ends in a backslash so that a file name can be appended directly.
    UnicodeString unicodeFolder = folder + UnicodeString::fromUtf8("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x97\xA5\xE6\x9C\xAC\\");
    ASSERT_TRUE(ForceDirectories(unicodeFolder));
    UnicodeString target = unicodeFolder + f.fileName;
    ASSERT_TRUE(dlg->unzipChunkedFile(&tz, f.chunks, f.numChunks, f.chunkSize, f.lastChunkSize, target + _D(".zip")));
    EXPECT_EQ(readAll(target), readAll(payloadInput(f.fileName)));
    EXPECT_FALSE(FileExists(target + _D(".zip")));
}

TEST_F(Extraction, QuotesAroundTheZipNameAreDropped)
{
    const PayloadFile& f = smallest();
    UnicodeString zip = folder + f.fileName + _D(".zip");
    // A quoted name reaches the same files as the unquoted one, and is reported unquoted.
    EXPECT_TRUE(dlg->unzipChunkedFile(&tz, f.chunks, f.numChunks, f.chunkSize, f.lastChunkSize, _D("\"") + zip + _D("\"")));
    EXPECT_EQ(readAll(folder + f.fileName), readAll(payloadInput(f.fileName)));
    EXPECT_FALSE(FileExists(zip));
    EXPECT_EQ(memoLines().front(), _D("creating file : ") + folder + f.fileName);
}

TEST_F(Extraction, GermanTexts)
{
    createStringResFor(0x0407);
    const PayloadFile& f = smallest();
    // The folder "missing" is never created, so the ".zip" file cannot be opened there.
    UnicodeString zip = folder + _D("missing\\") + f.fileName + _D(".zip");
    EXPECT_FALSE(dlg->unzipChunkedFile(&tz, f.chunks, f.numChunks, f.chunkSize, f.lastChunkSize, zip));
    // Lines()->Text() ends every line with a line break, the last one too, unlike Memo2->Text() in
    // the other tests.
    EXPECT_EQ(dlg->Memo2->Lines()->Text(),
              UnicodeString(_D("Datei wird erzeugt : ")) + folder + _D("missing\\") + f.fileName + _D("\r\n") +
                  _D("Datei konnte nicht erzeugt werden :\r\n") + zip +
                  _D("\r\nbitte starten Sie das Programm erneut mit Administrator - Rechten !\r\n"));
    EXPECT_EQ(dlg->Memo2->Lines()->Count(), 4);  // the German texts break the failure into three lines
}

TEST_F(Extraction, AFolderNobodyMayWriteInto)
{
    UnicodeString fixtures = unixFolderFromEnv("TEST_FIXTURE_DIR");
    // The marker file tells that the read-only folder was really prepared; without it the test is
    // skipped rather than failed.
    if (!FileExists(fixtures + _D("ready-readonly"))) GTEST_SKIP() << "this machine cannot make a read-only folder";
    const PayloadFile& f = smallest();
    UnicodeString zip = fixtures + _D("readonly\\") + f.fileName + _D(".zip");
    EXPECT_FALSE(dlg->unzipChunkedFile(&tz, f.chunks, f.numChunks, f.chunkSize, f.lastChunkSize, zip));
    EXPECT_EQ(dlg->errorCount, 1);
    EXPECT_FALSE(FileExists(zip));
    EXPECT_FALSE(FileExists(fixtures + _D("readonly\\") + f.fileName));
    // The memo splits the failure text at its line breaks, so only the part after the last one can
    // equal the last line. Without a break LastDelimiter gives 0 and the whole text is taken; 1000
    // is merely more than the rest can hold.
    EXPECT_EQ(memoLines().back(), failureText(zip).SubString(failureText(zip).LastDelimiter(_D("\n")) + 1, 1000));
}

TEST_F(Extraction, AFullDiskFailsAndKeepsTheZipFile)
{
    UnicodeString fixtures = unixFolderFromEnv("TEST_FIXTURE_DIR");
    if (!FileExists(fixtures + _D("ready-full"))) GTEST_SKIP() << "this machine cannot make a small disk";
    // The disk holds 256 KB. A stream of under 200 KB that inflates to 4 MB fits, its file
    // does not; a stream of 400 KB (bytes that do not compress) does not fit itself.
    std::string fileTooBig(4 * 1024 * 1024, 'x');
    // A changing letter at every 37th byte keeps the content from being one single run, while it
    // still compresses far below 200 KB.
    for (size_t i = 0; i < fileTooBig.size(); i += 37) fileTooBig[i] = static_cast<char>('a' + (i / 37) % 26);
    std::string streamTooBig(400 * 1024, '\0');
    unsigned seed = 12345;
    // A fixed seed gives the same bytes in every run. The top eight bits are taken because the low
    // bits of such a generator repeat after short periods.
    for (char& c : streamTooBig) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    struct Case {
        const char* name;
        // A reference, so the 4 MB string is not copied; both strings outlive the table.
        const std::string& content;
        bool streamFits;
    } cases[] = {
        {"the installed file does not fit", fileTooBig, true},
        {"the stream file does not fit", streamTooBig, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->Memo2->Lines()->Clear();
        // Reset here, so each case expects exactly one error.
        dlg->errorCount = 0;
        UnicodeString source = folder + _D("big.bin");
        ASSERT_TRUE(fileio::writeAll(source, c.content));
        ASSERT_EQ(tz.compressFile(source, folder + _D("big.bin.zip")), 0);
        std::string stream = readAll(folder + _D("big.bin.zip"));
        // Checks the premise of the case: if compression gave another size, the wrong file would
        // run out of space.
        ASSERT_EQ(stream.size() < 200u * 1024, c.streamFits);

        UnicodeString zip = _D("Q:\\big.bin.zip");
        EXPECT_FALSE(extractStream(stream, zip, 65536));
        EXPECT_EQ(dlg->errorCount, 1);
        EXPECT_EQ(memoLines().front(), UnicodeString(_D("creating file : Q:\\big.bin")));
        EXPECT_EQ(dlg->Memo2->Text(), memoLines().front() + _D("\r\n") + failureText(zip, idDiskFullTail));
        EXPECT_EQ(dlg->installFailureId, idInstallFailedDiskFull);
        EXPECT_TRUE(FileExists(zip)) << "the stream file stays for inspection";
        if (c.streamFits) {
            EXPECT_EQ(readAll(zip), stream) << "the stream file is whole";
        }
        // The next case needs the empty disk again; leftovers would take up space and could change
        // which file no longer fits.
        DeleteFile(_D("Q:\\big.bin"));
        DeleteFile(zip);
    }
}
