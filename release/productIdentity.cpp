// Prints the product's identity as JSON for the release's package manifests: every value is
// read from the product's identity that the programs themselves are built from (product/),
// so the manifests can never name another version or publisher.
#include "product/version.h"
#include "product/productSettings.h"

#include <cstdio>
#include <string>

namespace {

// A wide text of the sources as UTF-8 (wchar_t holds one code point on the build machine).
std::string utf8(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text) {
        auto c = static_cast<unsigned long>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

int main()
{
    const std::pair<const char*, std::string> values[] = {
        {"PackageIdentifier", VANTREL_PACKAGE_IDENTIFIER},
        {"PackageVersion", VANTREL_VERSION_TEXT},
        {"ProductCode", VANTREL_PRODUCT_CODE},
        {"Publisher", VANTREL_COMPANY_NAME},
        {"PackageName", VANTREL_PRODUCT_NAME},
        {"ShortDescription", VANTREL_SHORT_DESCRIPTION},
        {"License", VANTREL_LICENSE},
        {"Copyright", VANTREL_COPYRIGHT},
        {"PublisherUrl", utf8(productSettings::webAddress)},
        {"SupportMail", utf8(productSettings::mailAddress)},
    };
    std::string out = "{\n";
    bool first = true;
    for (const auto& [key, value] : values) {
        out += first ? "  " : ",\n  ";
        out += jsonString(key) + ": " + jsonString(value);
        first = false;
    }
    out += "\n}\n";
    return std::fputs(out.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}
