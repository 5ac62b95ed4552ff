/*
 * Builds the text operations of a string list on a few virtual primitives and keeps the tree of
 * components that own one another. Loading decodes a file's bytes to one string and splits it into
 * lines through SetText; saving joins the lines through Text and encodes the result. TStringList
 * supplies the primitives over a vector and checks indexes before touching it. A component
 * registers with its owner on construction and leaves it on destruction, so either of the two may
 * be deleted first.
 */
#include "Classes.h"

#include <algorithm>
#include <cstdio>

int TStrings::Add(const UnicodeString& text)
{
    int at = Count();
    Insert(at, text);
    return at;
}

void TStrings::AddStrings(const TStrings& other)
{
    BeginUpdate();
    for (int i = 0; i < other.Count(); ++i) Add(other.Get(i));
    EndUpdate();
}

void TStrings::Assign(const TStrings& other)
{
    // Clear would empty the source before it is copied.
    if (&other == this) return;
    BeginUpdate();
    Clear();
    AddStrings(other);
    EndUpdate();
}

int TStrings::IndexOf(const UnicodeString& text) const
{
    UnicodeString wanted = text.LowerCase();
    for (int i = 0; i < Count(); ++i)
        if (Get(i).LowerCase() == wanted) return i;
    return -1;
}

UnicodeString TStrings::Text() const
{
    UnicodeString out;
    for (int i = 0; i < Count(); ++i) {
        out += Get(i);
        out += _D("\r\n");
    }
    return out;
}

void TStrings::SetText(const UnicodeString& text)
{
    BeginUpdate();
    Clear();
    const WideStdString& s = text.str();
    size_t start = 0;
    size_t i = 0;
    // start marks where the current line begins. "a\r\n\nb" gives "a", "" and "b": the CR at 1
    // takes the LF at 2 with it and start becomes 3, where the next LF ends an empty line.
    while (i < s.size()) {
        if (s[i] == _D('\r') || s[i] == _D('\n')) {
            Add(UnicodeString(s.substr(start, i - start)));
            if (s[i] == _D('\r') && i + 1 < s.size() && s[i + 1] == _D('\n')) ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < s.size()) Add(UnicodeString(s.substr(start)));
    EndUpdate();
}

void TStrings::LoadFromFile(const UnicodeString& fileName)
{
    std::string bytes;
    // Reading comes before SetText, so a failed open leaves the present lines as they were.
    if (!fileio::readAll(fileName, bytes))
        throw EFOpenError(_D("Cannot open file \"") + fileName + _D("\"."));
    UnicodeString text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // Two bytes make one unit, low byte first: 41 00 becomes 0x0041. An odd last byte is
        // dropped.
        WideStdString wide((bytes.size() - 2) / 2, 0);
        for (size_t i = 0; i < wide.size(); ++i)
            wide[i] = static_cast<WideChar>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                            (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
        text = UnicodeString(std::move(wide));
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text = UnicodeString::fromUtf8(bytes.substr(3));
    } else {
        text = UnicodeString(AnsiString(bytes));
    }
    SetText(text);
}

void TStrings::SaveToFile(const UnicodeString& fileName, TEncodingKind encoding) const
{
    UnicodeString text = Text();
    std::string bytes;
    // Utf8 and Unicode write the mark that LoadFromFile looks for; Ansi writes none.
    switch (encoding) {
    case TEncodingKind::Ansi: bytes = AnsiString(text).str(); break;
    case TEncodingKind::Utf8: bytes = "\xEF\xBB\xBF" + text.toUtf8(); break;
    case TEncodingKind::Unicode:
        bytes = "\xFF\xFE";
        for (WideChar c : text.str()) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>((c >> 8) & 0xFF);
        }
        break;
    }
    if (!fileio::writeAll(fileName, bytes))
        throw EFCreateError(_D("Cannot create file \"") + fileName + _D("\"."));
}

// The limit is inclusive. Access passes Count() - 1, which is -1 for an empty list and so rejects
// every index; Insert passes Count() to allow appending.
void TStringList::checkIndex(int index, int limit) const
{
    if (index < 0 || index > limit)
        throw EStringListError(_D("List index out of bounds (") + UnicodeString(index) + _D(")"));
}

UnicodeString TStringList::Get(int index) const
{
    checkIndex(index, Count() - 1);
    return items_[static_cast<size_t>(index)];
}

void TStringList::Put(int index, const UnicodeString& text)
{
    checkIndex(index, Count() - 1);
    items_[static_cast<size_t>(index)] = text;
}

void TStringList::Insert(int index, const UnicodeString& text)
{
    checkIndex(index, Count());
    items_.insert(items_.begin() + index, text);
}

void TStringList::Delete(int index)
{
    checkIndex(index, Count() - 1);
    items_.erase(items_.begin() + index);
}

int TStringList::IndexOf(const UnicodeString& text) const
{
    if (!CaseSensitive) return TStrings::IndexOf(text);
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)] == text) return i;
    return -1;
}

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_) owner_->insertComponent(this);
}

TComponent::~TComponent()
{
    destroying_ = true;
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        // The child is already off the list; without an owner, its destructor doesn't call back
        // into this one.
        last->owner_ = nullptr;
        delete last;
    }
    if (owner_) owner_->removeComponent(this);
}

void TComponent::removeComponent(TComponent* child)
{
    if (destroying_) return;
    components_.erase(std::remove(components_.begin(), components_.end(), child), components_.end());
}

TComponent* TComponent::FindComponent(const UnicodeString& name) const
{
    // Unnamed components have an empty Name and would match.
    if (name.IsEmpty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->Name, name)) return c;
    return nullptr;
}
