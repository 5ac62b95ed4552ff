// The English and German user-interface texts and the choice between them.
#include <gtest/gtest.h>

#include "language/licenceText.h"
#include "language/stringRes.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using StringTable = std::map<int, UnicodeString>;

// Windows locale ids: the low ten bits hold the language (0x07 German, 0x09 English), the bits
// above them the country variant. Several tests have a local table that is also called german, so
// there the constant has to be written ::german; the bare name would mean the table itself.
constexpr unsigned long german = 0x0407;
constexpr unsigned long englishUs = 0x0409;
// The 43 texts of the wizard and the message boxes, the 19 of the installation's checks
// and undo (ids 40..58), the 7 of unattended installations and runs (ids 60..66), the
// damaged journal (id 67), the 7 of log refusals and downgrades (ids 72..78) and the 2
// names for accessibility clients (ids 80..81).
constexpr std::size_t builtInTexts = 43 + 19 + 7 + 1 + 7 + 2;

// Fills the global stringResList for the locale and returns a copy of it. A test can therefore
// hold the tables of both languages at once, although the next createStringResFor overwrites the
// global one. Each call leaves the global table in the language asked for last.
StringTable tableFor(unsigned long localeId)
{
    createStringResFor(localeId);
    return stringResList;
}

// The ids written out by range, independently of the code under test. The ranges do not overlap,
// so their sizes add up to builtInTexts: 33 + 19 + 5 + 5 + 7 + 1 + 2 + 7 = 79. A new text needs
// its id here and the count raised there, or the tests that use the two disagree.
std::set<int> expectedIds()
{
    std::set<int> ids;
    for (int id = 0; id <= 32; ++id) ids.insert(id);
    for (int id = 40; id <= 58; ++id) ids.insert(id);
    for (int id = 1001; id <= 1005; ++id) ids.insert(id);
    for (int id = 1010; id <= 1014; ++id) ids.insert(id);
    for (int id = 60; id <= 66; ++id) ids.insert(id);
    ids.insert(67);
    for (int id = 80; id <= 81; ++id) ids.insert(id);
    for (int id = 72; id <= 78; ++id) ids.insert(id);
    return ids;
}

std::set<int> keysOf(const StringTable& table)
{
    std::set<int> keys;
    for (const auto& entry : table) keys.insert(entry.first);
    return keys;
}

// Counts the places where what begins in text. The search resumes one unit after the last hit, not
// behind it, so overlapping hits count too: "aa" is found twice in "aaa". The caller that expects
// exactly 1 thus also notices a repeat that overlaps the first.
int countOf(const UnicodeString& text, const UnicodeString& what)
{
    int count = 0;
    for (auto at = text.str().find(what.str()); at != WideStdString::npos;
         at = text.str().find(what.str(), at + 1))
        ++count;
    return count;
}

// The code units of text that pass the filter, in order.
template <typename Filter>
std::vector<unsigned> unitsWhere(const UnicodeString& text, Filter filter)
{
    // Works on single code units, not characters: a character outside the 16-bit range would show
    // up as two entries where WideChar has 16 bits. Order and repeats are kept, so comparing the
    // result checks how many matches there are and in which sequence.
    std::vector<unsigned> units;
    for (WideChar c : text.str())
        if (filter(static_cast<unsigned>(c))) units.push_back(static_cast<unsigned>(c));
    return units;
}

// Splits at CR LF only; a lone CR or LF stays inside its line. The line ends are not part of the
// result, and a text that ends in CR LF gets no extra empty line after it: "\r\nA\r\n" gives ""
// and "A".
std::vector<WideStdString> linesOf(const UnicodeString& text)
{
    std::vector<WideStdString> lines;
    const WideStdString& s = text.str();
    const WideStdString crlf = _D("\r\n");
    std::size_t start = 0;
    for (auto at = s.find(crlf); at != WideStdString::npos; at = s.find(crlf, start)) {
        lines.push_back(s.substr(start, at - start));
        start = at + crlf.size();
    }
    // Only text after the last CR LF is left here. If the text ends with a line break, start
    // equals s.size() and nothing is added.
    if (start < s.size()) lines.push_back(s.substr(start));
    return lines;
}

// One id with the exact text expected in each language.
struct TextCase {
    int id;
    const WideChar* english;
    const WideChar* german;
};

