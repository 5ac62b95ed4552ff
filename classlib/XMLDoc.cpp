#include "XMLDoc.h"

#include <oleauto.h>

#include <cstring>
#include <string>

using Microsoft::WRL::ComPtr;

namespace Xml {
namespace {

// The MinGW import libraries carry no MSXML interface ids; these are the published ones.
const IID iidXMLDOMDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// A BSTR that frees itself.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const UnicodeString& text) : value_(SysAllocStringLen(text.c_str(), static_cast<UINT>(text.Length()))) {}
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return value_; }
    BSTR* put()
    {
        SysFreeString(value_);
        value_ = nullptr;
        return &value_;
    }
    UnicodeString text() const { return value_ ? UnicodeString(value_, static_cast<int>(SysStringLen(value_))) : UnicodeString(); }

private:
    BSTR value_ = nullptr;
};

UnicodeString hresultText(HRESULT hr)
{
    wchar_t buffer[16];
    wsprintfW(buffer, L"0x%08X", static_cast<unsigned>(hr));
    return UnicodeString(buffer);
}

// The parser's DLLs from the system folder, by full path, so that they and what they load
// (the URL and internet libraries) never come from beside the program: COM would load the
// registered name through a search that Wine does not restrict. Once per process; the
// modules stay loaded.
void loadParserFromSystemFolder()
{
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    for (const wchar_t* name : {L"\\msxml6.dll", L"\\msxml3.dll"})
        LoadLibraryExW((std::wstring(folder, length) + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

ComPtr<IXMLDOMDocument2> createParser()
{
    loadParserFromSystemFolder();
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(L"Msxml2.DOMDocument.6.0", &clsid);
    if (FAILED(hr)) throw EXMLDocError(_D("MSXML 6 is not registered (") + hresultText(hr) + _D(")"));
    ComPtr<IXMLDOMDocument2> document;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iidXMLDOMDocument2,
                          reinterpret_cast<void**>(document.GetAddressOf()));
    if (FAILED(hr)) throw EXMLDocError(_D("cannot create the XML parser (") + hresultText(hr) + _D(")"));
    // Language files are plain data: read synchronously, fetch nothing from outside.
    document->put_async(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    // No document type definitions: no entity expansion that could eat memory, no file
    // named by an entity. MSXML refuses them with this property; Wine's parser accepts the
    // property and ignores it, so the loaders also look before the parse and after it.
    VARIANT prohibit;
    VariantInit(&prohibit);
    prohibit.vt = VT_BOOL;
    prohibit.boolVal = VARIANT_TRUE;
    BSTR property = SysAllocString(L"ProhibitDTD");
    document->setProperty(property, prohibit);
    SysFreeString(property);
    return document;
}

// Our documents (language files) are a few kilobytes. A parsed document takes about ten
// times its file's size in memory, so a larger file than this is refused before it is read.
constexpr LONGLONG largestFile = 64LL << 20;

// A byte array for the parser's load, freed with it.
class ByteArray {
public:
    ByteArray() { VariantInit(&value_); }
    ~ByteArray() { VariantClear(&value_); }
    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;

    // Reads the whole file; EXMLDocError when it cannot be opened or read, or is too large.
    void read(const UnicodeString& fileName)
    {
        unique_hfile file(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) fail(fileName, _D("cannot be opened"));
        LARGE_INTEGER size;
        if (!GetFileSizeEx(file.get(), &size)) fail(fileName, _D("cannot be read"));
        if (size.QuadPart > largestFile)
            throw EXMLDocError(fileName + _D(": the file is larger than ") +
                               UnicodeString(static_cast<int>(largestFile >> 20)) + _D(" MB"));
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size.QuadPart));
        if (!array) throw EXMLDocError(fileName + _D(": no memory for the file's content"));
        value_.vt = VT_ARRAY | VT_UI1;
        value_.parray = array;
        size_ = 0;
        DWORD got = 0;
        while (size_ < static_cast<size_t>(size.QuadPart) &&
               ReadFile(file.get(), bytes() + size_, static_cast<DWORD>(size.QuadPart - size_), &got, nullptr) && got > 0)
            size_ += got;
        if (size_ < static_cast<size_t>(size.QuadPart)) fail(fileName, _D("cannot be read"));
    }

    unsigned char* bytes() const { return static_cast<unsigned char*>(value_.parray->pvData); }
    size_t size() const { return size_; }
    const VARIANT& variant() const { return value_; }

private:
    [[noreturn]] static void fail(const UnicodeString& fileName, const UnicodeString& what)
    {
        const DWORD code = GetLastError();
        UnicodeString message = fileName + _D(": the file ") + what;
        UnicodeString reason = SysErrorMessage(code);
        if (!reason.IsEmpty()) message += _D(" (") + reason + _D(")");
        throw EXMLDocError(message);
    }

    VARIANT value_;
    size_t size_ = 0;
};

// A file's bytes read as text from the start, one character code at a time. The width
// and byte order come from the first bytes: a byte-order mark, or the NUL beside the
// first character that UTF-16 without a mark shows. Everything else is read byte by
// byte, which shows the markup of every encoding that keeps ASCII as it is.
class ByteText {
public:
    ByteText(const unsigned char* bytes, size_t size) : bytes_(bytes), end_(size)
    {
        auto at = [this](size_t i) { return i < end_ ? bytes_[i] : -1; };
        if (at(0) == 0xFF && at(1) == 0xFE) {
            wide_ = true;
            pos_ = 2;
        } else if (at(0) == 0xFE && at(1) == 0xFF) {
            wide_ = bigEndian_ = true;
            pos_ = 2;
        } else if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
            pos_ = 3;
        } else if (at(0) > 0 && at(1) == 0) {
            wide_ = true;
        } else if (at(0) == 0 && at(1) > 0) {
            wide_ = bigEndian_ = true;
        }
    }

    // The next character code; -1 at the end.
    long next()
    {
        if (!wide_) return pos_ < end_ ? bytes_[pos_++] : -1;
        if (end_ - pos_ < 2) return -1;
        long first = bytes_[pos_++];
        long second = bytes_[pos_++];
        return bigEndian_ ? (first << 8 | second) : (second << 8 | first);
    }

private:
    const unsigned char* bytes_;
    size_t end_;
    size_t pos_ = 0;
    bool wide_ = false;
    bool bigEndian_ = false;
};

