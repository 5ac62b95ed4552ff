// Standard controls: labels, buttons, check boxes, edit boxes and memos.
#pragma once

#include "Controls.h"

#include <functional>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// The width of one line of text in the given font, as DrawText lays it out, in design units
// (rounded up from the pixels at the font's DPI).
int singleLineTextWidth(const TFont& font, const UnicodeString& text);

// Text painted by its parent; sizes itself to the text unless AutoSize is off. Without
// WordWrap, line breaks start new lines and the text is painted exactly as it was measured.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner) : TGraphicControl(owner) {}
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // Transparent labels show what lies beneath them; others fill their colour.
    bool Transparent = true;
    TAlignment Alignment = taLeftJustify;
    bool WordWrap = false;
    void Paint(HDC dc) override;

protected:
    void textChanged() override;
    void fontChanged() override;
    void adjustSize();

private:
    bool autoSize_ = true;
};

// A push button; OnClick on a click, on Space or on Return while it has the focus.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner) : TWinControl(owner) { TabStop = true; }
    // Return presses the form's default button when the focus is on no other button;
    // Escape presses its cancel button. Both are looked at while the form runs.
    bool Default = false;
    bool Cancel = false;

protected:
    void createParams(CreateParams& params) const override;
    void commandNotify(WORD code) override;
};

// What check boxes and radio buttons share: a checked state that is kept while there is
// no window and mirrored into the window once there is one.
class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* owner) : TWinControl(owner) { TabStop = true; }
    bool Checked() const;

protected:
    // A button window of the given style (BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON).
    void createButtonParams(CreateParams& params, DWORD style) const;
    void afterCreate() override;
    // Keeps the state and shows it in the window; raises no event.
    void storeChecked(bool checked);
    bool checked_ = false;
};

class TCheckBox : public TButtonControl {
public:
    using TButtonControl::TButtonControl;
    // A change raises OnClick, by the user or by the program alike.
    void SetChecked(bool checked);
    // The width that shows the box and the whole caption, in design units.
    int CaptionWidth() const;

protected:
    void createParams(CreateParams& params) const override;
    void commandNotify(WORD code) override;
};

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    TBorderStyle BorderStyle = bsSingle;
    TNotifyEvent OnChange;

protected:
    void createParams(CreateParams& params) const override;
    void commandNotify(WORD code) override;
    HBRUSH controlColor(HDC dc) override;
    bool readOnly_ = false;
};

class TMemo;

// The lines of a memo, read from and written to the edit control itself. A worker thread
// may use them too: its calls are carried out by the memo's window thread.
class TMemoLines : public TStrings {
public:
    explicit TMemoLines(TMemo& memo) : memo_(memo) {}
    int Count() const override;
    UnicodeString Get(int index) const override;
    void Put(int index, const UnicodeString& text) override;
    void Insert(int index, const UnicodeString& text) override;
    // One read of the memo's text gives the new line's index and where it goes.
    int Add(const UnicodeString& text) override;
    void Delete(int index) override;
    void Clear() override;
    void SetText(const UnicodeString& text) override;
    // Between BeginUpdate and EndUpdate, lines added at the end reach the window together at
    // EndUpdate: the edit control lays out its whole text again with every replacement.
    // Any other use of the lines or of the memo's text passes the waiting ones on first.
    void BeginUpdate() override;
    void EndUpdate() override;
    void flushPending() const;

private:
    // Runs `call` on the memo's window thread when the caller is another thread.
    bool forwarded(const std::function<void()>& call) const;
    int updateDepth_ = 0;
    mutable UnicodeString pending_;  // lines waiting for the window, each led by CR LF
    mutable int countWithPending_ = 0;
    // Inserts into the memo whose text is `current`, of `count` lines.
    void insertInto(const UnicodeString& current, int count, int index, const UnicodeString& text);
    void split(TStringList& lines) const;
    void join(const TStringList& lines);
    TMemo& memo_;
};

class TMemo : public TEdit {
public:
    explicit TMemo(TComponent* owner);
    TStrings* Lines() { return &lines_; }
    UnicodeString Text() const override;
    void SetText(const UnicodeString& text) override;
    // Raised for every line added or inserted, before the memo shows it (a run without
    // windows logs its progress lines through it).
    std::function<void(const UnicodeString& line)> OnLineAdded;
    TScrollStyle ScrollBars = ssNone;
    bool WordWrap = true;

protected:
    void createParams(CreateParams& params) const override;
    void afterCreate() override;

private:
    TMemoLines lines_;
};
