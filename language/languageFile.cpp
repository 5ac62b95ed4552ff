// Reading a loaded language file: the string table and the translation of forms.
#include "language/TLanguageSrc.h"

#include "ComCtrls.h"
#include "ComCtrls2.h"
#include "Menus.h"
#include "StdCtrls2.h"

#include <vector>

std::set<TForm*> formsList;
TLanguage* languageObj = nullptr;

namespace {

// An integer attribute: converted as soon as it is read, so a bad value fails even on an
// element whose component does not exist.
struct IntAttribute {
    bool present = false;
    int value = 0;
};

struct TextAttribute {
    bool present = false;
    UnicodeString value;
};

// What one component element of a form entry asks for.
struct ComponentElement {
    Xml::IXMLNode node;
    UnicodeString type;
    TextAttribute text, hint;
    IntAttribute width, height, top, left, right;
};

TextAttribute readText(const Xml::IXMLNodeList& attributes, const wchar_t* name)
{
    TextAttribute result;
    Xml::IXMLNode node = attributes.FindNode(name);
    if (node) {
        result.present = true;
        result.value = node.Text();
    }
    return result;
}

// EConvertError when present and not an integer.
IntAttribute readInt(const Xml::IXMLNodeList& attributes, const wchar_t* name)
{
    IntAttribute result;
    Xml::IXMLNode node = attributes.FindNode(name);
    if (node) {
        result.present = true;
        result.value = StrToInt(node.Text());
    }
    return result;
}

ComponentElement readElement(const Xml::IXMLNode& node, const Xml::IXMLNodeList& attributes)
{
    ComponentElement e;
    e.node = node;
    e.type = attributes.FindNode(_D("type")).Text();
    e.text = readText(attributes, _D("text"));
    e.hint = readText(attributes, _D("hint"));
    e.width = readInt(attributes, _D("width"));
    e.height = readInt(attributes, _D("height"));
    e.top = readInt(attributes, _D("top"));
    e.left = readInt(attributes, _D("left"));
    e.right = readInt(attributes, _D("right"));
    return e;
}

// --- Controls: the same steps for every kind, in an order of their own. ---

enum class Step { Text, MemoText, Hint, Width, Height, Top, Left, Right };

void applyStep(TControl& control, const ComponentElement& e, Step step)
{
    switch (step) {
    case Step::Text:
        if (e.text.present) control.SetText(e.text.value);
        break;
    case Step::MemoText:
        if (e.text.present) control.SetText(expandNewlineMarkers(e.text.value));
        break;
    case Step::Hint:
        if (e.hint.present) {
            control.Hint = e.hint.value;
            control.ShowHint = true;
        }
        break;
    case Step::Width:
        if (e.width.present) control.SetWidth(e.width.value);
        break;
    case Step::Height:
        if (e.height.present) control.SetHeight(e.height.value);
        break;
    case Step::Top:
        if (e.top.present) control.SetTop(e.top.value);
        break;
    case Step::Left:
        if (e.left.present) control.SetLeft(e.left.value);
        break;
    case Step::Right:
        // The distance of the right edge from the parent's right edge, measured on the
        // parent's outer width.
        if (e.right.present && control.Parent()) {
            int width = e.width.present ? e.width.value : control.Width();
            control.SetLeft(control.Parent()->Width() - e.right.value - width);
        }
        break;
    }
}

struct ControlKind {
    const wchar_t* keyword;
    std::vector<Step> steps;
};

// Any control takes these treatments; the keyword only chooses the steps and their order.
const std::vector<ControlKind>& controlKinds()
{
    using S = Step;
    static const std::vector<ControlKind> kinds = {
        {_D("TButton"), {S::Text, S::Width, S::Hint, S::Height, S::Top, S::Left, S::Right}},
        {_D("TBitButton"), {S::Text, S::Width, S::Hint, S::Height, S::Top, S::Left, S::Right}},
        {_D("TCheckBox"), {S::Text, S::Width, S::Hint, S::Height, S::Top, S::Left}},
        {_D("TGroupBox"), {S::Text, S::Width, S::Hint, S::Height, S::Top, S::Left}},
        {_D("TEdit"), {S::Text, S::Hint, S::Width, S::Height, S::Top, S::Left}},
        {_D("TLabel"), {S::Text, S::Hint, S::Width, S::Height, S::Top, S::Left}},
        {_D("TMemo"), {S::MemoText, S::Hint, S::Width, S::Height, S::Top, S::Left}},
        {_D("TRadioButton"), {S::Text, S::Hint, S::Width, S::Height, S::Top, S::Left}},
        {_D("TTabSheet"), {S::Text, S::Hint, S::Width, S::Height, S::Top, S::Left}},
        // Tool buttons show pictures: their captions are never translated.
        {_D("TToolButton"), {S::Width, S::Hint, S::Height, S::Top, S::Left}},
    };
    return kinds;
}

// --- Collections addressed by `number`: status-bar panels, header sections. ---

// Sets the text of item `index`; ERangeError when the index lies outside the collection.
using IndexedTextSetter = void (*)(TComponent& component, int index, const UnicodeString& text);

void setStatusPanelText(TComponent& component, int index, const UnicodeString& text)
{
    static_cast<TStatusBar&>(component).Panels().Items(index)->SetText(text);
}

void setHeaderSectionText(TComponent& component, int index, const UnicodeString& text)
{
    static_cast<THeaderControl&>(component).Sections().Items(index)->SetText(text);
}

void applyIndexedText(TComponent& component, const ComponentElement& e, IndexedTextSetter setter)
{
    Xml::IXMLNode numberNode = e.node.AttributeNodes().FindNode(_D("number"));
    if (!numberNode) return;
    int number = 0;
    try {
        number = StrToInt(numberNode.Text());
    } catch (const EConvertError& error) {
        TLanguage::MessageDlg(stringResList[idLanguageFileNotParsed] + _D(" ") + error.Message, mtError, TMsgDlgButtons{mbOK}, mbOK);
        return;
    }
    if (!e.text.present) return;
    try {
        setter(component, number, e.text.value);
    } catch (const Exception&) {
        // A panel or section that is not there: the element is ignored.
    }
}

// --- Menu items and list boxes. ---

// Menu items show no hint window of their own: the hint is set alone.
void applyMenuItem(TMenuItem& item, const ComponentElement& e)
{
    if (e.text.present) item.SetCaption(e.text.value);
    if (e.hint.present) item.Hint = e.hint.value;
}

// The "Items" children of a list box's element rename entries that the list already has:
// a child's position among all the element's children (comments and other elements count
// too) is the index of the entry that takes its `text`. A child without `text`, or whose
// index lies beyond the entries, changes nothing: the file never adds entries, since the
// program fills its lists itself and only their wording depends on the language. Texts
// are taken as written ("[newline]" has no meaning in a list entry).
void applyListBoxItems(TListBox& list, const ComponentElement& e)
{
    Xml::IXMLNodeList children = e.node.ChildNodes();
    TStrings& items = *list.Items();
    for (int i = 0; i < children.Count() && i < items.Count(); ++i) {
        Xml::IXMLNode child = children.Nodes(i);
        if (child.NodeName() != _D("Items")) continue;
        Xml::IXMLNodeList attributes = child.AttributeNodes();
        if (!attributes) continue;
        Xml::IXMLNode text = attributes.FindNode(_D("text"));
        if (text) items.Put(i, text.Text());
    }
}

// Components of other kinds than controls, found by the keyword and the component's class.
using OtherTreatment = void (*)(TComponent& component, const ComponentElement& e);

struct OtherKind {
    const wchar_t* keyword;
    OtherTreatment apply;
};

// Each treatment checks the component's class; a component of another kind changes nothing.
const std::vector<OtherKind>& otherKinds()
{
    static const std::vector<OtherKind> kinds = {
        {_D("TMenuItem"),
         [](TComponent& component, const ComponentElement& e) {
             if (auto* item = dynamic_cast<TMenuItem*>(&component)) applyMenuItem(*item, e);
         }},
        {_D("THeaderControl"),
         [](TComponent& component, const ComponentElement& e) {
             if (dynamic_cast<THeaderControl*>(&component)) applyIndexedText(component, e, setHeaderSectionText);
         }},
        {_D("TStatusBar"),
         [](TComponent& component, const ComponentElement& e) {
             if (dynamic_cast<TStatusBar*>(&component)) applyIndexedText(component, e, setStatusPanelText);
         }},
        {_D("TListBox"),
         [](TComponent& component, const ComponentElement& e) {
             if (auto* list = dynamic_cast<TListBox*>(&component)) applyListBoxItems(*list, e);
         }},
    };
    return kinds;
}

void applyElement(TComponent& component, const ComponentElement& e)
{
    for (const ControlKind& kind : controlKinds()) {
        if (e.type != kind.keyword) continue;
        if (auto* control = dynamic_cast<TControl*>(&component))
            for (Step step : kind.steps) applyStep(*control, e, step);
        return;
    }
    for (const OtherKind& kind : otherKinds()) {
        if (e.type == kind.keyword) {
            kind.apply(component, e);
            return;
        }
    }
    // Missing or unknown keyword: nothing to do.
}

void translateForm(TForm& form, const Xml::IXMLNode& entry)
{
    form.SetCaption(entry.Attribute(_D("text")));
    Xml::IXMLNodeList children = entry.ChildNodes();
    for (int i = 0; i < children.Count(); ++i) {
        Xml::IXMLNode child = children.Nodes(i);
        Xml::IXMLNodeList attributes = child.AttributeNodes();
        if (!attributes || child.NodeName() == _D("#comment")) continue;
        ComponentElement element = readElement(child, attributes);
        TComponent* component = form.FindComponent(child.NodeName());
        if (!component) continue;
        applyElement(*component, element);
    }
}

}  // namespace

