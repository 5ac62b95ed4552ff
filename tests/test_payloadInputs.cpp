// The eight payload inputs that the build makes: present under their shipped names,
// 64-bit programs and libraries that need nothing beside them, stand-in libraries that
// load and say what they are, and language files in the shipped encoding that MSXML 6
// parses, with the texts the language manager and the message dialog rely on.
#include <gtest/gtest.h>

#include "app/vantrelDL/aboutForm.h"
#include "app/vantrelDL/mainForm.h"
#include "StdCtrls2.h"
#include "logviewer/showLogDlg.h"
#include "winutil/folderEntries.h"
#include "app/vantrelDL/mainFormNames.h"
#include "winutil/stringIds.h"
#include "WinHandle.h"

#include <msxml2.h>
#include <wrl/client.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// The kind selects the checks: programs and libraries go through readPe and differ there by
// subsystem and DLL flag, while language files are skipped and get the LanguageFile tests instead.
enum class Kind { program, library, languageFile };

// The name is the exact file name in the inputs folder. It is used both to open the file and to
// compare against the folder listing, so its letter case counts.
struct PayloadInput {
    const wchar_t* name;
    Kind kind;
};

// In the order of the payload.
const PayloadInput payloadInputs[] = {
    {L"vantrelDLUninst.exe", Kind::program}, {L"vantrelDL.exe", Kind::program},
    {L"vantrelDL_gb.xml", Kind::languageFile}, {L"vantrelDL_de.xml", Kind::languageFile},
    {L"vantrelDL_fr.xml", Kind::languageFile}, {L"vantrelDL_es.xml", Kind::languageFile},
    {L"libeay32.dll", Kind::library},          {L"libssl32.dll", Kind::library},
};

// Each code becomes part of a file name through languageFileName and also the suffix of a test
// name, where gtest accepts only letters, digits and underscores.
const wchar_t* const languageCodes[] = {L"gb", L"de", L"fr", L"es"};

// The build folder as CTest names it (a Unix path under Wine: drive Z:) + "payload-inputs\".
std::wstring inputsFolder()
{
    // With the variable unset, the folder is taken relative to the current directory. As an
    // example, "/work/out" becomes "Z:/work/out", then "Z:\work\out", and the result is
    // "Z:\work\out\payload-inputs\".
    const wchar_t* build = _wgetenv(L"TEST_BUILD_DIR");
    std::wstring folder = build ? build : L".";
    // This must come before the slashes are turned round, since a leading '/' is what marks a Unix
    // path.
    if (!folder.empty() && folder[0] == L'/') folder = L"Z:" + folder;
    for (wchar_t& c : folder)
        if (c == L'/') c = L'\\';
    if (folder.back() != L'\\') folder += L'\\';
    return folder + L"payload-inputs\\";
}

std::wstring inputPath(const std::wstring& name) { return inputsFolder() + name; }

std::wstring languageFileName(const std::wstring& code) { return L"vantrelDL_" + code + L".xml"; }

std::string readInput(const std::wstring& name)
{
    // A failed read is recorded with EXPECT, because gtest's ASSERT macros cannot be used in a
    // function that returns a value. The caller goes on with whatever bytes there are; an empty
    // image, for one, ends in readPe as "no MZ header".
    std::string bytes;
    EXPECT_TRUE(fileio::readAll(UnicodeString(inputPath(name).c_str()), bytes)) << "cannot read " << UnicodeString(name.c_str()).toUtf8();
    return bytes;
}

std::string narrow(const std::wstring& text) { return UnicodeString(text.c_str()).toUtf8(); }

// ---------------------------------------------------------------- PE images

struct PeFacts {
    std::string error;  // empty when the headers could be read
    // These fields are filled as far as reading got. A 32-bit image, for example, leaves its
    // machine, characteristics and magic here next to the error "not a PE32+ image".
    WORD machine = 0;
    WORD characteristics = 0;
    WORD optionalMagic = 0;
    WORD subsystem = 0;
    // The DLL names as the import table spells them, in table order. The list stays empty, without
    // an error, when the image has no import directory.
    std::vector<std::string> imports;
};

