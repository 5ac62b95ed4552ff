// The log view's caret and selection without a window: each case is a text with markers,
// '|' for the caret and '^' for the anchor (none: nothing selected), the keys pressed, and
// the text with the markers where they end up.
#include <gtest/gtest.h>

#include "logviewer/logCaret.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Every character 10 pixels wide: up and down keep the column.
class FixedWidths : public TLineMeasure {
public:
    explicit FixedWidths(const TLineBuffer& text) : text_(text) {}
    int xOfColumn(std::size_t, std::size_t column) const override { return static_cast<int>(column) * 10; }
    std::size_t columnAtX(std::size_t line, int x) const override
    {
        const std::size_t column = static_cast<std::size_t>(std::max(0, (x + 5) / 10));
        return std::min(column, text_.lineLength(line));
    }

private:
    const TLineBuffer& text_;
};

struct Marked {
    std::wstring text;
    std::size_t anchor = 0, caret = 0;
};

Marked parse(const std::wstring& marked)
{
    Marked result;
    bool anchorSeen = false;
    for (wchar_t c : marked) {
        if (c == L'|') result.caret = result.text.size();
        else if (c == L'^') result.anchor = result.text.size(), anchorSeen = true;
        else result.text += c;
    }
    if (!anchorSeen) result.anchor = result.caret;
    return result;
}

std::wstring mark(const std::wstring& text, std::size_t anchor, std::size_t caret)
{
    std::wstring out;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == anchor && anchor != caret) out += L'^';
        if (i == caret) out += L'|';
        if (i < text.size()) out += text[i];
    }
    return out;
}

struct Key {
    unsigned key;
    bool shift = false;
    bool control = false;
};
Key plain(unsigned key) { return Key{key, false, false}; }
Key shifted(unsigned key) { return Key{key, true, false}; }
Key withControl(unsigned key) { return Key{key, false, true}; }
Key shiftControl(unsigned key) { return Key{key, true, true}; }

// A text and a caret over it, as the view holds them.
struct Fixture {
    explicit Fixture(const Marked& marked) : measure(text), caret(text, measure)
    {
        text.append(reinterpret_cast<const WideChar*>(marked.text.data()), marked.text.size());
        caret.select(marked.anchor, marked.caret);
    }
    TLineBuffer text;
    FixedWidths measure;
    TLogCaret caret;
};

}  // namespace

