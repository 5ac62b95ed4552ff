#include "app/vantrelDL/appLanguage.h"

#include "app/vantrelDL/mainForm.h"
#include "language/TLanguageSrc.h"
#include "product/names.h"

#include "SysUtils.h"
#include "XMLDoc.h"

extern const wchar_t* const builtInEnglishLanguageFile;

namespace {

// The English language file as it was built into the program; null if it does not parse
// (a test checks that it does).
Xml::IXMLDocumentPtr builtInEnglishDocument()
{
    try {
        return Xml::LoadXMLData(builtInEnglishLanguageFile);
    } catch (const Exception&) {
        return Xml::IXMLDocumentPtr();
    }
}

// The manager's base table: it only copies from it.
std::map<int, UnicodeString>& englishTable()
{
    static std::map<int, UnicodeString> table = [] {
        std::map<int, UnicodeString> texts;
        Xml::IXMLDocumentPtr document = builtInEnglishDocument();
        if (!document) return texts;
        Xml::IXMLNodeList sections = document->DocumentElement().ChildNodes();
        for (int s = 0; s < sections.Count(); ++s) {
            Xml::IXMLNode section = sections.Nodes(s);
            if (section.NodeName() != _D("Stringresource")) continue;
            Xml::IXMLNodeList entries = section.ChildNodes();
            for (int i = 0; i < entries.Count(); ++i) {
                Xml::IXMLNodeList attributes = entries.Nodes(i).AttributeNodes();
                if (!attributes) continue;
                Xml::IXMLNode id = attributes.FindNode(_D("id"));
                Xml::IXMLNode text = attributes.FindNode(_D("text"));
                int key = 0;
                if (id && text && TryStrToInt(id.Text(), key)) texts[key] = text.Text();
            }
        }
        return texts;
    }();
    return table;
}

}  // namespace

const std::map<int, UnicodeString>& builtInEnglishStrings() { return englishTable(); }

std::unique_ptr<TLanguage> startLanguage(TMainForm& form, const UnicodeString& programFolder,
                                         const UnicodeString& settingsFile, unsigned long systemLocale)
{
    TMainForm* host = &form;
    std::unique_ptr<TLanguage> language(new TLanguage(
        systemLocale, settingsFile, programFolder, product::programName, _D("Forms"), host, host->MainMenu1,
        host->ImageList1,
        [host](TObject* s, TCanvas* c, const RECT& r, unsigned state) { host->languageItemDraw(s, c, r, state); },
        [host](TObject* s, TCanvas* c, int& w, int& h) { host->languageItemMeasure(s, c, w, h); },
        // The built-in English texts lie under every file's: a box never goes without them.
        &englishTable()));
    // No file could be used at all: the forms get the built-in English captions.
    if (!language->xmlDoc) {
        language->xmlDoc = builtInEnglishDocument();
        language->createStringResMap(nullptr);
    }
    language->setFormLanguageStrings(host);
    language->setMenuLanguageItemImage();
    return language;
}