template <class T>
bool readAt(const std::string& image, size_t offset, T& out)
{
    // Comparing the offset first keeps the unsigned subtraction from wrapping. In an image of 100
    // bytes a 4-byte value can be read at 96, but not at 97, where only 3 bytes remain. Adding the
    // size to the offset instead could overflow for a huge offset.
    if (offset > image.size() || image.size() - offset < sizeof(T)) return false;
    // Copying the bytes out avoids any demand on alignment, as headers may start at any offset in
    // the string.
    std::memcpy(&out, image.data() + offset, sizeof(T));
    return true;
}

PeFacts readPe(const std::string& image)
{
    // The path runs from the DOS header to the NT headers, then over the section table, which is
    // needed to turn the import directory's virtual addresses into positions in the file. The
    // image is only read as bytes and never loaded.
    PeFacts facts;
    // Returns a copy of the facts gathered so far, so the values read before the failure reach the
    // caller together with the reason.
    auto fail = [&facts](const char* why) {
        facts.error = why;
        return facts;
    };
    IMAGE_DOS_HEADER dos;
    if (!readAt(image, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return fail("no MZ header");
    IMAGE_NT_HEADERS64 nt;
    // e_lfanew is signed; a negative value turns into a huge offset here, which readAt refuses.
    size_t ntOffset = static_cast<size_t>(dos.e_lfanew);
    // Reading with the 64-bit layout is sound even before the format is known: the signature, the
    // file header and the magic lie at the same offsets in a 32-bit image. The fields after the
    // magic differ, which is why the magic is checked before the subsystem is taken.
    if (!readAt(image, ntOffset, nt) || nt.Signature != IMAGE_NT_SIGNATURE) return fail("no PE header");
    facts.machine = nt.FileHeader.Machine;
    facts.characteristics = nt.FileHeader.Characteristics;
    facts.optionalMagic = nt.OptionalHeader.Magic;
    if (facts.optionalMagic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) return fail("not a PE32+ image");
    facts.subsystem = nt.OptionalHeader.Subsystem;

    // The section table follows the optional header, whose length the file itself states. With the
    // NT headers at 128 and an optional header of 240 bytes, the table starts at 128 + 24 + 240 =
    // 392.
    size_t sections = ntOffset + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    // Translates a virtual address into a file offset through the section that contains it. If a
    // section is mapped at 0x3000 and its data lies at 0x1400 in the file, address 0x3010 gives
    // 0x1410. False means that no section covers the address or the table runs past the image.
    auto fileOffset = [&](DWORD rva, size_t& out) {
        for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER s;
            if (!readAt(image, sections + i * sizeof s, s)) return false;
            // The two sizes may differ either way: the raw size is rounded up to the file
            // alignment, and the virtual size may include memory without file data. The larger one
            // decides what belongs to the section.
            DWORD size = s.SizeOfRawData > s.Misc.VirtualSize ? s.SizeOfRawData : s.Misc.VirtualSize;
            // The first comparison guards the second: below the section's start the unsigned
            // difference would wrap to a large number.
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress < size) {
                out = s.PointerToRawData + (rva - s.VirtualAddress);
                return true;
            }
        }
        return false;
    };

    const IMAGE_DATA_DIRECTORY& importDir = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    size_t at = 0;
    // An import table that is absent or cannot be located is not an error here. The caller notices
    // it by the empty import list.
    if (importDir.VirtualAddress == 0 || !fileOffset(importDir.VirtualAddress, at)) return facts;
    // The table carries no count; a descriptor without a name ends it. The end of the image stops
    // the loop as well, because readAt then returns false.
    for (IMAGE_IMPORT_DESCRIPTOR d; readAt(image, at, d) && d.Name != 0; at += sizeof d) {
        size_t name = 0;
        // The position must lie inside the image before the name is read as a C string. The read
        // then stops at the name's own null or, at the latest, at the one that std::string keeps
        // behind its last byte.
        if (!fileOffset(d.Name, name) || name >= image.size()) return fail("bad import name");
        facts.imports.emplace_back(image.c_str() + name);
    }
    return facts;
}