TEST(LogCaret, KeysMoveTheCaretAndShiftSelects)
{
    struct Case {
        const char* what;
        std::wstring before;
        std::vector<Key> keys;
        std::wstring after;
    };
    const Case cases[] = {
        {"Right", L"|ab", {plain(VK_RIGHT)}, L"a|b"},
        {"Right at the text's end stays", L"ab|", {plain(VK_RIGHT)}, L"ab|"},
        {"Left at the start stays", L"|ab", {plain(VK_LEFT)}, L"|ab"},
        {"Shift+Right selects a character", L"|ab", {shifted(VK_RIGHT)}, L"^a|b"},
        {"Right ends a selection at its right side", L"|ab^cd", {plain(VK_RIGHT)}, L"ab|cd"},
        {"Left ends a selection at its left side", L"ab^cd|", {plain(VK_LEFT)}, L"ab|cd"},
        {"a surrogate pair is one character, left", L"a\xD83D\xDE00|", {plain(VK_LEFT)}, L"a|\xD83D\xDE00"},
        {"a surrogate pair is one character, right", L"a|\xD83D\xDE00" L"b", {plain(VK_RIGHT)}, L"a\xD83D\xDE00|b"},
        {"CR LF is one step right", L"ab|\r\ncd", {plain(VK_RIGHT)}, L"ab\r\n|cd"},
        {"CR LF is one step left", L"ab\r\n|cd", {plain(VK_LEFT)}, L"ab|\r\ncd"},
        {"Ctrl+Right passes the word and its blanks", L"|ab  cd", {withControl(VK_RIGHT)}, L"ab  |cd"},
        {"Ctrl+Right from a blank goes to the next word", L"ab| cd", {withControl(VK_RIGHT)}, L"ab |cd"},
        {"Ctrl+Right stops at the line's end", L"ab |cd\r\nef", {withControl(VK_RIGHT)}, L"ab cd|\r\nef"},
        {"Ctrl+Right at the line's end goes to the next line", L"ab|\r\ncd", {withControl(VK_RIGHT)}, L"ab\r\n|cd"},
        {"Ctrl+Right twice", L"|one two three", {withControl(VK_RIGHT), withControl(VK_RIGHT)}, L"one two |three"},
        {"Ctrl+Left goes to the word's start", L"ab  cd|", {withControl(VK_LEFT)}, L"ab  |cd"},
        {"Ctrl+Left passes blanks first", L"ab  |cd", {withControl(VK_LEFT)}, L"|ab  cd"},
        {"Ctrl+Left at the line's start goes to the line before", L"ab\r\n|cd", {withControl(VK_LEFT)}, L"ab|\r\ncd"},
        {"Shift+Ctrl+Right selects a word", L"|ab cd", {shiftControl(VK_RIGHT)}, L"^ab |cd"},
        {"Home goes to the line's start", L"ab\r\ncd|", {plain(VK_HOME)}, L"ab\r\n|cd"},
        {"Shift+Home selects to the line's start", L"ab\r\ncd|", {shifted(VK_HOME)}, L"ab\r\n|cd^"},
        {"End goes to the line's end", L"ab\r\n|cd\r\nef", {plain(VK_END)}, L"ab\r\ncd|\r\nef"},
        {"Shift+End selects to the line's end", L"ab\r\n|cd", {shifted(VK_END)}, L"ab\r\n^cd|"},
        {"Ctrl+Home goes to the text's start", L"ab\r\ncd|", {withControl(VK_HOME)}, L"|ab\r\ncd"},
        {"Shift+Ctrl+End selects to the text's end", L"|ab\r\ncd", {shiftControl(VK_END)}, L"^ab\r\ncd|"},
        {"Home without Shift ends a selection", L"ab\r\n^c|d", {plain(VK_HOME)}, L"ab\r\n|cd"},
        {"Down keeps the column", L"a|bc\r\ndef", {plain(VK_DOWN)}, L"abc\r\nd|ef"},
        {"Down to a shorter line goes to its end", L"abc|\r\nd", {plain(VK_DOWN)}, L"abc\r\nd|"},
        {"Down and Down again keep the first column", L"abcd|\r\nx\r\nabcd", {plain(VK_DOWN), plain(VK_DOWN)},
         L"abcd\r\nx\r\nabcd|"},
        {"Down on the last line stays", L"ab\r\nc|d", {plain(VK_DOWN)}, L"ab\r\nc|d"},
        {"Up keeps the column", L"abc\r\nde|f", {plain(VK_UP)}, L"ab|c\r\ndef"},
        {"Shift+Down selects to the next line", L"a|bc\r\ndef", {shifted(VK_DOWN)}, L"a^bc\r\nd|ef"},
        {"Page Down moves a page of lines", L"|a\r\nb\r\nc\r\nd", {plain(VK_NEXT)}, L"a\r\nb\r\n|c\r\nd"},
        {"Shift+Page Up selects a page back", L"a\r\nb\r\nc|\r\nd", {shifted(VK_PRIOR)}, L"a|\r\nb\r\nc^\r\nd"},
        {"a lone LF ends a line too", L"ab\n|cd", {shifted(VK_HOME), plain(VK_LEFT)}, L"ab|\ncd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(parse(c.before));
        for (const Key& k : c.keys) EXPECT_TRUE(f.caret.key(k.key, k.shift, k.control, 2));
        const std::wstring text = parse(c.before).text;
        EXPECT_EQ(mark(text, f.caret.anchor(), f.caret.caret()), c.after);
    }
}

TEST(LogCaret, OtherKeysMoveNothing)
{
    Fixture f(parse(L"a^b|c"));
    for (unsigned key : {unsigned('A'), unsigned(VK_RETURN), unsigned(VK_TAB), unsigned(VK_DELETE)})
        EXPECT_FALSE(f.caret.key(key, false, false, 2)) << key;
    EXPECT_EQ(f.caret.anchor(), 1u);
    EXPECT_EQ(f.caret.caret(), 2u);
}

// The edit control's line queries: -1 stands for the caret's line, a line past the last
// gives -1, a position past the text counts as its end.
TEST(LogCaret, LineQueriesTakeMinusOneAsTheCaretsLine)
{
    struct Case {
        const char* what;
        std::wstring text;
        long long argument;
        long long lineIndex;     // EM_LINEINDEX
        std::size_t lineOfChar;  // EM_LINEFROMCHAR
        std::size_t length;      // EM_LINELENGTH
    };
    const Case cases[] = {
        {"caret on the second line", L"one\r\ntw|o\r\nthree", -1, 5, 1, 3},
        {"caret on the last line", L"one\r\ntwo\r\nth|ree", -1, 10, 2, 5},
        {"caret at the start", L"|one\r\ntwo", -1, 0, 0, 3},
        {"the first line asked", L"one\r\ntw|o", 0, 0, 0, 3},
        {"a line past the last", L"one\r\ntw|o", 2, -1, 0, 3},
        {"a position in the second line", L"|one\r\ntwo", 6, -1, 1, 3},
        {"a position past the text", L"|one\r\ntwo", 99, -1, 1, 3},
        {"after the last break, an empty line", L"one\r\n|", -1, 5, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(parse(c.text));
        EXPECT_EQ(f.caret.lineIndex(c.argument), c.lineIndex);
        EXPECT_EQ(f.caret.lineFromChar(c.argument), c.lineOfChar);
        EXPECT_EQ(f.caret.lineLength(c.argument), c.length);
    }
}

// A double click's word: what lies between blanks on the clicked line.
TEST(LogCaret, TheWordAtAPosition)
{
    struct Case {
        std::wstring text;
        std::size_t at;
        std::wstring word;
    };
    const Case cases[] = {
        {L"one two three", 5, L"two"}, {L"one two three", 4, L"two"}, {L"one two three", 3, L"one"},
        {L"one\r\ntwo", 3, L"one"},     {L"one  two", 4, L""},        {L"tab\there", 6, L"here"},
    };
    for (const Case& c : cases) {
        Fixture f(parse(L"|" + c.text));
        const auto word = f.caret.wordAt(c.at);
        EXPECT_EQ(c.text.substr(word.first, word.second - word.first), c.word) << c.at;
    }
}

// A selection set from outside is clamped to the text; moving without Shift drops it.
TEST(LogCaret, SelectionsAreClampedToTheText)
{
    Fixture f(parse(L"|abc"));
    f.caret.select(1, 99);
    EXPECT_EQ(f.caret.selStart(), 1u);
    EXPECT_EQ(f.caret.selEnd(), 3u);
    EXPECT_TRUE(f.caret.hasSelection());
    f.caret.moveTo(2, false);
    EXPECT_FALSE(f.caret.hasSelection());
    EXPECT_EQ(f.caret.caret(), 2u);
}