// The texts are compared in full, so spelling, trailing spaces and line breaks all count: several
// end in " : " or a line break because something is appended to them. Id 0, the licence, is
// compared with its own functions instead. Rewording a text in the setup means changing its row
// here as well.
const TextCase textCases[] = {
    {1, _D("install into : "), _D("Installationsverzeichnis : ")},
    {2, _D(""), _D("")},
    {3, _D("create desktop icon"), _D("Deskop Icon erzeugen")},
    {4, _D("create start menu item"), _D("Start Menu Eintrag erzeugen")},
    {5, _D("start vantrelDL after installation"), _D("vantrelDL nach der Installation starten")},
    {6, _D("back"), _D("zur\u00fcck")},
    {7, _D("cancel"), _D("Abbruch")},
    {8, _D("continue"), _D("weiter")},
    {9, _D("I agree"), _D("Ich stimme der Lizenzvereinbarung zu")},
    {10, _D("install"), _D("installieren")},
    {11, _D("finish"), _D("fertig")},
    {12, _D("insufficient disk space available, 20 MB needed, available disk space : "),
     _D("zuwenig Speicherplatz vorhanden, 20 MB werden ben\u00f6tigt, vorhanden sind : ")},
    {13, _D("CAD program was not found, continue anyway ?"),
     _D("CAD Programm nicht gefunden, vantrelDL trotzdem installieren ?")},
    {14, _D("Install directory does not exist and cannot be created, aborted !"),
     _D("Installationsverzeichnis exisitert nicht und konnte nicht erstellt werden, Vorgang abgebrochen !")},
    {15, _D("unable to install vantrelDL software, you probably need administrator privileges, please restart installer as administrator !"),
     _D("Die vantrelDL Software kann nicht installiert werden, da Sie nicht \u00fcber die ben\u00f6tigten Rechte verf\u00fcgen.\r\nBitte starten Sie das Installationsprogramm erneut mit Administrator - Rechten !")},
    {16, _D("unable to start vantrelDL software, please check installation path !"),
     _D("Die vantrelDL Software konnte nicht gestartet werden, bitte \u00fcberpr\u00fcfen Sie das Installationsverzeichnis !")},
    {17, _D("unable to open registry key\nHKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command"),
     _D("Der Registry Schl\u00fcssel\nHKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command\nkonnte nicht gefunden werden !")},
    {18, _D("select folder"), _D("Verzeichnis w\u00e4hlen")},
    {19, _D("unable to create directory \r\n"), _D("Verzeichnis konnte nicht erstellt werden : \r\n")},
    {20, _D("\nplease restart with administrator privileges !"),
     _D("\r\nbitte starten Sie das Programm erneut mit Administrator - Rechten !")},
    {21, _D("creating file : "), _D("Datei wird erzeugt : ")},
    {22, _D("---> ok"), _D("---> erfolgreich")},
    {23, _D("unable to create file :\r\n"), _D("Datei konnte nicht erzeugt werden :\r\n")},
    {24, _D("---> ERROR : look at log file !"), _D("---> FEHLER : weitere Infos sehen Sie im Log - fenster !")},
    {25, _D("---> ERROR : unable to create desktop icon !"),
     _D("---> FEHLER : Desktop Icon konnte nicht erzeugt werden !")},
    {26, _D("---> ERROR : unable to create start menu item !"),
     _D("---> FEHLER : Start Menu Eintrag im Start Men\u00fc konnte nicht erzeugt werden !")},
    {27, _D("---> ERROR : unable to add uninstaller item to start menu !"),
     _D("---> FEHLER : Uninstaller Eintrag im Start Men\u00fc konnte nicht erzeugt werden !")},
    {28, _D("errors occured during installation, please check the installation log"),
     _D("Es traten Fehler w\u00e4hrend der Installation auf !")},
    {29, _D("vantrelDL was installed successfully !"), _D("vantrelDL Software wurde erfolgreich installiert !")},
    {30, _D("it seems that \r\n"), _D("Anscheinend l\u00e4uft das Programm : \r\n")},
    {31, _D("\r\nis running and must be terminated first !"), _D("\r\nnoch und muss erst beendet werden ! ")},
    {32, _D("install for all uses"), _D("f\u00fcr alle Benutzer installieren")},
    {40, _D("please type the folder to install into !"), _D("bitte geben Sie das Installationsverzeichnis ein !")},
    {42, _D("the installation folder cannot be a network or device path :\r\n"),
     _D("das Installationsverzeichnis darf kein Netzwerk- oder Ger\u00e4tepfad sein :\r\n")},
    {48, _D("restored : "), _D("wiederhergestellt : ")},
    {67, _D("the setup's journal was damaged and is kept as : "),
     _D("das Journal des Setups war besch\u00e4digt und wird aufbewahrt als : ")},
    {80, _D("licence agreement"), _D("Lizenzvereinbarung")},
    {81, _D("installation progress"), _D("Installationsfortschritt")},
    {1001, _D("O.K."), _D("O.K.")},
    {1002, _D("Cancel"), _D("Cancel")},
    {1003, _D("Yes"), _D("Yes")},
    {1004, _D("No"), _D("No")},
    {1005, _D("Retry"), _D("Retry")},
    {1010, _D("Warning"), _D("Warning")},
    {1011, _D("Error"), _D("Error")},
    {1012, _D("Information"), _D("Information")},
    {1013, _D("Confirmation"), _D("Confirmation")},
    {1014, _D("Hint"), _D("Hint")},
};

}  // namespace