bool TLanguage::createStringResMap(std::map<int, UnicodeString>* base)
{
    if (base && base != &stringResList) stringResList = *base;
    if (!xmlDoc || !xmlDoc->Active()) return false;

    Xml::IXMLNodeList sections = xmlDoc->DocumentElement().ChildNodes();
    for (int s = 0; s < sections.Count(); ++s) {
        Xml::IXMLNode section = sections.Nodes(s);
        if (section.NodeName() != _D("Stringresource")) continue;
        // Id and text carry over from one entry to the next within a section.
        UnicodeString id;
        UnicodeString text;
        Xml::IXMLNodeList entries = section.ChildNodes();
        for (int i = 0; i < entries.Count(); ++i) {
            Xml::IXMLNode entry = entries.Nodes(i);
            Xml::IXMLNodeList attributes = entry.AttributeNodes();
            Xml::IXMLNode textNode = attributes.FindNode(_D("text"));
            if (textNode) text = expandNewlineMarkers(textNode.Text());
            Xml::IXMLNode idNode = attributes.FindNode(_D("id"));
            if (idNode) id = idNode.Text();
            int key = 0;
            if (TryStrToInt(id, key)) stringResList[key] = text;
        }
    }
    return true;
}

void TLanguage::checkFormsSection(const Xml::IXMLDocumentPtr& document) const
{
    if (!document || !document->Active()) return;
    Xml::IXMLNode formsSection = document->DocumentElement().ChildNodes().FindNode(formsNodeName);
    if (!formsSection) return;
    Xml::IXMLNodeList formEntries = formsSection.ChildNodes();
    if (!formEntries) return;
    // Every form entry, also those of forms that are not open yet: a form opened later is
    // translated with this file without a further check.
    for (int i = 0; i < formEntries.Count(); ++i) {
        Xml::IXMLNodeList children = formEntries.Nodes(i).ChildNodes();
        if (!children) continue;
        for (int c = 0; c < children.Count(); ++c) {
            Xml::IXMLNode child = children.Nodes(c);
            Xml::IXMLNodeList attributes = child.AttributeNodes();
            if (!attributes || child.NodeName() == _D("#comment")) continue;
            readElement(child, attributes);
        }
    }
}