bool inSystemFolder(const std::string& dll)
{
    wchar_t system[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too small,
    // so both cases mean there is no usable path.
    if (n == 0 || n >= MAX_PATH) return false;
    std::wstring path = std::wstring(system) + L"\\" + UnicodeString::fromUtf8(dll).c_str();
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// ---------------------------------------------------------------- language files

// A BSTR that frees itself.
struct Bstr {
    // Public so that its address can be handed to a COM method as the out parameter. It should
    // still be null at that point, since the method overwrites the pointer without freeing the old
    // string.
    BSTR value = nullptr;
    Bstr() = default;
    explicit Bstr(const std::wstring& text) : value(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    // SysFreeString accepts null, so an object that never received a string needs no special case.
    ~Bstr() { SysFreeString(value); }
    // A copy would hold the same BSTR, and both destructors would free it.
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    // A null BSTR counts as an empty string. The length comes from the BSTR's own prefix, so
    // embedded nulls are kept.
    std::wstring str() const { return value ? std::wstring(value, SysStringLen(value)) : std::wstring(); }
};

// One element of a parsed file: its name, its attributes and its element children.
struct Element {
    std::wstring name;
    std::map<std::wstring, std::wstring> attributes;
    std::vector<Element> children;

    // Tells a missing attribute from an empty one, which attr cannot do: it returns an empty
    // string for both.
    bool has(const wchar_t* attribute) const { return attributes.count(attribute) != 0; }
    std::wstring attr(const wchar_t* attribute) const
    {
        auto it = attributes.find(attribute);
        return it == attributes.end() ? std::wstring() : it->second;
    }
    const Element* child(const wchar_t* childName) const
    {
        // The first match wins. The pointer leads into this element's own vector, so it is valid
        // only while the tree lives unchanged.
        for (const Element& c : children)
            if (c.name == childName) return &c;
        return nullptr;
    }
};

Element toElement(IXMLDOMNode* node)
{
    // Copies the node and, by recursion, everything below it into plain values, so the tree can be
    // used after the document is released.
    Element element;
    Bstr name;
    node->get_nodeName(&name.value);
    element.name = name.str();

    ComPtr<IXMLDOMNamedNodeMap> attributes;
    long count = 0;
    // MSXML can report success and still hand back no map, hence the null check beside the
    // HRESULT.
    if (SUCCEEDED(node->get_attributes(attributes.GetAddressOf())) && attributes && SUCCEEDED(attributes->get_length(&count))) {
        for (long i = 0; i < count; ++i) {
            ComPtr<IXMLDOMNode> attribute;
            if (FAILED(attributes->get_item(i, attribute.GetAddressOf())) || !attribute) continue;
            Bstr attributeName, value;
            attribute->get_nodeName(&attributeName.value);
            attribute->get_text(&value.value);
            element.attributes[attributeName.str()] = value.str();
        }
    }

    ComPtr<IXMLDOMNodeList> children;
    long childCount = 0;
    if (SUCCEEDED(node->get_childNodes(children.GetAddressOf())) && children && SUCCEEDED(children->get_length(&childCount))) {
        for (long i = 0; i < childCount; ++i) {
            ComPtr<IXMLDOMNode> child;
            DOMNodeType type = NODE_INVALID;
            // Comments and text nodes are dropped, so callers can walk the children without
            // testing for them.
            if (SUCCEEDED(children->get_item(i, child.GetAddressOf())) && child && SUCCEEDED(child->get_nodeType(&type)) &&
                type == NODE_ELEMENT)
                element.children.push_back(toElement(child.Get()));
        }
    }
    return element;
}

struct Parsed {
    std::string error;  // empty when MSXML parsed the file
    Element root;
};

// Loads a file with MSXML 6, as the application's language manager will.
Parsed parseWithMsxml6(const std::wstring& path)
{
    Parsed parsed;
    auto fail = [&parsed](const std::string& why) {
        parsed.error = why;
        return parsed;
    };
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(L"Msxml2.DOMDocument.6.0", &clsid))) return fail("MSXML 6 is not registered");
    ComPtr<IXMLDOMDocument> document;
    // COM must be initialised on this thread by now. Each caller keeps a com_apartment alive
    // around the call, and all interface pointers here are released before the function returns.
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(document.GetAddressOf()))))
        return fail("cannot create an MSXML 6 document");
    // MSXML loads asynchronously by default. Switched off, load returns only when parsing is over,
    // so the result and the error code below are final.
    document->put_async(VARIANT_FALSE);

    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(path.c_str());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT hr = document->load(source, &loaded);
    // Frees the BSTR allocated for the path, which the VARIANT owns. It is done before the result
    // is examined, so the early returns below need no cleanup.
    VariantClear(&source);

    ComPtr<IXMLDOMParseError> parseError;
    long code = 0;
    if (SUCCEEDED(document->get_parseError(parseError.GetAddressOf())) && parseError) parseError->get_errorCode(&code);
    // The HRESULT alone is not enough: load answers a file it cannot parse with S_FALSE, which
    // FAILED does not count as a failure.
    if (FAILED(hr) || loaded != VARIANT_TRUE || code != 0) {
        Bstr reason;
        long line = 0;
        if (parseError) {
            parseError->get_reason(&reason.value);
            parseError->get_line(&line);
        }
        return fail("parse error " + std::to_string(code) + " at line " + std::to_string(line) + ": " + narrow(reason.str()));
    }
    ComPtr<IXMLDOMElement> root;
    if (FAILED(document->get_documentElement(root.GetAddressOf())) || !root) return fail("no root element");
    parsed.root = toElement(root.Get());
    return parsed;
}