TEST(StringRes, BothTablesHoldExactlyTheKnownIdsWithTheirTexts)
{
    const StringTable english = tableFor(englishUs);
    const StringTable german = tableFor(::german);
    // Comparing the whole key sets reports ids that are missing as well as ids that are too many.
    // It also comes before the lookups below, where at() throws for an unknown id and ends the
    // test.
    EXPECT_EQ(keysOf(english), expectedIds());
    EXPECT_EQ(keysOf(german), expectedIds());

    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(english.at(c.id), UnicodeString(c.english));
        EXPECT_EQ(german.at(c.id), UnicodeString(c.german));
    }
    EXPECT_TRUE(english.at(2).IsEmpty());
    EXPECT_TRUE(german.at(2).IsEmpty());
    EXPECT_EQ(english.at(0), englishLicenceText());
    EXPECT_EQ(german.at(0), germanLicenceText());
}

// The ids come from the lists the code names them by: an id that the setup looks up
// without a text in one language shows an empty message or caption there.
TEST(StringRes, EveryIdTheSetupLooksUpHasATextInBothLanguages)
{
    for (unsigned long locale : {englishUs, ::german}) {
        const StringTable table = tableFor(locale);
        // Searches with find, which leaves the table as it is, and fails for an absent id as well
        // as for one whose text is empty. Id 2 is empty in both languages, so it cannot stand in
        // either of the two lists checked here.
        auto check = [&](int id) {
            auto found = table.find(id);
            EXPECT_TRUE(found != table.end() && !found->second.IsEmpty())
                << "locale " << std::hex << locale << std::dec << ", id " << id;
        };
        for (int id : setupTextIds) check(id);
        for (int id : messageBoxTextIds) check(id);
        // The library's own texts come only from a language file: the setup has none of them
        // (31 and 32 are the setup's own texts there).
        for (int id : languageFileTextIds) {
            // Ids up to and including idTitleHint are passed over, as the setup may have texts of
            // its own under them. Above that limit the id must be absent altogether, not merely
            // empty, hence count and not a look at the text.
            if (id > idTitleHint) {
                EXPECT_EQ(table.count(id), 0u) << "id " << id;
            }
        }
    }
}

