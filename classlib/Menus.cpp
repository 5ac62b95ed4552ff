#include "Menus.h"
#include "Forms.h"
#include "ImgList.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

// Menu commands arrive as WM_COMMAND with a 16-bit id. Ours lie above the dialog ids
// (IDOK, IDCANCEL, ...) that IsDialogMessage sends with a null control window.
constexpr UINT kFirstCommand = 0x8000;
constexpr UINT kLastCommand = 0xFFFF;

// Never destroyed: menu items owned by the application's forms are freed while static
// objects are being destroyed, and must still find these lists.
std::map<UINT, TMenuItem*>& commandTable()
{
    static auto* table = new std::map<UINT, TMenuItem*>;
    return *table;
}

// Hands out ids in rotation from 0x8000 to 0xFFFF and then starts over, skipping those still in
// the table. A freed id thus normally rests until the others have had their turn, so a late
// message for a destroyed item does not reach a new one. After 32768 failed tries every id is
// taken and the call throws.
UINT allocateCommand(TMenuItem* item)
{
    static UINT next = kFirstCommand;
    auto& table = commandTable();
    for (UINT tries = 0; tries <= kLastCommand - kFirstCommand; ++tries) {
        UINT id = next;
        next = next == kLastCommand ? kFirstCommand : next + 1;
        if (table.emplace(id, item).second) return id;
    }
    throw Exception(_D("Too many menu items"));
}

// Items whose release waits for the running click handler to return.
int g_clickDepth = 0;
// Filled by TMenuItem::Clear during a click. Like the command table it is never destroyed, because
// every item's destructor looks into it.
std::vector<TMenuItem*>& pendingRelease()
{
    static auto* items = new std::vector<TMenuItem*>;
    return *items;
}

void releasePending()
{
    auto& pending = pendingRelease();
    // Emptiness is tested afresh each round: deleting an item also frees the components it owns,
    // and their destructors may take further entries out of this list.
    while (!pending.empty()) {
        TMenuItem* item = pending.back();
        pending.pop_back();
        delete item;  // its destructor no longer finds itself in the list
    }
}

constexpr int kImageColumn = 22;  // room for a 16-pixel image or tick
constexpr int kTextGap = 6;

}  // namespace

// Translates bit by bit and drops bits that have no entry here. ODS_SELECTED with ODS_CHECKED
// gives 0x001 | 0x008 = 0x009.
TOwnerDrawState ownerDrawStateFrom(UINT itemState)
{
    static const std::pair<UINT, TOwnerDrawState> map[] = {
        {ODS_SELECTED, odSelected}, {ODS_GRAYED, odGrayed}, {ODS_DISABLED, odDisabled},
        {ODS_CHECKED, odChecked},   {ODS_FOCUS, odFocused}, {ODS_DEFAULT, odDefault},
        {ODS_HOTLIGHT, odHotLight}, {ODS_INACTIVE, odInactive}, {ODS_NOACCEL, odNoAccel},
        {ODS_NOFOCUSRECT, odNoFocusRect}};
    TOwnerDrawState state = 0;
    for (const auto& m : map)
        if (itemState & m.first) state |= m.second;
    return state;
}

// ---------------------------------------------------------------- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(allocateCommand(this)) {}

TMenuItem::~TMenuItem()
{
    auto& pending = pendingRelease();
    // The owner may free an item that is still waiting here; without this, releasePending would
    // delete it a second time.
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    commandTable().erase(command_);
    // Sub-items belong to their owners; they only leave this list.
    for (TMenuItem* child : items_) child->parent_ = nullptr;
    items_.clear();
    // Remove takes the item out of the parent's list before it triggers the rebuild, so the new
    // system menu no longer shows it.
    if (parent_) parent_->Remove(this);
}

void TMenuItem::changed()
{
    // Items in a tree that hangs under no menu find none, and their changes take effect when the
    // tree is inserted.
    if (TMenu* menu = GetParentMenu()) menu->rebuild();
}

void TMenuItem::SetCaption(const UnicodeString& caption)
{
    caption_ = caption;
    changed();
}

void TMenuItem::SetChecked(bool checked)
{
    if (checked == checked_) return;
    checked_ = checked;
    changed();
}

