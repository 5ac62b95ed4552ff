// The built-in language tables: the codes that have a flag picture (in picture order),
// their display names, Windows locale ids to codes, and the replacement codes.
#include "language/languageTables.h"

#include <iterator>
#include <string>

namespace {

// Flag picture i + 2 belongs to code i. "sl" stands twice: 193 is Scottish, 201 Slovenian.
const wchar_t* const countryCodeTable[] = {
    L"ad", L"ae", L"af", L"ag", L"ai", L"al", L"am", L"an", L"ao", L"ar", L"as", L"at", L"au", L"aw", L"ax", L"az",  // 0
    L"ba", L"bb", L"bd", L"be", L"bf", L"bg", L"bh", L"bi", L"bj", L"bm", L"bn", L"bo", L"br", L"bs", L"bt", L"bv",  // 16
    L"bw", L"by", L"bz", L"ca", L"ct", L"cc", L"cd", L"cf", L"cg", L"ch", L"ci", L"ck", L"cl", L"cm", L"cn", L"co",  // 32
    L"cr", L"cs", L"cu", L"cv", L"cx", L"cy", L"cz", L"de", L"dj", L"dk", L"dm", L"do", L"dz", L"ec", L"ee", L"eg",  // 48
    L"eh", L"en", L"er", L"es", L"et", L"eu", L"fa", L"fi", L"fj", L"fk", L"fm", L"fo", L"fr", L"ga", L"gb", L"gd",  // 64
    L"ge", L"gf", L"gh", L"gi", L"gl", L"gm", L"gn", L"gp", L"gq", L"gr", L"gs", L"gt", L"gu", L"gw", L"gy", L"hk",  // 80
    L"hm", L"hn", L"hr", L"ht", L"hu", L"id", L"ie", L"il", L"in", L"io", L"iq", L"ir", L"is", L"it", L"jm", L"jo",  // 96
    L"jp", L"ke", L"kg", L"kh", L"ki", L"km", L"kn", L"kp", L"kr", L"kw", L"ky", L"kz", L"la", L"lb", L"lc", L"li",  // 112
    L"lk", L"lr", L"ls", L"lt", L"lu", L"lv", L"ly", L"ma", L"mc", L"md", L"me", L"mg", L"mh", L"mk", L"ml", L"mm",  // 128
    L"mn", L"mo", L"mp", L"mq", L"mr", L"ms", L"mt", L"mu", L"mv", L"mw", L"mx", L"my", L"mz", L"na", L"nc", L"ne",  // 144
    L"nf", L"ng", L"ni", L"nl", L"no", L"np", L"nr", L"nu", L"nz", L"om", L"pa", L"pe", L"pf", L"pg", L"ph", L"pk",  // 160
    L"pl", L"pm", L"pn", L"pr", L"ps", L"pt", L"pw", L"py", L"qa", L"re", L"ro", L"rs", L"ru", L"rw", L"sa", L"sb",  // 176
    L"sc", L"sl", L"sd", L"se", L"sg", L"sh", L"si", L"sj", L"sk", L"sl", L"sm", L"sn", L"so", L"sr", L"st", L"sv",  // 192
    L"sy", L"sz", L"tc", L"td", L"tf", L"tg", L"th", L"tj", L"tk", L"tl", L"tm", L"tn", L"to", L"tr", L"tt", L"tv",  // 208
    L"tw", L"tz", L"ua", L"ug", L"um", L"us", L"uy", L"uz", L"va", L"vc", L"ve", L"vg", L"vi", L"vn", L"vu", L"wa",  // 224
    L"wf", L"ws", L"ye", L"yt", L"za", L"zm", L"zw",  // 240
};

// Display names that differ from the code, by index; every other index shows its code.
const struct { int index; const wchar_t* name; } displayNameTable[] = {
    {36, L"Catalan"},  // ct
    {55, L"Deutsch"},  // de
    {57, L"Denmark"},  // dk
    {65, L"English"},  // en
    {67, L"Espa\u00F1ol"},  // es
    {69, L"Europeanunion"},  // eu
    {70, L"fam"},  // fa
    {76, L"Fran\u00E7ais"},  // fr
    {78, L"English"},  // gb
    {109, L"Italiano"},  // it
    {193, L"Scottish"},  // sl
    {239, L"Walsh"},  // wa
};

// Lookup is by the whole id, language and region together, with no step back to the bare language:
// 0x0407 is "de", 0x0807 "ch" and 0x0C07 "at". Several ids may share a code, as 0x0423, 0x080C and
// 0x0813 do with "be". A code here needs no flag or display name: "da" and "ja" are not in
// countryCodeTable, so they can lead to a language file but have no picture.
const struct { int lcid; const wchar_t* code; } localeTable[] = {
    {0x0401, L"sa"}, {0x0402, L"bg"}, {0x0403, L"ca"}, {0x0404, L"tw"}, {0x0405, L"cs"}, {0x0406, L"da"}, {0x0407, L"de"}, {0x0408, L"el"},
    {0x0409, L"us"}, {0x040A, L"es"}, {0x040B, L"fi"}, {0x040C, L"fr"}, {0x040D, L"he"}, {0x040E, L"hu"}, {0x040F, L"is"}, {0x0410, L"it"},
    {0x0411, L"ja"}, {0x0412, L"ko"}, {0x0413, L"nl"}, {0x0414, L"no"}, {0x0415, L"pl"}, {0x0416, L"br"}, {0x0417, L"rm"}, {0x0418, L"ro"},
    {0x0419, L"ru"}, {0x041A, L"hr"}, {0x041B, L"sk"}, {0x041C, L"sq"}, {0x041D, L"se"}, {0x041E, L"th"}, {0x041F, L"tr"}, {0x0420, L"ur"},
    {0x0421, L"id"}, {0x0422, L"uk"}, {0x0423, L"be"}, {0x0424, L"sl"}, {0x0425, L"et"}, {0x0426, L"lv"}, {0x0427, L"lt"}, {0x0429, L"fa"},
    {0x042A, L"vi"}, {0x042B, L"hy"}, {0x042C, L"az"}, {0x042D, L"eu"}, {0x042E, L"sb"}, {0x042F, L"mk"}, {0x0430, L"st"}, {0x0431, L"ts"},
    {0x0432, L"tn"}, {0x0434, L"xh"}, {0x0435, L"zu"}, {0x0436, L"af"}, {0x0438, L"fo"}, {0x0439, L"hi"}, {0x043A, L"mt"}, {0x043C, L"gd"},
    {0x043D, L"yi"}, {0x043E, L"my"}, {0x0441, L"sw"}, {0x0443, L"uz"}, {0x0444, L"tt"}, {0x0449, L"ta"}, {0x044E, L"mr"}, {0x044F, L"sa"},
    {0x0801, L"iq"}, {0x0804, L"cn"}, {0x0807, L"ch"}, {0x0809, L"gb"}, {0x080A, L"mx"}, {0x080C, L"be"}, {0x0810, L"ch"}, {0x0813, L"be"},
    {0x0814, L"no"}, {0x0816, L"pt"}, {0x0818, L"mo"}, {0x0819, L"mo"}, {0x081A, L"sp"}, {0x081D, L"fi"}, {0x082C, L"az"}, {0x083C, L"ie"},
    {0x083E, L"bn"}, {0x0843, L"uz"}, {0x0C01, L"eg"}, {0x0C04, L"hk"}, {0x0C07, L"at"}, {0x0C09, L"au"}, {0x0C0A, L"es"}, {0x0C0C, L"ca"},
    {0x0C1A, L"sp"}, {0x1001, L"ly"}, {0x1004, L"sg"}, {0x1007, L"lu"}, {0x1009, L"ca"}, {0x100A, L"gt"}, {0x100C, L"ch"}, {0x1401, L"dz"},
    {0x1404, L"mo"}, {0x1407, L"li"}, {0x1409, L"nz"}, {0x140A, L"cr"}, {0x140C, L"lu"}, {0x1801, L"ma"}, {0x1809, L"ie"}, {0x180A, L"pa"},
    {0x1C01, L"tn"}, {0x1C09, L"za"}, {0x1C0A, L"do"}, {0x2001, L"om"}, {0x2009, L"jm"}, {0x200A, L"ve"}, {0x2401, L"ye"}, {0x2409, L"cb"},
    {0x240A, L"co"}, {0x2801, L"sy"}, {0x2809, L"bz"}, {0x280A, L"pe"}, {0x2C01, L"jo"}, {0x2C09, L"tt"}, {0x2C0A, L"ar"}, {0x3001, L"lb"},
    {0x300A, L"ec"}, {0x3401, L"kw"}, {0x3409, L"ph"}, {0x340A, L"cl"}, {0x3801, L"ae"}, {0x380A, L"uy"}, {0x3C01, L"bh"}, {0x3C0A, L"py"},
    {0x4001, L"qa"}, {0x400A, L"bo"}, {0x440A, L"sv"}, {0x480A, L"hn"}, {0x4C0A, L"ni"}, {0x500A, L"pr"},
};

// Replacement code, then the codes it stands in for.
const struct { const wchar_t* replacement; const wchar_t* codes; } replacementTable[] = {
    {L"gb", L"af ar au az bg bz cb cs da de el es et eu fa fo fr gb gd he hi hr hu hy id is it ja jm ko lt lv mk mo mr mt nl no nz ph pl pt rm ro ru sa sb se sk sl sp sq st sv sw ta th tn tr ts tt uk ur us uz vi xh yi za zu"},
    {L"es", L"bo cl co cr do ec gt hn mx ni pa pe pr py uy ve"},
    {L"ar", L"ae bh dz eg iq jo kw lb ly ma om qa sy ye"},
    {L"cn", L"cn hk sg tw"},
    {L"de", L"at ch li lu"},
    {L"fr", L"be ca"},
    {L"ms", L"bn my"},
    {L"gd", L"ie"},
    {L"pt", L"br"},
    {L"sv", L"fi"},
};
}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid, and
// callers must copy what they want to change. The static is initialised once, even when several
// threads call at the same time.
const std::vector<UnicodeString>& builtinCountryCodes()
{
    // The order of the array is kept, since the index is what links a code to its name and
    // picture: "de" at 55 has picture 57. A code put in the middle shifts the later ones, so
    // displayNameTable and the picture list would have to shift too.
    static const std::vector<UnicodeString> codes(std::begin(countryCodeTable), std::end(countryCodeTable));
    return codes;
}