// The same texts, looked at code unit by code unit: umlauts must be single UTF-16 units
// (not UTF-8 byte pairs or '?'), and line breaks, backslashes must be what the dialogs expect.
TEST(StringRes, UmlautsLineBreaksAndBackslashesAreTheRightCodeUnits)
{
    using Units = std::vector<unsigned>;
    const std::map<int, Units> germanNonAscii = {
        {6, {0xFC}},  {12, {0xF6}}, {15, {0xFC, 0xF6, 0xFC}}, {16, {0xFC, 0xFC}},
        {17, {0xFC}}, {18, {0xE4}}, {26, {0xFC}}, {27, {0xFC}}, {28, {0xE4}},
        {30, {0xE4}}, {32, {0xFC}}, {41, {0xE4}}, {42, {0xE4}}, {43, {0xE4}}, {44, {0xE4, 0xE4}},
        {47, {0xFC, 0xE4}}, {50, {0xFC, 0xE4}},
    };
    // Control characters are listed the same way. A lone 0x0A and the pair 0x0D, 0x0A are
    // different entries, so changing "\n" to "\r\n" in a text makes the test fail even though it
    // looks alike on screen.
    const std::map<int, Units> englishControl = {
        {17, {0x0A}}, {19, {0x0D, 0x0A}}, {20, {0x0A}}, {23, {0x0D, 0x0A}},
        {30, {0x0D, 0x0A}}, {31, {0x0D, 0x0A}}, {41, {0x0D, 0x0A}}, {42, {0x0D, 0x0A}}, {43, {0x0D, 0x0A}},
        {44, {0x0D, 0x0A}},
    };
    const std::map<int, Units> germanControl = {
        {15, {0x0D, 0x0A}}, {17, {0x0A, 0x0A}}, {19, {0x0D, 0x0A}}, {20, {0x0D, 0x0A}},
        {23, {0x0D, 0x0A}}, {30, {0x0D, 0x0A}}, {31, {0x0D, 0x0A}}, {41, {0x0D, 0x0A}}, {42, {0x0D, 0x0A}},
        {43, {0x0D, 0x0A}}, {44, {0x0D, 0x0A}},
    };
    // An id without an entry yields an empty list, which means that its text must have no such
    // units at all. The maps above therefore need to name only the exceptions, and an unexpected
    // umlaut or line break in any other text that the loop visits is still reported.
    auto expected = [](const std::map<int, Units>& table, int id) {
        auto it = table.find(id);
        return it == table.end() ? Units{} : it->second;
    };
    auto nonAscii = [](unsigned c) { return c > 0x7E; };
    auto control = [](unsigned c) { return c < 0x20; };

    const StringTable english = tableFor(englishUs);
    const StringTable german = tableFor(::german);
    for (int id : expectedIds()) {
        // Leaves ids 1..32 and 1001..1014 for the loop.
        if (id == 0 || (id > 32 && id < 1000)) continue;  // the licence and the later texts are checked on their own
        SCOPED_TRACE(id);
        EXPECT_EQ(unitsWhere(english.at(id), nonAscii), Units{});
        EXPECT_EQ(unitsWhere(german.at(id), nonAscii), expected(germanNonAscii, id));
        EXPECT_EQ(unitsWhere(english.at(id), control), expected(englishControl, id));
        EXPECT_EQ(unitsWhere(german.at(id), control), expected(germanControl, id));
    }

    // Id 17 names a registry key: four real backslashes, and the key on a line of its own.
    const UnicodeString key = _D("HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command");
    // Makes sure that the escapes in the literal came out as single backslashes, so that the
    // searches for this key below look for the right thing.
    EXPECT_EQ(unitsWhere(key, [](unsigned c) { return c == 0x5C; }).size(), 4u);
    // Pos counts from 1 and returns 0 when nothing is found. "unable to open registry key" has 27
    // characters, so the line break before the key is the 28th. The English text ends with the
    // key, while the German one goes on, which is why only the German search also wants a line
    // break behind it.
    EXPECT_EQ(english.at(17).Pos(UnicodeString(_D("\n")) + key), 28);
    EXPECT_GT(german.at(17).Pos(UnicodeString(_D("\n")) + key + _D("\n")), 0);
    EXPECT_GT(german.at(15).Pos(_D("verf\u00fcgen.\r\nBitte")), 0);
}

// The choice depends on the complete locale id. Comparing only the language part would give the
// German table to 0x0807, 0x0C07 and the other variants; comparing only the low 16 bits would give
// it to 0x10407, because 0x10407 & 0xFFFF is 0x0407.
TEST(StringRes, OnlyGermanGermanyLocaleGetsTheGermanTable)
{
    struct Case {
        unsigned long localeId;
        bool german;
    };
    const Case cases[] = {
        {0x0407, true},   // German - Germany
        {0x0409, false},  // English - United States
        {0x0807, false},  // German - Switzerland
        {0x0C07, false},  // German - Austria
        {0x1007, false},  // German - Luxembourg
        {0x1407, false},  // German - Liechtenstein
        {0x0007, false},  // German, no country
        {0x10407, false}, // German - Germany, phone book sort order
        {0x0000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localeId);
        createStringResFor(c.localeId);
        EXPECT_EQ(stringResList.size(), builtInTexts);
        EXPECT_EQ(stringResList[6], c.german ? _D("zur\u00fcck") : _D("back"));
        EXPECT_EQ(stringResList[0], c.german ? germanLicenceText() : englishLicenceText());
        EXPECT_EQ(stringResList[1001], _D("O.K."));
        EXPECT_TRUE(stringResList[2].IsEmpty());
        // The size is checked a second time because operator[] adds an entry for an unknown id. An
        // unchanged count shows that ids 6, 0, 1001 and 2 were in the table already; for id 2 the
        // empty text alone would not tell.
        EXPECT_EQ(stringResList.size(), builtInTexts);
    }
}

