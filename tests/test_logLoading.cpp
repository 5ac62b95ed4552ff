// Loading a log without a window: what a log's bytes become (its encoding, a character cut
// between two pieces, a file cut short), small logs at once and big ones in pieces, the
// blocks that wait for the end of a log, and a target that runs out of memory.
#include <gtest/gtest.h>

#include "logviewer/logLoading.h"
#include "logviewer/logText.h"
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <string>

namespace {

// The loaded text in a string; `room` characters at most (then append fails, as the view
// does without memory).
class StringTarget : public TLogTextTarget {
public:
    explicit StringTarget(std::size_t room = static_cast<std::size_t>(-1)) : room_(room) {}
    void clear() override { text.clear(); }
    void reserve(std::size_t units) override { reserved = units; }
    bool append(const WideChar* more, std::size_t length) override
    {
        if (text.size() + length > room_) return false;
        text.append(more, length);
        return true;
    }
    bool lastLineOpen() const override { return !text.empty() && text.back() != L'\n' && text.back() != L'\r'; }
    std::size_t length() const override { return text.size(); }
    std::wstring text;
    std::size_t reserved = 0;

private:
    std::size_t room_;
};

std::string utf16(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

std::wstring ansiText(const std::string& bytes)
{
    std::wstring text(bytes.size(), L'\0');
    const int made = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0],
                                         static_cast<int>(text.size()));
    text.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
    return text;
}

// Takes the pieces until the loading ends, at most 60 s.
TLogLoading::Progress feedToTheEnd(TLogLoading& loading)
{
    const DWORD start = GetTickCount();
    TLogLoading::Progress progress;
    while (!progress.ended && GetTickCount() - start < 60000) {
        progress = loading.feed(30);
        if (!progress.ended) Sleep(1);  // the worker's turn; the loop ends on the condition
    }
    return progress;
}

class LogLoading : public ::testing::Test {
protected:
    void SetUp() override { folder = testfiles::scratchFolder(L"logLoading"); }
    void TearDown() override { testfiles::removeTree(folder); }
    UnicodeString write(const char* name, const std::string& bytes)
    {
        const UnicodeString file = folder + UnicodeString(name);
        EXPECT_TRUE(fileio::writeAll(file, bytes));
        return file;
    }
    UnicodeString folder;
};

}  // namespace

// What a small log's bytes become: the encoding by its mark, lines ended by CR LF.
TEST_F(LogLoading, TheEncodingIsTheMarksAndWithoutOneTheAnsiCodePage)
{
    const std::wstring fffd(1, L'\xFFFD');
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring shown;
    };
    const Case cases[] = {
        // 0xE9 is a letter of the ANSI code page and no UTF-8: read as UTF-8 it would be U+FFFD.
        {"no mark: the ANSI code page", "caf\xE9\r\nna\xEFve\r\n", ansiText("caf\xE9\r\nna\xEFve\r\n")},
        {"UTF-8 mark", "\xEF\xBB\xBF" "caf\xC3\xA9\r\n", L"caf\xE9\r\n"},
        {"UTF-8 mark only: no line at all", "\xEF\xBB\xBF", L""},
        {"UTF-16 mark only: no line at all", "\xFF\xFE", L""},
        {"UTF-16 mark", "\xFF\xFE" + utf16(L"one\r\ntwo\r\n"), L"one\r\ntwo\r\n"},
        {"UTF-16 cut at an odd size: only the half character is lost", "\xFF\xFE" + utf16(L"one\r\ntwo") + "x",
         L"one\r\ntwo" + fffd + L"\r\n"},
        {"empty", "", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringTarget target;
        TLogLoading loading(target);
        EXPECT_EQ(loading.start(write("small.log", c.bytes), true), TLogLoading::Start::Loaded);
        EXPECT_EQ(target.text, c.shown);
        EXPECT_FALSE(loading.loading());
    }
    const std::wstring ansi = ansiText("caf\xE9");
    EXPECT_EQ(std::count(ansi.begin(), ansi.end(), L'\xFFFD'), 0) << "the code page has the letter";
}

// The decoder given a UTF-16 text in pieces of every odd size: a piece that ends in the
// middle of a character keeps its byte for the next one, so no later line is garbled.
TEST_F(LogLoading, AUtf16LogInPiecesOfOddSizesKeepsEveryLine)
{
    const std::wstring text = L"first line\r\nzweite Zeile \xE4\xF6\r\n\xD83D\xDE00 third\r\nlast";
    const std::string bytes = "\xFF\xFE" + utf16(text);
    for (std::size_t piece : {1u, 3u, 5u, 7u, 11u}) {
        SCOPED_TRACE(piece);
        TLogTextDecoder decoder;
        WideStdString out;
        std::string pending;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            pending += bytes.substr(at, piece);
            const std::size_t used = decoder.decode(pending.data(), pending.size(), out);
            pending.erase(0, used);
        }
        decoder.finish(pending.data(), pending.size(), out);
        EXPECT_EQ(std::wstring(out.begin(), out.end()), text + L"\r\n");
    }
}