// The ids the application and its library look up in a language file, from the lists that
// name them in the code.
std::set<int> requiredIds()
{
    // Being a set, it holds an id named in both lists only once.
    std::set<int> ids(std::begin(languageFileTextIds), std::end(languageFileTextIds));
    ids.insert(std::begin(messageBoxTextIds), std::end(messageBoxTextIds));
    return ids;
}

// Id to text of the "Stringresource" sections, in document order.
std::map<int, std::wstring> stringResources(const Element& root)
{
    std::map<int, std::wstring> texts;
    for (const Element& section : root.children) {
        if (section.name != L"Stringresource") continue;
        for (const Element& entry : section.children) {
            EXPECT_TRUE(entry.has(L"id") && entry.has(L"text")) << "an entry lacks its id or text";
            // The id has to start with a decimal number, as stoi throws otherwise, which gtest
            // reports as a failure of the test.
            int id = std::stoi(entry.attr(L"id"));
            // Checked before the assignment, because the map would silently replace the first text
            // with the second.
            EXPECT_EQ(texts.count(id), 0u) << "id " << id << " given twice";
            texts[id] = entry.attr(L"text");
        }
    }
    return texts;
}

const Element* formEntry(const Element& root, const wchar_t* name)
{
    // Null stands both for a file without a Forms section and for one without the wanted form. The
    // result points into root, which must outlive it.
    const Element* forms = root.child(L"Forms");
    if (!forms) return nullptr;
    for (const Element& form : forms->children)
        if (form.attr(L"name") == name) return &form;
    return nullptr;
}

const Element* mainFormEntry(const Element& root) { return formEntry(root, mainFormNames::form); }