// Starts from the codes and overwrites the entries that have a name of their own, so the result
// has the same length and an index found in one list can be used in the other.
const std::vector<UnicodeString>& builtinCountryNames()
{
    static const std::vector<UnicodeString> names = [] {
        std::vector<UnicodeString> result = builtinCountryCodes();
        // The index is not checked against the size, so it must stay below 247. Entry 55 turns
        // "de" into "Deutsch", index 56 keeps "dj", and of the two "sl" entries 193 becomes
        // "Scottish" while 201 stays "sl".
        for (const auto& entry : displayNameTable) result[entry.index] = entry.name;
        return result;
    }();
    return names;
}

const std::map<int, UnicodeString>& builtinLcidToCode()
{
    static const std::map<int, UnicodeString> table = [] {
        std::map<int, UnicodeString> result;
        // Assignment through the key means that an id listed twice would keep its last code
        // without a warning.
        for (const auto& entry : localeTable) result[entry.lcid] = entry.code;
        return result;
    }();
    return table;
}

// Turns the groups round, from one replacement with many codes to one entry per code. A code may
// map to itself, as "gb" and "cn" do; the second try in changeLanguage then looks for the same
// file again.
const std::map<UnicodeString, UnicodeString>& builtinLangReplacement()
{
    static const std::map<UnicodeString, UnicodeString> table = [] {
        std::map<UnicodeString, UnicodeString> result;
        for (const auto& group : replacementTable) {
            std::wstring codes = group.codes;
            // Codes are cut at a fixed step of three: two letters and one blank. "bn my" has 5
            // characters, so start 0 gives "bn", 3 gives "my" and 6 ends the loop. A three-letter
            // code or a double blank would shift the keys after it in that group. Were a code in
            // two groups, the later group would win.
            for (size_t start = 0; start < codes.size(); start += 3) result[codes.substr(start, 2)] = group.replacement;
        }
        return result;
    }();
    return table;
}
