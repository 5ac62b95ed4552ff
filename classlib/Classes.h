// TObject, events, string lists and the component owner tree.
#pragma once

#include "SysUtils.h"

#include <functional>
#include <memory>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// Binds a handler member of `self` to an event: `btn->OnClick = bindEvent(this, &TForm1::btnClick)`.
template <class T>
TNotifyEvent bindEvent(T* self, void (T::*handler)(TObject*))
{
    return [self, handler](TObject* sender) { (self->*handler)(sender); };
}

// Encodings of text files as the string lists read and write them.
enum class TEncodingKind { Ansi, Utf8, Unicode /* UTF-16LE */ };

// An ordered list of lines. Positions are 0-based, as the class library's lists are.
class TStrings : public TObject {
public:
    virtual int Count() const = 0;
    virtual UnicodeString Get(int index) const = 0;
    virtual void Put(int index, const UnicodeString& text) = 0;
    virtual void Insert(int index, const UnicodeString& text) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    UnicodeString Strings(int index) const { return Get(index); }
    UnicodeString operator[](int index) const { return Get(index); }
    // Appends a line; returns its index.
    virtual int Add(const UnicodeString& text);
    void AddStrings(const TStrings& other);
    void Assign(const TStrings& other);
    // Case-insensitive, first match; -1 when absent.
    virtual int IndexOf(const UnicodeString& text) const;

    // Every line followed by CR LF.
    UnicodeString Text() const;
    // Splits at CR LF, CR or LF; a final line break adds no empty line.
    virtual void SetText(const UnicodeString& text);

    // Detects a UTF-8 or UTF-16LE byte-order mark, otherwise reads ANSI.
    // EFOpenError when the file cannot be opened.
    void LoadFromFile(const UnicodeString& fileName);
    // Lines end in CR LF; ANSI by default. EFCreateError when the file cannot be created.
    void SaveToFile(const UnicodeString& fileName, TEncodingKind encoding = TEncodingKind::Ansi) const;

    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
};

// BeginUpdate for a scope, EndUpdate at its end, also when an exception leaves it.
class ScopedStringsUpdate {
public:
    explicit ScopedStringsUpdate(TStrings& strings) : strings_(strings) { strings_.BeginUpdate(); }
    ~ScopedStringsUpdate() { strings_.EndUpdate(); }
    ScopedStringsUpdate(const ScopedStringsUpdate&) = delete;
    ScopedStringsUpdate& operator=(const ScopedStringsUpdate&) = delete;

private:
    TStrings& strings_;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    int Count() const override { return static_cast<int>(items_.size()); }
    UnicodeString Get(int index) const override;
    void Put(int index, const UnicodeString& text) override;
    void Insert(int index, const UnicodeString& text) override;
    void Delete(int index) override;
    void Clear() override { items_.clear(); }
    int IndexOf(const UnicodeString& text) const override;

    bool CaseSensitive = false;

private:
    void checkIndex(int index, int limit) const;
    std::vector<UnicodeString> items_;
};

// Text file I/O shared by the string lists and the INI, log and payload code.
namespace fileio {
// Reads a whole file; false when it cannot be opened or read.
bool readAll(const UnicodeString& fileName, std::string& bytes);
// Replaces a whole file; false when it cannot be created or written completely.
bool writeAll(const UnicodeString& fileName, const std::string& bytes);
}  // namespace fileio

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
    // Case-insensitive search among the directly owned components; nullptr when absent.
    TComponent* FindComponent(const UnicodeString& name) const;

    UnicodeString Name;
    long long Tag = 0;

protected:
    // Owned components are freed by their owner, last created first.
    void insertComponent(TComponent* child) { components_.push_back(child); }
    void removeComponent(TComponent* child);

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
    bool destroying_ = false;
};

// Creates a component that its owner frees.
template <class T>
T* makeComponent(TComponent* owner)
{
    return new T(owner);
}