// Whether the component is of the kind that the type keyword translates.
bool kindMatches(TComponent* component, const std::wstring& type)
{
    if (type == L"TLabel") return dynamic_cast<TLabel*>(component) != nullptr;
    if (type == L"TButton") return dynamic_cast<TButton*>(component) != nullptr;
    if (type == L"TBitButton") return dynamic_cast<TBitBtn*>(component) != nullptr;
    if (type == L"TMenuItem") return dynamic_cast<TMenuItem*>(component) != nullptr;
    if (type == L"TStatusBar") return dynamic_cast<TStatusBar*>(component) != nullptr;
    // An unknown keyword or a missing type attribute ends here and so fails the caller's check.
    return false;
}

class LanguageFile : public ::testing::TestWithParam<const wchar_t*> {
protected:
    com_apartment com;
};

}  // namespace

TEST(PayloadInputs, TheFolderHoldsTheEightInputsAndNothingElse)
{
    std::set<std::wstring> expected;
    for (const PayloadInput& input : payloadInputs) expected.insert(input.name);

    std::set<std::wstring> found;
    FolderEntries entries(inputsFolder().c_str());
    ASSERT_EQ(entries.error(), 0u) << "no folder " << narrow(inputsFolder());
    for (const FolderEntry& entry : entries) {
        if (!entry.isFolder()) {
            found.insert(entry.name.str());
            EXPECT_GT(entry.size, 0u) << narrow(entry.name.str()) << " is empty";
        }
    }
    // Comparing whole sets reports a missing input as well as a stray file. Subfolders were left
    // out above.
    EXPECT_EQ(found, expected);
}

TEST(PayloadInputs, ProgramsAndLibrariesAre64BitImagesThatNeedOnlySystemLibraries)
{
    for (const PayloadInput& input : payloadInputs) {
        if (input.kind == Kind::languageFile) continue;
        SCOPED_TRACE(narrow(input.name));
        PeFacts pe = readPe(readInput(input.name));
        ASSERT_EQ(pe.error, "");
        EXPECT_EQ(pe.machine, IMAGE_FILE_MACHINE_AMD64);
        EXPECT_EQ(pe.optionalMagic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
        if (input.kind == Kind::program) {
            EXPECT_EQ(pe.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
            EXPECT_EQ(pe.characteristics & IMAGE_FILE_DLL, 0);
        } else {
            EXPECT_NE(pe.characteristics & IMAGE_FILE_DLL, 0);
        }
        // The runtime is linked in: no libgcc, libstdc++ or winpthread DLL may be asked for.
        EXPECT_FALSE(pe.imports.empty());
        for (const std::string& dll : pe.imports) EXPECT_TRUE(inSystemFolder(dll)) << "imports " << dll;
    }
}

TEST(PayloadInputs, StandInLibrariesLoadAndNameThemselves)
{
    for (const wchar_t* library : {L"libeay32", L"libssl32"}) {
        SCOPED_TRACE(narrow(library));
        // The full path makes the loader take the file from the inputs folder rather than search
        // for a library of that name.
        HMODULE module = LoadLibraryW(inputPath(std::wstring(library) + L".dll").c_str());
        ASSERT_NE(module, nullptr) << "LoadLibraryW failed, error " << GetLastError();
        // Unloads on every way out, including the return hidden in a failing ASSERT below.
        scope_exit unload([module] { FreeLibrary(module); });
        using VersionFunction = const char* (*)();
        auto version = reinterpret_cast<VersionFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "vantrelStandInVersion")));
        ASSERT_NE(version, nullptr);
        std::string text = version();
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(text.rfind(narrow(library) + " stand-in", 0), 0u) << text;
    }
}