TEST(StringRes, UnknownIdGivesEmptyTextAndIsAdded)
{
    createStringResFor(englishUs);
    // The lookup itself inserts the id with an empty text, so merely reading stringResList can
    // make it grow, here from 79 to 80 entries.
    EXPECT_TRUE(stringResList[1310].IsEmpty());
    EXPECT_EQ(stringResList.size(), builtInTexts + 1);
    EXPECT_EQ(stringResList.count(1310), 1u);
}

TEST(StringRes, EachCallReplacesTheWholeTable)
{
    // Both references are copies taken before the loop, so the changes made to the global table
    // below do not reach them.
    const StringTable english = tableFor(englishUs);
    const StringTable german = tableFor(::german);
    struct Case {
        unsigned long first;
        unsigned long second;
        const StringTable* expected;
    };
    // The pairs with the same locale twice matter as well: a createStringResFor that did nothing
    // when the language stayed the same would leave the changed table in place.
    const Case cases[] = {
        {englishUs, englishUs, &english},
        {::german, ::german, &german},
        {englishUs, ::german, &german},
        {::german, englishUs, &english},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.first << " then " << c.second);
        createStringResFor(c.first);
        // Not a statement without effect: it inserts an empty text under 1310. Together with the
        // next three lines it spoils the table in every way that counts, with two added ids, one
        // altered text and one removed id. Refilling without clearing would repair 6 and 1014 but
        // leave 1310 and 5000 behind.
        stringResList[1310];
        stringResList[5000] = _D("added");
        stringResList[6] = _D("changed");
        stringResList.erase(1014);
        createStringResFor(c.second);
        EXPECT_EQ(stringResList, *c.expected);
    }
}

TEST(StringRes, CreateStringResFollowsTheSystemLocale)
{
#ifdef _WIN32
    // The system's default locale is what counts, not that of the current user. Elsewhere than on
    // Windows the English table is expected.
    const StringTable expected = tableFor(GetSystemDefaultLCID());
#else
    const StringTable expected = tableFor(englishUs);
#endif
    // tableFor has just filled the global table with the very content expected. Without clearing
    // it, the comparison would succeed even if createStringRes did nothing. The left-over entry
    // also shows that the old content is discarded.
    stringResList.clear();
    stringResList[1310] = _D("left over");
    createStringRes();
    EXPECT_EQ(stringResList, expected);
}

TEST(LicenceText, EveryLineEndsInCrLfAndFitsTheMemo)
{
    struct Case {
        const char* name;
        UnicodeString text;
    };
    const Case cases[] = {{"english", englishLicenceText()}, {"german", germanLicenceText()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WideStdString& s = c.text.str();
        // Has to be an ASSERT: with fewer than two units, s.size() - 2 below would wrap around to
        // a huge position and substr would throw.
        ASSERT_GT(s.size(), 2u);
        EXPECT_EQ(s.substr(0, 2), WideStdString(_D("\r\n")));
        EXPECT_EQ(s.substr(s.size() - 2), WideStdString(_D("\r\n")));
        // Looks at each pair from both sides, as a CR without LF and an LF without CR are separate
        // mistakes. The index comparison stands first in each condition, so neither end of the
        // string is overrun.
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == _D('\r')) {
                EXPECT_TRUE(i + 1 < s.size() && s[i + 1] == _D('\n')) << "lone CR at " << i;
            }
            if (s[i] == _D('\n')) {
                EXPECT_TRUE(i > 0 && s[i - 1] == _D('\r')) << "lone LF at " << i;
            }
        }
        // At most 99 units per line, not counting the CR LF, which linesOf removes.
        for (const WideStdString& line : linesOf(c.text))
            EXPECT_LT(line.size(), 100u) << UnicodeString(line);
    }
}