// A 4-byte UTF-8 character cut by the end of a piece of a big log is shown whole: the
// pieces of a log over the at-once size end wherever the file's reads end, at every offset
// within a character here.
TEST_F(LogLoading, AFourByteCharacterCutBetweenPiecesIsShownWhole)
{
    const std::string face = "\xF0\x9F\x98\x80";  // U+1F600
    for (std::size_t padding : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(padding);
        std::string bytes = "\xEF\xBB\xBF" + std::string(padding, 'a');
        std::wstring expected(padding, L'a');
        while (bytes.size() < 2 * TLogLoading::loadAtOnceBytes) {
            for (int i = 0; i < 63; ++i) bytes += face, expected += L"\xD83D\xDE00";
            bytes += "\r\n", expected += L"\r\n";
        }
        StringTarget target;
        TLogLoading loading(target);
        ASSERT_EQ(loading.start(write("faces.log", bytes), true), TLogLoading::Start::InPieces);
        const TLogLoading::Progress progress = feedToTheEnd(loading);
        ASSERT_TRUE(progress.ended);
        EXPECT_TRUE(progress.complete);
        EXPECT_EQ(std::count(target.text.begin(), target.text.end(), L'\xFFFD'), 0);
        EXPECT_TRUE(target.text == expected) << "the text differs from the file's";
    }
}

// A big log comes in pieces and ends whole; blocks added meanwhile wait for its end and are
// then added after it, on a line of their own; finish() takes the rest at once.
TEST_F(LogLoading, ABigLogComesInPiecesAndBlocksWaitForItsEnd)
{
    std::string bytes;
    for (int i = 0; bytes.size() <= TLogLoading::loadAtOnceBytes * 3; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    bytes += "last without a break";
    const UnicodeString file = write("big.log", bytes);
    StringTarget whole;
    TLogLoading atOnce(whole);
    ASSERT_EQ(atOnce.start(file, false), TLogLoading::Start::Loaded) << "without pieces any size is loaded at once";

    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "finish" : "feed");
        StringTarget target;
        target.text = L"what was shown before";
        TLogLoading loading(target);
        ASSERT_EQ(loading.start(file, true), TLogLoading::Start::InPieces);
        EXPECT_TRUE(loading.loading());
        EXPECT_TRUE(target.text.empty()) << "the old text goes at once";
        EXPECT_GE(target.reserved, bytes.size()) << "room for the whole text once";
        EXPECT_EQ(loading.fileName(), file);
        EXPECT_EQ(loading.appendBlock(_D("block one")), TLogLoading::npos) << "waits for the end";
        EXPECT_EQ(loading.appendBlock(_D("block two")), TLogLoading::npos);
        const TLogLoading::Progress progress = finish ? loading.finish() : feedToTheEnd(loading);
        ASSERT_TRUE(progress.ended);
        EXPECT_TRUE(progress.complete);
        EXPECT_FALSE(loading.loading());
        EXPECT_TRUE(target.text == whole.text + L"block one\r\nblock two") << "the log whole, then the blocks";
        EXPECT_EQ(progress.blockAt, whole.text.size() + std::wstring(L"block one\r\n").size())
            << "where the last block starts";
        EXPECT_EQ(target.text.substr(progress.blockAt), L"block two");
    }
}

// stop() ends a loading and drops what waits; a file that cannot be opened leaves the text
// and a loading under way as they were; a target without memory ends the loading
// incomplete with what it took.
TEST_F(LogLoading, StopsNotOpenedFilesAndATargetWithoutMemory)
{
    std::string bytes;
    while (bytes.size() <= TLogLoading::loadAtOnceBytes * 2) bytes += "0123456789abcdef0123456789abcdef\r\n";
    const UnicodeString file = write("big.log", bytes);

    StringTarget target;
    TLogLoading loading(target);
    ASSERT_EQ(loading.start(file, true), TLogLoading::Start::InPieces);
    loading.appendBlock(_D("waiting"));
    EXPECT_EQ(loading.start(folder + _D("missing.log"), true), TLogLoading::Start::NotOpened);
    EXPECT_TRUE(loading.loading()) << "the loading under way goes on";
    loading.stop();
    EXPECT_FALSE(loading.loading());
    const std::size_t at = loading.appendBlock(_D("after stop"));
    EXPECT_EQ(at, target.text.size() - 10) << "added at once";
    EXPECT_EQ(target.text.find(L"waiting"), std::wstring::npos) << "the waiting block was dropped";

    StringTarget small(100000);
    TLogLoading full(small);
    ASSERT_EQ(full.start(file, true), TLogLoading::Start::InPieces);
    const TLogLoading::Progress progress = feedToTheEnd(full);
    ASSERT_TRUE(progress.ended);
    EXPECT_FALSE(progress.complete);
    EXPECT_LE(small.text.size(), 100000u);
    EXPECT_EQ(small.text, ansiText(bytes.substr(0, small.text.size()))) << "what it took is the log's start";

    StringTarget tooSmall(10);
    TLogLoading atOnce(tooSmall);
    EXPECT_EQ(atOnce.start(write("small.log", "more than ten characters\r\n"), true), TLogLoading::Start::Failed);
}
