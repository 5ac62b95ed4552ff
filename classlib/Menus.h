// Menus: the item tree, the main menu that a form shows, clicks and owner drawing.
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <functional>
#include <vector>

class TForm;
class TImageList;
class TMenu;

// Owner-draw state of a menu entry, one bit per kind.
enum TOwnerDrawStateKind : unsigned {
    odSelected = 0x001, odGrayed = 0x002, odDisabled = 0x004, odChecked = 0x008, odFocused = 0x010,
    odDefault = 0x020, odHotLight = 0x040, odInactive = 0x080, odNoAccel = 0x100, odNoFocusRect = 0x200
};
using TOwnerDrawState = unsigned;
// The state bits of a DRAWITEMSTRUCT (ODS_*) as the draw handlers see them.
TOwnerDrawState ownerDrawStateFrom(UINT itemState);

// Measure: the handler may change the proposed width and height of the entry. Menu entries
// are measured and drawn in pixels at the DPI of the form that shows the menu, which the
// canvas tells (TCanvas::PixelsPerInch); its font is made for that DPI.
using TMenuMeasureItemEvent = std::function<void(TObject* sender, TCanvas* canvas, int& width, int& height)>;
// Draw: the handler paints the whole entry within the rectangle.
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* sender, TCanvas* canvas, const RECT& rect, TOwnerDrawState state)>;

// One menu entry; an entry with sub-items opens a submenu. Owned by any component (often
// the form, so that FindComponent finds it by Name); a parent item only lists it.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    UnicodeString Caption() const { return caption_; }
    // "-" makes a separator.
    void SetCaption(const UnicodeString& caption);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // Index into the menu's Images; -1: no image.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    UnicodeString Hint;

    TNotifyEvent OnClick;
    TMenuMeasureItemEvent OnMeasureItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
    // Raises OnClick.
    virtual void Click();

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
    TMenuItem* Parent() const { return parent_; }
    int IndexOf(const TMenuItem* item) const;
    // Appends an item, taking it from its former parent; std::out_of_range on a bad index.
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out of the list without freeing it.
    void Delete(int index);
    void Remove(TMenuItem* item);
    // Frees every sub-item. While a menu click is being handled the sub-items leave the
    // menu at once and are freed after the click's handler returns.
    void Clear();

    // The menu that shows the item (through its parents), or nullptr.
    TMenu* GetParentMenu() const;
    // The command id of the item's menu entry (WM_COMMAND, itemID, itemData).
    UINT Command() const { return command_; }
    // Drawn by its handlers or the menu's default painter rather than by the system.
    bool ownerDrawn() const;

    // Routing from the window procedure of the form that shows the menu; false when the
    // message is not for one of our items.
    static TMenuItem* fromCommand(UINT command);
    static bool dispatchCommand(UINT command);
    static bool dispatchMeasure(HWND window, MEASUREITEMSTRUCT& measure);
    static bool dispatchDraw(const DRAWITEMSTRUCT& draw);
    // Before a submenu opens: handlers set after the last change make its entries owner-drawn.
    static void refreshPopup(HMENU popup);

private:
    friend class TMenu;
    void changed();
    void appendEntries(HMENU menu) const;
    void measure(HDC dc, int dpi, int& width, int& height);
    // The DPI of the form that shows the menu.
    int menuDpi() const;
    void defaultDraw(TCanvas& canvas, const RECT& rect, TOwnerDrawState state) const;

    UnicodeString caption_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    int imageIndex_ = -1;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  // only on a menu's root item
    std::vector<TMenuItem*> items_;
    UINT command_ = 0;
};

// A menu: a root item whose sub-items are the entries.
class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    // The root item, owned by the menu; its sub-items are the menu's entries.
    TMenuItem* Items() const { return items_; }
    // Images for the entries' ImageIndex (not owned).
    TImageList* Images = nullptr;
    // Every entry owner-drawn, not only those with a handler.
    bool OwnerDraw = false;
    // The system menu, rebuilt after each change.
    HMENU Handle();

protected:
    friend class TMenuItem;
    virtual HMENU createMenuHandle() const = 0;
    // Called after the item tree changed.
    virtual void rebuild();
    unique_hmenu handle_;
    bool stale_ = true;

private:
    TMenuItem* items_;
};

// A form's menu bar. TForm::SetMenu shows it.
class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
    ~TMainMenu() override;
    TForm* Form() const { return form_; }

protected:
    HMENU createMenuHandle() const override { return CreateMenu(); }
    void rebuild() override;

private:
    friend class TForm;
    TForm* form_ = nullptr;
};