TEST(LicenceText, BothCarryTheThirdPartyNotices)
{
    const UnicodeString notice = openSslLicenceNotice();
    const UnicodeString facts[] = {
        _D("libeay32.dll"), _D("libssl32.dll"), _D("OpenSSL License"), _D("SSLeay License"),
        _D("BSD"), _D("Eric Young"), _D("Tim Hudson"),
        _D("https://www.openssl.org/source/license.html"), _D("LICENSE"),
    };
    // Checked on the notice alone. The loop below then finds the notice as a whole in each licence
    // text, so these facts hold for both languages without being searched for again.
    for (const UnicodeString& fact : facts) EXPECT_GT(notice.Pos(fact), 0) << fact;

    const UnicodeString texts[] = {englishLicenceText(), germanLicenceText()};
    for (const UnicodeString& text : texts) {
        // Exactly once: 0 would mean that the notice is missing or was altered, 2 that it was put
        // in twice.
        EXPECT_EQ(countOf(text, notice), 1);
        EXPECT_GT(text.Pos(_D("Creative Commons Attribution-ShareAlike 3.0")), 0);
        EXPECT_GT(text.Pos(_D("CC BY-SA 3.0")), 0);
        EXPECT_GT(text.Pos(_D("https://creativecommons.org/licenses/by-sa/3.0/")), 0);
        EXPECT_GT(text.Pos(_D("vantrel downloader")), 0);
        EXPECT_GT(text.Pos(_D("Tarnwick IT Solutions LTD")), 0);
    }
    // The agreement and the suite notice are in the reader's language; only the OpenSSL part is shared.
    EXPECT_EQ(englishLicenceText().Pos(_D("Lizenz")), 0);
    EXPECT_GT(germanLicenceText().Pos(_D("Lizenzvereinbarung")), 0);
}

TEST(LicenceText, GermanOpensWithAnUpperCaseRequestToReadCarefully)
{
    const std::vector<WideStdString> lines = linesOf(germanLicenceText());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[0].empty());
    const UnicodeString first(lines[1]);
    EXPECT_EQ(first.Pos(_D("BITTE LESEN SIE")), 1) << first;
    // Upper-case throughout: no ASCII or Latin-1 small letters; the A umlaut as one unit.
    auto small = [](unsigned c) { return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7); };
    EXPECT_EQ(unitsWhere(first, small), std::vector<unsigned>{}) << first;
    // One 0xC4 and nothing else outside ASCII. An umlaut wrongly taken over as UTF-8 bytes would
    // give two units, C3 and 84.
    EXPECT_EQ(unitsWhere(first, [](unsigned c) { return c > 0x7E; }), std::vector<unsigned>{0xC4});
}

// With the real libraries the build embeds their licence file: it replaces the summary,
// verbatim but for the line ends (CR LF, as in the whole licence text); the stand-ins keep
// the summary.
TEST(LicenceText, TheLibrariesOwnLicenceFileReplacesTheSummary)
{
    const UnicodeString summary = openSslLicenceNoticeFor("");
    EXPECT_EQ(openSslLicenceNotice(), summary) << "this build has the stand-in libraries";
    // Needed for the check further down that this address is gone: its absence proves something
    // only if the summary really contains it.
    EXPECT_GT(summary.Pos(_D("https://www.openssl.org/source/license.html")), 0);

    // A sample with the awkward cases together: a UTF-8 byte order mark in front, leading spaces,
    // LF and CR LF mixed, an empty line, a two-byte character and no line break at the end.
    const std::string file = "\xEF\xBB\xBF  LICENSE ISSUES\n  ==============\r\n\n  Copyright \xC2\xA9 1998 the OpenSSL Project\n  last line";
    const UnicodeString notice = openSslLicenceNoticeFor(file);
    EXPECT_EQ(notice.Pos(_D("https://www.openssl.org/source/license.html")), 0) << "no summary";
    EXPECT_GT(notice.Pos(_D("libeay32.dll")), 0);
    // Every line end becomes one CR LF. The "\r\n\n" of the sample turns into "\r\n\r\n", so an
    // existing CR LF must not be doubled to CR CR LF, and the last line gains the line end it
    // lacked.
    const UnicodeString verbatim = UnicodeString::fromUtf8(
        "  LICENSE ISSUES\r\n  ==============\r\n\r\n  Copyright \xC2\xA9 1998 the OpenSSL Project\r\n  last line\r\n");
    // Stops the test if the text is not contained, so the start position computed next is at least
    // 1.
    ASSERT_GT(notice.Pos(verbatim), 0) << notice.toUtf8();
    // The file's text must also be the end of the notice, with nothing after it. Positions count
    // from 1, hence the + 1: the last 100 of 500 characters start at 401.
    EXPECT_EQ(notice.SubString(notice.Length() - verbatim.Length() + 1, verbatim.Length()), verbatim);
}