TEST_P(LanguageFile, IsUtf16LeWithByteOrderMarkAndCrLfLineEnds)
{
    std::string bytes = readInput(languageFileName(GetParam()));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);
    ASSERT_EQ(bytes.size() % 2, 0u) << "odd length: not UTF-16";
    // Without the mark, two bytes make one wchar_t: a file of 84 bytes gives (84 - 2) / 2 = 41
    // units.
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    std::memcpy(&text[0], bytes.data() + 2, bytes.size() - 2);

    // Surrogates only in pairs.
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        // A high surrogate must be followed by a low one. The pair D83D DE00 passes and both units
        // are stepped over, so any low surrogate met in the other branch has no partner.
        if (c >= 0xD800 && c <= 0xDBFF) {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) << "at " << i;
            ++i;
        } else {
            ASSERT_FALSE(c >= 0xDC00 && c <= 0xDFFF) << "lone low surrogate at " << i;
        }
    }
    // CR LF only, the last line included.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == L'\n') << "lone CR at " << i;
        }
        if (text[i] == L'\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == L'\r') << "lone LF at " << i;
        }
    }
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), L"\r\n");
    EXPECT_EQ(text.substr(0, text.find(L"\r\n")), L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
}

TEST_P(LanguageFile, ParsesWithMsxml6IntoTheLayoutOfTheLanguageFiles)
{
    ASSERT_TRUE(com.ok());
    Parsed parsed = parseWithMsxml6(inputPath(languageFileName(GetParam())));
    ASSERT_EQ(parsed.error, "");
    const Element& root = parsed.root;
    EXPECT_EQ(root.name, L"Tarnwick_IT_Solutions_ltd");
    EXPECT_EQ(root.attr(L"name"), L"vantrel downloader");

    // The main form: every translated component once, with its type keyword and a text.
    const Element* form = mainFormEntry(root);
    ASSERT_NE(form, nullptr) << "no form entry named " << narrow(mainFormNames::form) << " in the Forms section";
    EXPECT_EQ(form->attr(L"text"), L"vantrel downloader");
    // Two maps from component name to type keyword. Their comparison finds missing, surplus and
    // wrongly typed components at once, but not repeated ones, which is why count is asked before
    // each entry is stored.
    std::map<std::wstring, std::wstring> expectedTypes, types;
    for (const auto& component : mainFormNames::translated) expectedTypes[component.name] = component.type;
    for (const Element& component : form->children) {
        EXPECT_EQ(types.count(component.name), 0u) << narrow(component.name) << " given twice";
        types[component.name] = component.attr(L"type");
        EXPECT_FALSE(component.attr(L"text").empty()) << narrow(component.name);
    }
    EXPECT_EQ(types, expectedTypes);

    // Every element of every form names a component of the real form, in its exact letter
    // case, of the kind its keyword translates: translation skips any other without a word.
    TMainForm mainForm(nullptr);
    TAboutForm about(nullptr);
    TshowLogDlg logViewer(nullptr, 0);
    for (TForm* real : std::initializer_list<TForm*>{&mainForm, &about, &logViewer}) {
        SCOPED_TRACE(real->Name.toUtf8());
        const Element* entry = formEntry(root, real->Name.c_str());
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->attr(L"text").empty());
        for (const Element& component : entry->children) {
            SCOPED_TRACE(narrow(component.name));
            // The lookup may succeed for a name in other letter case, so the found component's own
            // name is compared as well.
            TComponent* found = real->FindComponent(UnicodeString(component.name.c_str()));
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->Name, UnicodeString(component.name.c_str())) << "names differ in letter case";
            EXPECT_TRUE(kindMatches(found, component.attr(L"type"))) << narrow(component.attr(L"type"));
        }
    }

    std::map<int, std::wstring> texts = stringResources(root);
    std::set<int> ids;
    for (const auto& entry : texts) {
        ids.insert(entry.first);
        EXPECT_FALSE(entry.second.empty()) << "id " << entry.first;
    }
    // Equality works in both directions: an id the code needs but the file lacks fails, and so
    // does an id that no list names.
    EXPECT_EQ(ids, requiredIds());
}

INSTANTIATE_TEST_SUITE_P(PayloadInputs, LanguageFile, ::testing::ValuesIn(languageCodes),
                         [](const ::testing::TestParamInfo<const wchar_t*>& code) { return narrow(code.param); });