bool TLanguage::setFormLanguageStrings(TForm* form)
{
    if (!form) return false;
    // Registered first: a form shown before any file is loaded is translated on the next load.
    // A destroyed form leaves the list by itself, so a later change of language never
    // reaches a freed form.
    TForm::addDestroyListener([](TForm* destroyed) { formsList.erase(destroyed); });
    formsList.insert(form);
    if (!xmlDoc || !xmlDoc->Active()) return false;

    Xml::IXMLNode formsSection = xmlDoc->DocumentElement().ChildNodes().FindNode(formsNodeName);
    if (!formsSection) return true;
    Xml::IXMLNodeList formEntries = formsSection.ChildNodes();
    if (!formEntries) return false;

    for (int i = 0; i < formEntries.Count(); ++i) {
        Xml::IXMLNode entry = formEntries.Nodes(i);
        Xml::IXMLNodeList attributes = entry.AttributeNodes();
        if (!attributes || attributes.Count() == 0) continue;
        Xml::IXMLNode name = attributes.FindNode(_D("name"));
        if (!name || name.Text() != form->Name) continue;
        translateForm(*form, entry);
        break;
    }

    if (mainForm && mainForm->HandleAllocated()) PostMessageW(mainForm->Handle(), WM_FORM_TRANSLATED, 0, 0);
    return true;
}