void TMenuItem::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    changed();
}

void TMenuItem::SetVisible(bool visible)
{
    if (visible == visible_) return;
    visible_ = visible;
    changed();
}

void TMenuItem::SetImageIndex(int index)
{
    if (index == imageIndex_) return;
    imageIndex_ = index;
    changed();
}

void TMenuItem::Click()
{
    // A copy: the handler may free this item, and with it OnClick.
    TNotifyEvent handler = OnClick;
    if (handler) handler(this);
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// Moves an item as well as adding one. The index counts positions before the move: with A, B, C,
// Insert(2, A) removes A from 0, lowers the index to 1 and gives B, A, C. All arguments are
// checked before anything changes, so a throw from these checks leaves both parents as they were.
void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item || item == this) throw std::invalid_argument("menu item");
    // A cycle would make the walk to the root in GetParentMenu endless.
    for (const TMenuItem* p = this; p; p = p->parent_)
        if (p == item) throw std::invalid_argument("a menu item cannot hold its own parent");
    if (index < 0 || index > Count()) throw std::out_of_range("menu item index");
    if (item->parent_) {
        TMenuItem* old = item->parent_;
        int at = old->IndexOf(item);
        old->items_.erase(old->items_.begin() + at);
        item->parent_ = nullptr;
        if (old == this && at < index) --index;
        // Within one parent the call at the end is enough; a different former parent may belong to
        // another menu that must drop the entry too.
        if (old != this) old->changed();
    }
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    changed();
}

void TMenuItem::Delete(int index)
{
    if (index < 0 || index >= Count()) throw std::out_of_range("menu item index");
    items_[static_cast<size_t>(index)]->parent_ = nullptr;
    items_.erase(items_.begin() + index);
    changed();
}

void TMenuItem::Remove(TMenuItem* item)
{
    int index = IndexOf(item);
    if (index >= 0) Delete(index);
}

void TMenuItem::Clear()
{
    std::vector<TMenuItem*> children;
    // The list is emptied and the parent links are cut before anything is freed, so the children's
    // destructors do not call Remove here and rebuild the menu once per child.
    children.swap(items_);
    for (TMenuItem* child : children) child->parent_ = nullptr;
    changed();
    if (g_clickDepth > 0) {
        auto& pending = pendingRelease();
        pending.insert(pending.end(), children.begin(), children.end());
        return;
    }
    for (TMenuItem* child : children) delete child;
}

TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* root = this;
    while (root->parent_) root = root->parent_;
    return root->menu_;
}

int TMenuItem::menuDpi() const
{
    auto* menu = dynamic_cast<TMainMenu*>(GetParentMenu());
    // An item outside a main menu, or in one that no form shows, falls back to startDpi().
    return menu && menu->Form() ? menu->Form()->PixelsPerInch() : startDpi();
}

bool TMenuItem::ownerDrawn() const
{
    if (OnMeasureItem || OnAdvancedDrawItem) return true;
    TMenu* menu = GetParentMenu();
    return menu && menu->OwnerDraw;
}

// Recurses into sub-items and leaves hidden ones out, so positions in the system menu can differ
// from those in items_. Entries must therefore be matched by id, not by position.
void TMenuItem::appendEntries(HMENU menu) const
{
    for (const TMenuItem* item : items_) {
        if (!item->visible_) continue;
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_DATA | MIIM_STRING;
        info.wID = item->command_;
        // The id rather than a pointer: a measure or draw message for an item already freed then
        // finds nothing in the table instead of a dangling address.
        info.dwItemData = item->command_;
        info.fState = (item->checked_ ? MFS_CHECKED : 0u) | (item->enabled_ ? 0u : MFS_DISABLED);
        if (item->caption_ == UnicodeString(_D("-"))) info.fType = MFT_SEPARATOR;
        if (item->ownerDrawn()) info.fType |= MFT_OWNERDRAW;
        info.dwTypeData = const_cast<wchar_t*>(item->caption_.c_str());
        info.cch = static_cast<UINT>(item->caption_.Length());
        if (!item->items_.empty()) {
            HMENU popup = CreatePopupMenu();
            if (!popup) throw EOSError(_D("CreatePopupMenu failed: ") + SysErrorMessage(GetLastError()));
            item->appendEntries(popup);
            info.fMask |= MIIM_SUBMENU;
            info.hSubMenu = popup;
        }
        // Until this succeeds the popup belongs to no menu and has to be destroyed here;
        // afterwards it goes with the menu that holds it. The error code is read first because
        // DestroyMenu may overwrite it.
        if (!InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &info)) {
            DWORD error = GetLastError();
            if (info.hSubMenu) DestroyMenu(info.hSubMenu);
            throw EOSError(_D("InsertMenuItem failed: ") + SysErrorMessage(error));
        }
    }
}

