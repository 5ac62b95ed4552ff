// Read-only XML documents over MSXML 6 (COM): document, nodes and node lists.
#pragma once

#include "SysUtils.h"
#include "WinHandle.h"

#include <memory>

#include <msxml2.h>
#include <wrl/client.h>

// The MinGW headers declare an older COM interface named IXMLDocument (msxml.h), so our
// document classes live in their own namespace.
namespace Xml {

// The file could not be read as a document (missing, unreadable, no parser).
class EXMLDocError : public Exception {
public:
    using Exception::Exception;
};
// The parser read the file and found it not well-formed.
class EDOMParseError : public EXMLDocError {
public:
    using EXMLDocError::EXMLDocError;
};

class IXMLNodeList;

// A handle on one node; an empty handle stands for "no node".
class IXMLNode {
public:
    IXMLNode() = default;
    explicit IXMLNode(Microsoft::WRL::ComPtr<IXMLDOMNode> node) : node_(std::move(node)) {}
    explicit operator bool() const { return node_ != nullptr; }

    // "#comment" for comments, "#text" for text, the tag name for elements.
    UnicodeString NodeName() const;
    // The text of the node and its descendants; an attribute node's text is its value.
    UnicodeString Text() const;
    // Empty list when the node has no children.
    IXMLNodeList ChildNodes() const;
    // An empty handle for nodes that carry no attribute list (comments, text);
    // an element without attributes has a list of count 0.
    IXMLNodeList AttributeNodes() const;
    bool HasAttribute(const UnicodeString& name) const;
    // The attribute's value; empty when absent.
    UnicodeString Attribute(const UnicodeString& name) const;

private:
    Microsoft::WRL::ComPtr<IXMLDOMNode> node_;
};

// The children of a node, or its attributes. An empty handle counts 0 nodes.
// Documents are read-only, so a child list remembers its length and the node it gave out
// last: a walk by rising index steps from sibling to sibling instead of counting from the
// first child each time (MSXML under Wine counts), which keeps a walk over n children
// linear. Copies of a list share that memory.
class IXMLNodeList {
public:
    IXMLNodeList() = default;
    explicit IXMLNodeList(Microsoft::WRL::ComPtr<IXMLDOMNodeList> children)
        : children_(std::move(children)), walk_(std::make_shared<Walk>())
    {
    }
    explicit IXMLNodeList(Microsoft::WRL::ComPtr<IXMLDOMNamedNodeMap> attributes)
        : attributes_(std::move(attributes)) {}
    explicit operator bool() const { return children_ || attributes_; }

    int Count() const;
    // Empty handle outside 0..Count()-1.
    IXMLNode Nodes(int index) const;
    // The first node whose name equals `name` exactly; empty handle when none.
    IXMLNode FindNode(const UnicodeString& name) const;

private:
    struct Walk {
        long count = -1;  // not asked yet
        long index = -1;
        Microsoft::WRL::ComPtr<IXMLDOMNode> node;
    };
    Microsoft::WRL::ComPtr<IXMLDOMNodeList> children_;
    Microsoft::WRL::ComPtr<IXMLDOMNamedNodeMap> attributes_;
    std::shared_ptr<Walk> walk_;
};

// A parsed document. It keeps COM initialised on its thread for as long as it lives, so it
// is released on the thread that loaded it, after the nodes taken from it.
class IXMLDocument {
public:
    IXMLDocument(const IXMLDocument&) = delete;
    IXMLDocument& operator=(const IXMLDocument&) = delete;

    // A document that was parsed and has a root element.
    bool Active() const { return document_ != nullptr; }
    IXMLNode DocumentElement() const;

private:
    friend std::shared_ptr<IXMLDocument> LoadXMLDocument(const UnicodeString& fileName);
    friend std::shared_ptr<IXMLDocument> LoadXMLData(const UnicodeString& text);
    IXMLDocument() = default;
    // Declared first: released last, after the document.
    com_apartment com_;
    Microsoft::WRL::ComPtr<IXMLDOMDocument2> document_;
};

using IXMLDocumentPtr = std::shared_ptr<IXMLDocument>;

// Parses a file (the encoding as the parser detects it: byte-order mark, declaration).
// EDOMParseError when it is not well-formed or carries a document type declaration
// (refused before the parser sees it, so no entity is expanded and no file it names is
// read). EXMLDocError when the file cannot be read, or is larger than 64 MB (a parsed
// document takes about ten times its file's size in memory), or no parser is there.
IXMLDocumentPtr LoadXMLDocument(const UnicodeString& fileName);
// Parses text held in memory; the same errors.
IXMLDocumentPtr LoadXMLData(const UnicodeString& text);

}  // namespace Xml
