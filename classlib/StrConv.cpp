// All conversions between UTF-16, UTF-8 and the ANSI code page.
#include "UString.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace strconv {

namespace {
#ifdef _WIN32
// The first API call measures and the second fills the string. The length is passed explicitly, so
// embedded zeros survive and no terminator is counted.
WideStdString toWide(UINT codePage, const std::string& bytes)
{
    // The API treats a length of 0 as an error, so empty input is answered here.
    if (bytes.empty()) return {};
    int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    WideStdString out(n, L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

std::string fromWide(UINT codePage, const WideStdString& wide)
{
    if (wide.empty()) return {};
    // The two trailing nulls are required for CP_UTF8; for other code pages they select the
    // system's default replacement character.
    int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}
#endif
}  // namespace

WideStdString utf8ToWide(const std::string& utf8)
{
#ifdef _WIN32
    return toWide(CP_UTF8, utf8);
#else
    WideStdString out;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = 0xFFFD;
        // The high bits of the lead byte tell how many bytes follow: 0xC3 gives 1, 0xE2 gives 2,
        // 0xF0 gives 3. A stray continuation byte gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text counts as malformed too; one byte is consumed
        // and U+FFFD written.
        if (extra < 0 || i + extra >= utf8.size()) {
            ++i;
        } else {
            // The mask keeps the payload of the lead byte. For E2 82 AC it leaves 2, and the loop
            // makes that 0x82 and then 0x20AC.
            cp = extra == 0 ? c : (c & (0x3F >> extra));
            bool ok = true;
            for (int k = 1; k <= extra; ++k) {
                unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
                if ((cc & 0xC0) != 0x80) { ok = false; break; }
                cp = (cp << 6) | (cc & 0x3F);
            }
            // After a bad continuation byte only the lead byte is skipped, so the next byte is
            // decoded afresh.
            if (!ok) { cp = 0xFFFD; ++i; } else { i += extra + 1; }
        }
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: 0x1F600 becomes 0xF600, which gives D83D and DE00.
            cp -= 0x10000;
            out += static_cast<WideChar>(0xD800 + (cp >> 10));
            out += static_cast<WideChar>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<WideChar>(cp);
        }
    }
    return out;
#endif
}

std::string wideToUtf8(const WideStdString& wide)
{
#ifdef _WIN32
    return fromWide(CP_UTF8, wide);
#else
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t cp = wide[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            // The low half has been used up with the high one.
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // A surrogate without its partner has no UTF-8 form and becomes U+FFFD.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
#endif
}

WideStdString ansiToWide(const std::string& ansi)
{
#ifdef _WIN32
    return toWide(CP_ACP, ansi);
#else
    return utf8ToWide(ansi);
#endif
}

std::string wideToAnsi(const WideStdString& wide)
{
#ifdef _WIN32
    return fromWide(CP_ACP, wide);
#else
    return wideToUtf8(wide);
#endif
}

// Characters that the code page lacks come back changed from the round trip. Where ANSI is UTF-8,
// only unpaired surrogates fail.
bool fitsAnsi(const WideStdString& wide) { return ansiToWide(wideToAnsi(wide)) == wide; }

}  // namespace strconv