// Text held in memory, read like ByteText.
class MemoryText {
public:
    explicit MemoryText(const UnicodeString& text) : text_(text.str()) {}
    long next() { return pos_ < text_.size() ? static_cast<long>(text_[pos_++]) : -1; }

private:
    const WideStdString& text_;
    size_t pos_ = 0;
};

// Reads up to and including `pattern`; false when the text ends first.
template <class Text>
bool skipPast(Text& text, const char* pattern)
{
    const size_t length = std::strlen(pattern);
    std::string window;
    for (long c = text.next(); c >= 0; c = text.next()) {
        window += c < 0x80 ? static_cast<char>(c) : '\x7F';
        if (window.size() > length) window.erase(0, 1);
        if (window == pattern) return true;
    }
    return false;
}

// True when the text holds a markup declaration before its root element: "<!DOCTYPE",
// or any other "<!" that does not open a comment (nothing else may stand there). Reads
// past the XML declaration, processing instructions, comments and white space only; it
// stops at the root element, at anything else (the parser reports that) and at the end.
template <class Text>
bool declaresBeforeRoot(Text& text)
{
    for (;;) {
        long c = text.next();
        while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = text.next();
        if (c != '<') return false;
        c = text.next();
        if (c == '?') {
            if (!skipPast(text, "?>")) return false;
            continue;
        }
        if (c != '!') return false;
        if (text.next() != '-' || text.next() != '-') return true;
        if (!skipPast(text, "-->")) return false;
    }
}

[[noreturn]] void throwDeclarationError(const UnicodeString& source)
{
    throw EDOMParseError(source + _D(": a document type declaration is not allowed in this file"));
}

// The parser's own guard against document type declarations, for texts whose encoding
// the look ahead of the parse does not read. MSXML refuses them itself (ProhibitDTD);
// Wine's parser ignores that property and reads them.
void refuseDocumentType(IXMLDOMDocument2* document, const UnicodeString& source)
{
    ComPtr<IXMLDOMDocumentType> type;
    if (document->get_doctype(type.GetAddressOf()) == S_OK && type) throwDeclarationError(source);
}

// After a failed parse of text that was read: EDOMParseError, with the line of the fault
// where the parser gives one (MSXML does, Wine's parser does not).
[[noreturn]] void throwLoadError(IXMLDOMDocument2* document, const UnicodeString& source)
{
    ComPtr<IXMLDOMParseError> error;
    long line = 0;
    long code = 0;
    Bstr reason;
    if (SUCCEEDED(document->get_parseError(error.GetAddressOf())) && error) {
        error->get_line(&line);
        error->get_errorCode(&code);
        error->get_reason(reason.put());
    }
    UnicodeString message = source + _D(": ") + reason.text().Trim();
    if (line > 0) throw EDOMParseError(message + _D(" (line ") + UnicodeString(static_cast<int>(line)) + _D(")"));
    throw EDOMParseError(message + _D(" (") + hresultText(static_cast<HRESULT>(code)) + _D(")"));
}

}  // namespace