TEST(PayloadInputs, EnglishFileCarriesTheTextsTheLibraryExpects)
{
    com_apartment com;
    Parsed parsed = parseWithMsxml6(inputPath(L"vantrelDL_gb.xml"));
    ASSERT_EQ(parsed.error, "");
    // The language manager appends a path to 31 and 32 and puts 33 after it.
    const std::map<int, std::wstring> expected = {
        {31, L"unable to open XML file "},   {32, L"error in opening file "},
        {33, L": language could not be set !"}, {34, L"Error while parsing XML file !"},
        {1001, L"O.K."},  {1002, L"Cancel"},  {1003, L"Yes"},  {1004, L"No"},  {1005, L"Retry"},
        {1010, L"Warning"}, {1011, L"Error"}, {1012, L"Information"}, {1013, L"Confirmation"}, {1014, L"Hint"},
        {1138, L"Unable to save file : "}, {1139, L"Unable to open logfile : [newline]"},
        {1310, L"getModulePath():GetModuleHandle returned "},
        {1311, L"Unable to retrieve default browser installation path from registry, key : "},
    };
    std::map<int, std::wstring> texts = stringResources(parsed.root);
    // For an id the file lacks, operator[] yields an empty text, so the check fails with the id
    // shown instead of throwing.
    for (const auto& entry : expected) EXPECT_EQ(texts[entry.first], entry.second) << "id " << entry.first;
}

TEST(PayloadInputs, LettersBeyondAsciiSurviveTheConversion)
{
    com_apartment com;
    struct Case {
        const wchar_t* code;
        int id;
        const wchar_t* text;
    } cases[] = {
        {L"de", 32, L"Fehler beim \u00d6ffnen der Datei "},
        {L"de", 1013, L"Best\u00e4tigung"},
        {L"fr", 1005, L"R\u00e9essayer"},
        {L"fr", 33, L" : la langue n'a pas pu \u00eatre d\u00e9finie !"},
        {L"es", 1003, L"S\u00ed"},
        {L"es", 34, L"\u00a1Error al analizar el archivo XML!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.code) + " " + std::to_string(c.id));
        Parsed parsed = parseWithMsxml6(inputPath(languageFileName(c.code)));
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(stringResources(parsed.root)[c.id], c.text);
    }
}

// The English file must say what the form says by itself, under the names it gives its
// components: translation skips any name the form does not own, without a word.
TEST(PayloadInputs, EnglishFormEntryMatchesTheApplicationsOwnForm)
{
    com_apartment com;
    Parsed parsed = parseWithMsxml6(inputPath(L"vantrelDL_gb.xml"));
    ASSERT_EQ(parsed.error, "");
    const Element* entry = mainFormEntry(parsed.root);
    ASSERT_NE(entry, nullptr);

    TMainForm form(nullptr);
    EXPECT_EQ(form.Name, UnicodeString(entry->attr(L"name").c_str()));
    EXPECT_EQ(form.Caption(), UnicodeString(entry->attr(L"text").c_str()));
    for (const Element& component : entry->children) {
        SCOPED_TRACE(narrow(component.name));
        TComponent* found = form.FindComponent(UnicodeString(component.name.c_str()));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Name, UnicodeString(component.name.c_str())) << "names differ in letter case";
        EXPECT_TRUE(kindMatches(found, component.attr(L"type")));
        UnicodeString own;
        // A status bar shows its text in panels, and the number attribute is the index of the
        // panel meant. It is tested before TControl because a status bar is a control too and
        // would otherwise be asked for its caption. Menu items are components but not controls, so
        // they come last.
        if (auto* bar = dynamic_cast<TStatusBar*>(found))
            own = bar->Panels().Items(std::stoi(component.attr(L"number")))->Text();
        else if (auto* control = dynamic_cast<TControl*>(found))
            own = control->Caption();
        else
            own = dynamic_cast<TMenuItem*>(found)->Caption();
        EXPECT_EQ(own, UnicodeString(component.attr(L"text").c_str()));
    }
}
