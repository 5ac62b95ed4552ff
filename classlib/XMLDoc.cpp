#include "XMLDoc.h"

#include <oleauto.h>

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

ComPtr<IXMLDOMDocument2> createParser()
{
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
    // No document type definitions: no entity expansion that could eat memory.
    VARIANT prohibit;
    VariantInit(&prohibit);
    prohibit.vt = VT_BOOL;
    prohibit.boolVal = VARIANT_TRUE;
    BSTR property = SysAllocString(L"ProhibitDTD");
    document->setProperty(property, prohibit);
    SysFreeString(property);
    return document;
}

// True when the file can be opened for reading.
bool readable(const UnicodeString& fileName)
{
    unique_hfile file(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

// After a failed load: EDOMParseError when the parser got as far as reading text,
// EXMLDocError when the source could not be read at all. MSXML gives the line of the
// fault; Wine's parser reports no line, so a source that could be read counts as read.
[[noreturn]] void throwLoadError(IXMLDOMDocument2* document, const UnicodeString& source, bool sourceRead)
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
    if (sourceRead) throw EDOMParseError(message + _D(" (") + hresultText(static_cast<HRESULT>(code)) + _D(")"));
    throw EXMLDocError(message + _D(" (") + hresultText(static_cast<HRESULT>(code)) + _D(")"));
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
    if (children_) children_->get_length(&count);
    else if (attributes_) attributes_->get_length(&count);
    return static_cast<int>(count);
}

IXMLNode IXMLNodeList::Nodes(int index) const
{
    ComPtr<IXMLDOMNode> node;
    if (index < 0) return IXMLNode();
    HRESULT hr = S_FALSE;
    if (children_) hr = children_->get_item(index, node.GetAddressOf());
    else if (attributes_) hr = attributes_->get_item(index, node.GetAddressOf());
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
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocStringLen(fileName.c_str(), static_cast<UINT>(fileName.Length()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT hr = document->load(source, &loaded);
    VariantClear(&source);
    if (FAILED(hr) || loaded != VARIANT_TRUE) throwLoadError(document.Get(), fileName, readable(fileName));
    result->document_ = document;
    return result;
}

IXMLDocumentPtr LoadXMLData(const UnicodeString& text)
{
    // A thread that already runs another apartment can still use the parser.
    IXMLDocumentPtr result(new IXMLDocument());
    ComPtr<IXMLDOMDocument2> document = createParser();
    Bstr data(text);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT hr = document->loadXML(data.get(), &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE) throwLoadError(document.Get(), _D("XML text"), true);
    result->document_ = document;
    return result;
}

}  // namespace Xml