// Proposes a size and lets the handler change it last. Where scaling changes nothing, a caption 50
// pixels wide needs 22 + 6 + 50 + 6 = 84. A separator asks for no width, leaving the popup's width
// to the other entries.
void TMenuItem::measure(HDC dc, int dpi, int& width, int& height)
{
    TCanvas canvas(dc);
    canvas.Font().SetPixelsPerInch(dpi);
    if (caption_ == UnicodeString(_D("-"))) {
        width = 0;
        height = scaleToDpi(8, dpi);
    } else {
        width = scaleToDpi(kImageColumn + kTextGap, dpi) + canvas.TextWidth(caption_) + scaleToDpi(kTextGap, dpi);
        height = std::max(scaleToDpi(20, dpi), canvas.TextHeight(_D("Wg")) + scaleToDpi(6, dpi));
    }
    TMenuMeasureItemEvent handler = OnMeasureItem;
    if (handler) handler(this, &canvas, width, height);
}

void TMenuItem::defaultDraw(TCanvas& canvas, const RECT& rect, TOwnerDrawState state) const
{
    bool selected = (state & odSelected) != 0;
    canvas.BrushColor = selected ? (clSystemColor | COLOR_HIGHLIGHT) : (clSystemColor | COLOR_MENU);
    canvas.FillRect(rect);
    if (caption_ == UnicodeString(_D("-"))) {
        RECT line = rect;
        // The etched line is two pixels thick: in a rectangle from 0 to 8 it starts at 3 and
        // covers rows 3 and 4, the middle.
        line.top = (rect.top + rect.bottom) / 2 - 1;
        DrawEdge(canvas.Handle(), &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    TMenu* menu = GetParentMenu();
    const int dpi = canvas.PixelsPerInch();
    // An index outside the image list just leaves the column empty; the text keeps its place.
    if (menu && menu->Images && imageIndex_ >= 0 && imageIndex_ < menu->Images->Count()) {
        int top = rect.top + (rect.bottom - rect.top - scaleToDpi(menu->Images->Height(), dpi)) / 2;
        menu->Images->Draw(canvas.Handle(), rect.left + scaleToDpi(3, dpi), top, imageIndex_, enabled_, dpi);
    }
    bool grayed = (state & (odGrayed | odDisabled)) != 0;
    // Grayed wins over selected, so a disabled entry under the highlight keeps its gray text.
    canvas.Font().SetColor(clSystemColor | (grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    int top = rect.top + (rect.bottom - rect.top - canvas.TextHeight(caption_)) / 2;
    canvas.TextOut(rect.left + scaleToDpi(kImageColumn + kTextGap, dpi), top, caption_);
}

TMenuItem* TMenuItem::fromCommand(UINT command)
{
    auto& table = commandTable();
    auto it = table.find(command);
    return it == table.end() ? nullptr : it->second;
}

bool TMenuItem::dispatchCommand(UINT command)
{
    TMenuItem* item = fromCommand(command);
    // An item taken out of its menu keeps its id, so a command still on its way to it is found but
    // not clicked.
    if (!item || !item->GetParentMenu()) return false;
    // Counts nested clicks, as when a handler runs a message loop and another entry is chosen. The
    // inner click goes from 2 to 1 and frees nothing; only the outer one, from 1 to 0, releases
    // the waiting items.
    ++g_clickDepth;
    scope_exit leave([] {
        if (--g_clickDepth == 0) releasePending();
    });
    item->Click();  // the item may be gone after this
    return true;
}

bool TMenuItem::dispatchMeasure(HWND window, MEASUREITEMSTRUCT& measure)
{
    if (measure.CtlType != ODT_MENU) return false;
    TMenuItem* item = fromCommand(static_cast<UINT>(measure.itemData));
    if (!item) return false;
    const unique_window_dc windowDC(window);
    const HDC dc = windowDC.get();
    const int dpi = item->menuDpi();
    NONCLIENTMETRICSW metrics = {};
    unique_hfont font;
    if (nonClientMetricsForDpi(metrics, dpi)) font.reset(CreateFontIndirectW(&metrics.lfMenuFont));
    unique_select_object selected(dc, font ? font.get() : GetStockObject(DEFAULT_GUI_FONT));
    int width = 0, height = 0;
    item->measure(dc, dpi, width, height);
    measure.itemWidth = static_cast<UINT>(std::max(0, width));
    measure.itemHeight = static_cast<UINT>(std::max(0, height));
    return true;
}

bool TMenuItem::dispatchDraw(const DRAWITEMSTRUCT& draw)
{
    if (draw.CtlType != ODT_MENU) return false;
    TMenuItem* item = fromCommand(static_cast<UINT>(draw.itemData));
    if (!item) return false;
    // Whatever the handler or the painter selects into the system's DC is undone on leaving. The
    // canvas is declared later and is therefore gone before the DC is restored.
    int saved = SaveDC(draw.hDC);
    scope_exit restore([&] { RestoreDC(draw.hDC, saved); });
    TCanvas canvas(draw.hDC);
    canvas.Font().SetPixelsPerInch(item->menuDpi());
    TOwnerDrawState state = ownerDrawStateFrom(draw.itemState);
    TAdvancedMenuDrawItemEvent handler = item->OnAdvancedDrawItem;
    if (handler) handler(item, &canvas, draw.rcItem, state);
    else item->defaultDraw(canvas, draw.rcItem, state);
    return true;
}

void TMenuItem::refreshPopup(HMENU popup)
{
    int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        if (!GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &info)) continue;
        TMenuItem* item = fromCommand(static_cast<UINT>(info.dwItemData));
        if (!item) continue;
        // Only the owner-draw bit is switched, in either direction; other type bits, such as the
        // separator's, stay as they were read.
        UINT type = item->ownerDrawn() ? (info.fType | MFT_OWNERDRAW) : (info.fType & ~static_cast<UINT>(MFT_OWNERDRAW));
        if (type == info.fType) continue;
        info.fMask = MIIM_FTYPE;
        info.fType = type;
        SetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &info);
    }
}

// ---------------------------------------------------------------- TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(makeComponent<TMenuItem>(this))
{
    // Only the root gets this link; it ends the walk in GetParentMenu and lets changed() reach the
    // menu.
    items_->menu_ = this;
}

TMenu::~TMenu()
{
    // The root item is owned by the menu and freed with it; it must not call back.
    items_->menu_ = nullptr;
}

HMENU TMenu::Handle()
{
    if (stale_ || !handle_) {
        // Built aside first: if an entry fails, the exception leaves the former handle and the
        // stale mark in place, and the next call tries again. Success destroys the former menu, so
        // callers should not keep an earlier handle across changes.
        unique_hmenu fresh(createMenuHandle());
        if (!fresh) throw EOSError(_D("CreateMenu failed: ") + SysErrorMessage(GetLastError()));
        items_->appendEntries(fresh.get());
        handle_ = std::move(fresh);
        stale_ = false;
    }
    return handle_.get();
}

// Only marks, so a series of changes costs one build at the next Handle().
void TMenu::rebuild() { stale_ = true; }

// ---------------------------------------------------------------- TMainMenu

TMainMenu::~TMainMenu()
{
    if (form_) form_->SetMenu(nullptr);
}

void TMainMenu::rebuild()
{
    TMenu::rebuild();
    // Without a window the stale mark is enough. With one, each change builds and installs a whole
    // new bar at once.
    if (!form_ || !form_->HandleAllocated()) return;
    // The window shows the new bar before the old one is destroyed.
    unique_hmenu old(handle_.release());
    ::SetMenu(form_->Handle(), Handle());
    DrawMenuBar(form_->Handle());
}