UnicodeString IXMLNode::NodeName() const
{
    Bstr name;
    if (!node_ || FAILED(node_->get_nodeName(name.put()))) return UnicodeString();
    return name.text();
}

UnicodeString IXMLNode::Text() const
{
    Bstr text;
    if (!node_ || FAILED(node_->get_text(text.put()))) return UnicodeString();
    return text.text();
}

IXMLNodeList IXMLNode::ChildNodes() const
{
    ComPtr<IXMLDOMNodeList> children;
    if (!node_ || FAILED(node_->get_childNodes(children.GetAddressOf()))) return IXMLNodeList();
    return IXMLNodeList(children);
}

IXMLNodeList IXMLNode::AttributeNodes() const
{
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    // Non-elements answer S_FALSE with no map.
    if (!node_ || node_->get_attributes(attributes.GetAddressOf()) != S_OK || !attributes) return IXMLNodeList();
    return IXMLNodeList(attributes);
}

bool IXMLNode::HasAttribute(const UnicodeString& name) const
{
    return static_cast<bool>(AttributeNodes().FindNode(name));
}

UnicodeString IXMLNode::Attribute(const UnicodeString& name) const
{
    return AttributeNodes().FindNode(name).Text();
}

int IXMLNodeList::Count() const
{
    long count = 0;
    if (children_) {
        if (walk_->count < 0 && FAILED(children_->get_length(&walk_->count))) walk_->count = -1;
        count = walk_->count;
    } else if (attributes_) {
        attributes_->get_length(&count);
    }
    return static_cast<int>(count < 0 ? 0 : count);
}

IXMLNode IXMLNodeList::Nodes(int index) const
{
    ComPtr<IXMLDOMNode> node;
    if (index < 0) return IXMLNode();
    HRESULT hr = S_FALSE;
    if (children_) {
        Walk& walk = *walk_;
        if (walk.node && index == walk.index) return IXMLNode(walk.node);
        if (walk.node && index == walk.index + 1)
            hr = walk.node->get_nextSibling(node.GetAddressOf());
        else
            hr = children_->get_item(index, node.GetAddressOf());
        if (hr == S_OK && node) {
            walk.index = index;
            walk.node = node;
        }
    } else if (attributes_) {
        hr = attributes_->get_item(index, node.GetAddressOf());
    }
    if (hr != S_OK || !node) return IXMLNode();
    return IXMLNode(node);
}

IXMLNode IXMLNodeList::FindNode(const UnicodeString& name) const
{
    if (attributes_) {
        ComPtr<IXMLDOMNode> node;
        Bstr key(name);
        if (attributes_->getNamedItem(key.get(), node.GetAddressOf()) != S_OK || !node) return IXMLNode();
        return IXMLNode(node);
    }
    int count = Count();
    for (int i = 0; i < count; ++i) {
        IXMLNode node = Nodes(i);
        if (node.NodeName() == name) return node;
    }
    return IXMLNode();
}

IXMLNode IXMLDocument::DocumentElement() const
{
    ComPtr<IXMLDOMElement> root;
    if (!document_ || document_->get_documentElement(root.GetAddressOf()) != S_OK || !root) return IXMLNode();
    // An element is a node: the pointer converts without a QueryInterface.
    return IXMLNode(ComPtr<IXMLDOMNode>(root.Get()));
}

IXMLDocumentPtr LoadXMLDocument(const UnicodeString& fileName)
{
    // A thread that already runs another apartment can still use the parser.
    IXMLDocumentPtr result(new IXMLDocument());
    ComPtr<IXMLDOMDocument2> document = createParser();
    // The parser gets the bytes, not the name: Wine's parser reads a named file in
    // pieces and takes time that grows faster than the file, a byte array in one go.
    ByteArray content;
    content.read(fileName);
    ByteText look(content.bytes(), content.size());
    if (declaresBeforeRoot(look)) throwDeclarationError(fileName);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT hr = document->load(content.variant(), &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE) throwLoadError(document.Get(), fileName);
    refuseDocumentType(document.Get(), fileName);
    result->document_ = document;
    return result;
}

IXMLDocumentPtr LoadXMLData(const UnicodeString& text)
{
    // A thread that already runs another apartment can still use the parser.
    IXMLDocumentPtr result(new IXMLDocument());
    ComPtr<IXMLDOMDocument2> document = createParser();
    MemoryText look(text);
    if (declaresBeforeRoot(look)) throwDeclarationError(_D("XML text"));
    Bstr data(text);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT hr = document->loadXML(data.get(), &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE) throwLoadError(document.Get(), _D("XML text"));
    refuseDocumentType(document.Get(), _D("XML text"));
    result->document_ = document;
    return result;
}

}  // namespace Xml
