// Menus and image lists: the item tree, the menu bar a form shows, clicks (also those that
// free their own item), owner drawing and 32-bit images with alpha.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "classlib/ImgList.h"
#include "classlib/Menus.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 32-bit top-down DIB section, `count` images wide, each pixel given as 0xAARRGGBB
// (premultiplied) by `pixel(image, x, y)`.
unique_hbitmap makeStrip(int count, int size, const std::function<DWORD(int, int, int)>& pixel)
{
    // A 32-bit row needs no padding, because DIB rows are aligned to four bytes. That is why row y
    // can start at plain index y * count * size.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = count * size;
    // The negative height makes row 0 the top row. With a positive height the rows would be stored
    // bottom-up and y would be flipped.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The pixel memory behind `bits` belongs to the bitmap, so the pointer is valid only while the
    // bitmap exists and is not freed separately.
    unique_hbitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // On failure the caller gets an empty handle and `pixel` is not called.
    if (!bitmap) return bitmap;
    auto* p = static_cast<DWORD*>(bits);
    // The x position over the whole strip is split into image and column: with size 16, x = 20 is
    // column 4 of image 1.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < count * size; ++x) p[y * count * size + x] = pixel(x / size, x % size, y);
    GdiFlush();
    return bitmap;
}

// A memory device context over a white 32-bit bitmap, for drawing and reading pixels back.
class MemoryCanvas {
public:
    // The bitmap is a square with the larger of the two sides, so a canvas of 64 by 20 would
    // really be 64 by 64. All pixels start opaque white, which lets a test recognise untouched
    // places.
    MemoryCanvas(int width, int height) : dc_(CreateCompatibleDC(nullptr))
    {
        bitmap_ = makeStrip(1, std::max(width, height), [](int, int, int) { return 0xFFFFFFFFu; });
        // The device context's original bitmap is kept because it has to be selected again before
        // the context is deleted.
        old_ = SelectObject(dc_, bitmap_.get());
    }
    // The order matters: GDI does not delete a bitmap that is still selected into a device
    // context. The old one goes back first, then the context is deleted, and bitmap_ frees its
    // handle only after this body, when the members are destroyed.
    ~MemoryCanvas()
    {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    // A COLORREF has no alpha, so tests compare the blended result with RGB values.
    COLORREF pixel(int x, int y) const { return GetPixel(dc_, x, y); }

private:
    HDC dc_;
    unique_hbitmap bitmap_;
    HGDIOBJ old_;
};

// The buffer starts zeroed, so a failed call yields empty text. Captions longer than 255
// characters are cut.
UnicodeString menuString(HMENU menu, int position)
{
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
    return UnicodeString(text);
}

// For a position that does not exist GetMenuState returns 0xFFFFFFFF, in which every flag is set,
// so a flag test means something only for an existing entry. For an entry with a submenu the low
// byte holds the flags and the high byte the number of its items.
UINT menuState(HMENU menu, int position) { return GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION); }

// Owner and parent are separate roles: the owner frees the item, while the parent only lists it in
// the menu tree. Tests pass different objects for the two to check each role alone.
TMenuItem* addItem(TComponent* owner, TMenuItem* parent, const wchar_t* caption, const wchar_t* name = L"")
{
    auto* item = makeComponent<TMenuItem>(owner);
    item->SetCaption(UnicodeString(caption));
    item->Name = UnicodeString(name);
    parent->Add(item);
    return item;
}

// A form with a menu bar: "File" (Open, -, Exit) and "Language".
struct MenuForm {
    // The form owns the menu and the items, so the raw pointers below are only for access and must
    // not be used once the form is gone. The tests rely on the positions set up here: File is 0
    // and Language is 1 in the bar; Open is 0, the separator 1 and Exit 2 in File.
    MenuForm() : form(std::make_unique<TForm>(nullptr))
    {
        menu = makeComponent<TMainMenu>(form.get());
        file = addItem(form.get(), menu->Items(), L"File", L"File");
        open = addItem(form.get(), file, L"Open", L"Open");
        // The caption "-" makes a separator. It is reached by position, so no pointer to it is
        // kept.
        addItem(form.get(), file, L"-");
        exit = addItem(form.get(), file, L"Exit", L"Exit");
        language = addItem(form.get(), menu->Items(), L"Language", L"Language");
        form->SetMenu(menu);
    }
    // A zero high word and a zero lParam are how Windows reports a choice from a menu.
    // SendMessageW returns only after the form has processed the command, so a test can check the
    // effects on the next line.
    LRESULT command(UINT id) { return SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    std::unique_ptr<TForm> form;
    TMainMenu* menu = nullptr;
    TMenuItem* file = nullptr;
    TMenuItem* open = nullptr;
    TMenuItem* exit = nullptr;
    TMenuItem* language = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- the item tree

TEST(MenuItems, AddInsertDeleteKeepTheOrder)
{
    TComponent owner(nullptr);
    TMenuItem root(nullptr);
    TMenuItem* a = addItem(&owner, &root, L"a");
    TMenuItem* c = addItem(&owner, &root, L"c");
    auto* b = makeComponent<TMenuItem>(&owner);
    // Index 1 lies between a and c, so c moves from 1 to 2.
    root.Insert(1, b);
    ASSERT_EQ(root.Count(), 3);
    EXPECT_EQ(root.Items(0), a);
    EXPECT_EQ(root.Items(1), b);
    EXPECT_EQ(root.Items(2), c);
    EXPECT_EQ(b->Parent(), &root);
    EXPECT_EQ(root.IndexOf(c), 2);

    root.Delete(0);  // taken out, not freed
    EXPECT_EQ(root.Count(), 2);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(root.IndexOf(a), -1);
    // Add appends: after the removal b and c hold 0 and 1, so a comes back at 2 and not at its old
    // place.
    root.Add(a);
    EXPECT_EQ(root.Items(2), a);
}

TEST(MenuItems, AddingAnItemMovesItFromItsFormerParent)
{
    TComponent owner(nullptr);
    TMenuItem first(nullptr), second(nullptr);
    TMenuItem* item = addItem(&owner, &first, L"x");
    second.Add(item);
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(second.Count(), 1);
    EXPECT_EQ(item->Parent(), &second);
    // Moving within the same parent.
    TMenuItem* y = addItem(&owner, &second, L"y");
    // y is already item 1 of the same parent. It has to leave its old place as well as enter the
    // new one, otherwise the count would be 3.
    second.Insert(0, y);
    ASSERT_EQ(second.Count(), 2);
    EXPECT_EQ(second.Items(0), y);
    EXPECT_EQ(second.Items(1), item);
}

TEST(MenuItems, BadIndexesAndCyclesAreRefused)
{
    TComponent owner(nullptr);
    TMenuItem root(nullptr);
    TMenuItem* child = addItem(&owner, &root, L"child");
    TMenuItem* grandchild = addItem(&owner, child, L"grandchild");
    auto* loose = makeComponent<TMenuItem>(&owner);
    // With one item the valid insert positions are 0 and 1, where 1 appends. Delete accepts only
    // the index of an existing item, here 0.
    EXPECT_THROW(root.Insert(2, loose), std::out_of_range);
    EXPECT_THROW(root.Insert(-1, loose), std::out_of_range);
    EXPECT_THROW(root.Delete(1), std::out_of_range);
    // root is an ancestor of grandchild, so this would close a loop in the tree. The next line is
    // the shortest such loop, an item within itself.
    EXPECT_THROW(grandchild->Add(&root), std::invalid_argument);
    EXPECT_THROW(child->Add(child), std::invalid_argument);
    // A refused call must leave the tree as it was, so both counts are still 1.
    EXPECT_EQ(root.Count(), 1);
    EXPECT_EQ(child->Count(), 1);
}

TEST(MenuItems, FreeingAnItemTakesItOutOfItsParent)
{
    TMenuItem root(nullptr);
    // The owner is on the heap so that it can be deleted while root still exists. Each freed item
    // must remove itself from root, or root would keep dangling pointers.
    auto* owner = new TComponent(nullptr);
    addItem(owner, &root, L"a");
    addItem(owner, &root, L"b");
    ASSERT_EQ(root.Count(), 2);
    delete owner;
    EXPECT_EQ(root.Count(), 0);
}

TEST(MenuItems, FreeingAParentLeavesItsItemsToTheirOwner)
{
    TComponent owner(nullptr);
    auto* parent = new TMenuItem(nullptr);
    TMenuItem* child = addItem(&owner, parent, L"child");
    delete parent;
    // The child must forget its freed parent. It stays alive because its owner, not its parent,
    // decides its lifetime.
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST(MenuItems, CommandIdsAreUniqueAboveTheDialogIds)
{
    TComponent owner(nullptr);
    std::vector<UINT> ids;
    for (int i = 0; i < 50; ++i) ids.push_back(makeComponent<TMenuItem>(&owner)->Command());
    for (size_t i = 0; i < ids.size(); ++i) {
        // Ids from 0x8000 upwards cannot collide with small dialog ids such as IDOK and IDCANCEL.
        EXPECT_GE(ids[i], 0x8000u);
        EXPECT_EQ(TMenuItem::fromCommand(ids[i]), owner.Components(static_cast<int>(i)));
        for (size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]);
    }
    // The id is copied first because the item cannot be asked once it is freed. The last component
    // is the item that has this id, as the components are listed in the order of creation.
    UINT gone = ids.back();
    delete owner.Components(owner.ComponentCount() - 1);
    // A freed item's id leads to null, so a command arriving late finds no item instead of a
    // dangling pointer.
    EXPECT_EQ(TMenuItem::fromCommand(gone), nullptr);
}

// ---------------------------------------------------------------- the menu bar

TEST(MainMenu, TheBarMirrorsTheItemTree)
{
    MenuForm f;
    HMENU bar = GetMenu(f.form->Handle());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, f.menu->Handle());
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(menuString(bar, 0), UnicodeString(_D("File")));
    EXPECT_EQ(menuString(bar, 1), UnicodeString(_D("Language")));
    HMENU fileMenu = GetSubMenu(bar, 0);
    ASSERT_NE(fileMenu, nullptr);
    ASSERT_EQ(GetMenuItemCount(fileMenu), 3);
    EXPECT_EQ(menuString(fileMenu, 0), UnicodeString(_D("Open")));
    EXPECT_TRUE(menuState(fileMenu, 1) & MF_SEPARATOR);
    // Captions could repeat, so the command id is what ties the native entry to its TMenuItem.
    EXPECT_EQ(GetMenuItemID(fileMenu, 2), f.exit->Command());
    EXPECT_EQ(GetSubMenu(bar, 1), nullptr);  // no items yet: a plain entry
    EXPECT_EQ(f.form->FindComponent(_D("Language")), f.language);
}

TEST(MainMenu, ChangesReachTheBar)
{
    struct Case {
        const char* what;
        // `change` works on the item tree and `check` looks only at the native File menu, so each
        // case covers the way from one to the other.
        std::function<void(MenuForm&)> change;
        std::function<void(HMENU fileMenu)> check;
    };
    const Case cases[] = {
        {"caption", [](MenuForm& f) { f.open->SetCaption(_D("Open...")); },
         [](HMENU m) { EXPECT_EQ(menuString(m, 0), UnicodeString(_D("Open..."))); }},
        {"checked", [](MenuForm& f) { f.open->SetChecked(true); },
         [](HMENU m) { EXPECT_TRUE(menuState(m, 0) & MF_CHECKED); }},
        {"disabled", [](MenuForm& f) { f.exit->SetEnabled(false); },
         [](HMENU m) { EXPECT_TRUE(menuState(m, 2) & MF_DISABLED); }},
        {"hidden", [](MenuForm& f) { f.open->SetVisible(false); },
         [](HMENU m) {
             // A hidden item gets no native entry at all, so the three entries become two and the
             // separator moves up to position 0. Native positions therefore need not match the
             // indexes in the item tree.
             EXPECT_EQ(GetMenuItemCount(m), 2);
             EXPECT_TRUE(menuState(m, 0) & MF_SEPARATOR);
         }},
        {"inserted", [](MenuForm& f) { f.file->Insert(0, makeComponent<TMenuItem>(f.form.get())); },
         [](HMENU m) { EXPECT_EQ(GetMenuItemCount(m), 4); }},
        {"deleted", [](MenuForm& f) { f.file->Delete(2); },
         [](HMENU m) { EXPECT_EQ(GetMenuItemCount(m), 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own form, so that changes do not add up and the expected counts start
        // from three entries.
        MenuForm f;
        c.change(f);
        // The handles are fetched after the change, because a rebuild may replace them.
        HMENU bar = GetMenu(f.form->Handle());
        ASSERT_NE(bar, nullptr);
        c.check(GetSubMenu(bar, 0));
    }
}

TEST(MainMenu, ItemsAddedToAPlainEntryMakeASubmenu)
{
    MenuForm f;
    addItem(f.form.get(), f.language, L"Deutsch");
    addItem(f.form.get(), f.language, L"English");
    // Language had no submenu when the form was built. Its first item has to turn the plain entry
    // into one that opens a popup, while it stays at position 1.
    HMENU sub = GetSubMenu(GetMenu(f.form->Handle()), 1);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(GetMenuItemCount(sub), 2);
    EXPECT_EQ(menuString(sub, 1), UnicodeString(_D("English")));
}

TEST(MainMenu, RemovingTheMenuLeavesTheFormWithoutABar)
{
    MenuForm f;
    f.form->SetMenu(nullptr);
    EXPECT_EQ(GetMenu(f.form->Handle()), nullptr);
    EXPECT_EQ(f.menu->Form(), nullptr);
    EXPECT_NE(f.menu->Handle(), nullptr);  // still the menu's own
    f.form->SetMenu(f.menu);
    EXPECT_EQ(GetMenu(f.form->Handle()), f.menu->Handle());
}

TEST(MainMenu, FreeingTheMenuFirstDetachesItFromTheForm)
{
    MenuForm f;
    // The form owns the menu, so this early delete must also take it off the form's list;
    // otherwise the form would free it a second time.
    delete f.menu;
    EXPECT_EQ(f.form->Menu(), nullptr);
    EXPECT_EQ(GetMenu(f.form->Handle()), nullptr);
    // The items outlive the menu: changes no longer reach a bar.
    f.open->SetCaption(_D("still here"));
    // Open still has File as its parent, but the chain upwards no longer ends at a menu.
    EXPECT_EQ(f.open->GetParentMenu(), nullptr);
}

TEST(MainMenu, FreeingTheFormFreesMenuAndItems)
{
    // The fixture is on the heap, and only the id is taken from it beforehand: after the reset
    // f->open points to a freed item.
    auto f = std::make_unique<MenuForm>();
    UINT id = f->open->Command();
    f->form.reset();
    EXPECT_EQ(TMenuItem::fromCommand(id), nullptr);
}

// ---------------------------------------------------------------- clicks

TEST(MenuClicks, AMenuCommandRaisesTheItemsOnClick)
{
    MenuForm f;
    std::vector<TObject*> senders;
    f.open->OnClick = [&](TObject* s) { senders.push_back(s); };
    f.exit->OnClick = [&](TObject* s) { senders.push_back(s); };
    // Exit is clicked before Open, against the menu order, to show that the id selects the item.
    f.command(f.exit->Command());
    f.command(f.open->Command());
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[0], f.exit);
    EXPECT_EQ(senders[1], f.open);
}

TEST(MenuClicks, DialogCommandsAndForeignIdsAreNotMenuClicks)
{
    MenuForm f;
    int clicks = 0;
    f.open->OnClick = [&](TObject*) { ++clicks; };
    f.command(IDOK);
    f.command(IDCANCEL);
    // 0x7FFF is the last value below the range of the item ids.
    f.command(0x7FFF);
    // An item that is in no menu is not clickable through a window.
    auto* loose = makeComponent<TMenuItem>(f.form.get());
    // This item has a valid id and is owned by the form, yet it belongs to no menu. Knowing the id
    // alone must not be enough to raise the click.
    loose->OnClick = [&](TObject*) { ++clicks; };
    f.command(loose->Command());
    EXPECT_EQ(clicks, 0);
}

// The language menu rebuilds its own submenu from the click of one of its items.
TEST(MenuClicks, ClearingTheClickedItemsParentWaitsForTheHandlerToReturn)
{
    MenuForm f;
    std::vector<UINT> oldIds;
    UnicodeString seenAfterClear;
    // A std::function held by name lets the click handler call the same function again. The
    // handlers refer to it and to the other locals by reference, so they may run only while this
    // test does.
    std::function<void()> rebuild = [&] {
        for (const wchar_t* name : {L"Deutsch", L"English", L"Fran\u00e7ais"}) {
            TMenuItem* item = addItem(f.language, f.language, name);  // owned by the submenu's item
            // `item` is captured by value because the loop variable ends with each pass, long
            // before the click.
            item->OnClick = [&, item](TObject* sender) {
                EXPECT_EQ(sender, item);
                // Clear runs while the clicked item's own handler is on the stack. The item leaves
                // the tree at once, but freeing it has to wait until the handler returns, since
                // the next lines still read it.
                f.language->Clear();
                // The clicked item has left the menu but still exists while its handler runs.
                seenAfterClear = item->Caption();
                EXPECT_EQ(item->Parent(), nullptr);
                rebuild();
            };
        }
    };
    rebuild();
    // The ids are noted before the click, since the items cannot be asked afterwards. Index 1 is
    // English.
    for (int i = 0; i < f.language->Count(); ++i) oldIds.push_back(f.language->Items(i)->Command());
    f.command(oldIds[1]);
    EXPECT_EQ(seenAfterClear, UnicodeString(_D("English")));
    ASSERT_EQ(f.language->Count(), 3);
    for (UINT id : oldIds) EXPECT_EQ(TMenuItem::fromCommand(id), nullptr) << "freed after the click";
    // Language owns its items as well as listing them. Three components mean that the old ones
    // were really freed and not merely taken out of the menu.
    EXPECT_EQ(f.language->ComponentCount(), 3);
    HMENU sub = GetSubMenu(GetMenu(f.form->Handle()), 1);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(GetMenuItemCount(sub), 3);
    // The new items answer clicks.
    f.command(f.language->Items(0)->Command());
    // This click has cleared and rebuilt the submenu once more, so the count is three again and
    // not six.
    EXPECT_EQ(f.language->Count(), 3);
}

TEST(MenuClicks, AnItemMayFreeItselfInItsOwnClick)
{
    MenuForm f;
    // A string of this length is stored on the heap, so reading it after the closure was destroyed
    // would touch freed memory.
    std::string captured(1000, 'x');  // lives in the handler's closure
    std::string seen;
    // `captured` is copied into the closure, which is stored in the item's OnClick. Whoever raises
    // the click must keep the closure alive until the call returns, even though the item is
    // deleted in its first statement.
    f.open->OnClick = [&seen, captured](TObject* sender) {
        delete sender;
        seen = captured;  // the closure must outlive the item
    };
    UINT id = f.open->Command();
    f.command(id);
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_EQ(TMenuItem::fromCommand(id), nullptr);
    // The separator and Exit remain.
    EXPECT_EQ(f.file->Count(), 2);
}

TEST(MenuClicks, ClearOutsideAClickFreesAtOnce)
{
    TComponent owner(nullptr);
    TMenuItem root(nullptr);
    addItem(&owner, &root, L"a");
    addItem(&owner, &root, L"b");
    // No handler is running here, so nothing has to be postponed. Unlike Delete, Clear also frees
    // the items, although they belong to another owner.
    root.Clear();
    EXPECT_EQ(root.Count(), 0);
    EXPECT_EQ(owner.ComponentCount(), 0);
}

// ---------------------------------------------------------------- owner drawing

TEST(MenuOwnerDraw, ItemsWithHandlersAreOwnerDrawnEntries)
{
    MenuForm f;
    TMenuItem* de = addItem(f.form.get(), f.language, L"Deutsch");
    addItem(f.form.get(), f.language, L"English");
    HMENU sub = GetSubMenu(GetMenu(f.form->Handle()), 1);
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(menuState(sub, 0) & MF_OWNERDRAW);
    // A handler set after the last change takes effect when the submenu opens.
    de->OnMeasureItem = [](TObject*, TCanvas*, int&, int&) {};
    // Assigning the handler does not touch the native menu. The message that announces the opening
    // popup is the moment at which the entries are brought up to date; its lParam of 1 is the
    // submenu's position in the bar.
    SendMessageW(f.form->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), 1);
    EXPECT_TRUE(menuState(sub, 0) & MF_OWNERDRAW);
    EXPECT_FALSE(menuState(sub, 1) & MF_OWNERDRAW);
    // OwnerDraw applies to all items of the menu, so English becomes owner-drawn without a
    // handler. The switch too shows only after the next rebuild, hence the caption set below.
    f.menu->OwnerDraw = true;
    f.language->SetCaption(_D("Language"));  // any change rebuilds
    sub = GetSubMenu(GetMenu(f.form->Handle()), 1);
    EXPECT_TRUE(menuState(sub, 1) & MF_OWNERDRAW);
}

TEST(MenuOwnerDraw, MeasureReachesTheItemsHandler)
{
    MenuForm f;
    TObject* sender = nullptr;
    // The values of -1 would fail the checks below if the handler were not called.
    int proposedWidth = -1, proposedHeight = -1;
    bool hadCanvas = false;
    // Width and height are passed by reference: they arrive with the proposed size, and what the
    // handler leaves in them is the answer to Windows.
    f.open->OnMeasureItem = [&](TObject* s, TCanvas* canvas, int& width, int& height) {
        sender = s;
        hadCanvas = canvas && canvas->Handle();
        proposedWidth = width;
        proposedHeight = height;
        width = 123;
        height = 45;
    };
    MEASUREITEMSTRUCT measure = {};
    measure.CtlType = ODT_MENU;
    measure.itemID = f.open->Command();
    // The item's command id travels in itemData, and the painter test below shows that drawing
    // finds its item from that field alone.
    measure.itemData = f.open->Command();
    EXPECT_EQ(SendMessageW(f.form->Handle(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure)), TRUE);
    EXPECT_EQ(sender, f.open);
    EXPECT_TRUE(hadCanvas);
    EXPECT_GT(proposedWidth, 22);  // image column and text
    EXPECT_GE(proposedHeight, 16);
    EXPECT_EQ(measure.itemWidth, 123u);
    EXPECT_EQ(measure.itemHeight, 45u);
}

TEST(MenuOwnerDraw, DrawReachesTheItemsHandlerWithRectangleAndState)
{
    struct Case {
        // The system's ODS_ flags go in and the od flags for the handler come out. Several cases
        // combine flags to show that each is translated independently of the others.
        UINT itemState;
        TOwnerDrawState expected;
    };
    const Case cases[] = {
        {0, 0},
        {ODS_SELECTED, odSelected},
        {ODS_GRAYED | ODS_DISABLED, odGrayed | odDisabled},
        {ODS_CHECKED, odChecked},
        {ODS_SELECTED | ODS_CHECKED | ODS_HOTLIGHT, odSelected | odChecked | odHotLight},
        {ODS_FOCUS | ODS_DEFAULT | ODS_INACTIVE, odFocused | odDefault | odInactive},
        {ODS_NOACCEL | ODS_NOFOCUSRECT, odNoAccel | odNoFocusRect},
    };
    MenuForm f;
    MemoryCanvas canvas(64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemState);
        TObject* sender = nullptr;
        RECT got = {};
        // No expected value has all bits set, so the first case, which expects 0, also fails if
        // the handler is not called.
        TOwnerDrawState state = 0xFFFFFFFF;
        // The handler refers to locals of this pass and is replaced in the next, before another
        // draw message is sent.
        f.open->OnAdvancedDrawItem = [&](TObject* s, TCanvas* cv, const RECT& r, TOwnerDrawState st) {
            sender = s;
            got = r;
            state = st;
            EXPECT_EQ(cv->Handle(), canvas.dc());
        };
        DRAWITEMSTRUCT draw = {};
        draw.CtlType = ODT_MENU;
        draw.itemID = f.open->Command();
        draw.itemData = f.open->Command();
        draw.itemState = c.itemState;
        draw.hDC = canvas.dc();
        // Four different values, so that swapped edges or a width passed in place of an edge would
        // be noticed.
        draw.rcItem = {2, 3, 50, 23};
        EXPECT_EQ(SendMessageW(f.form->Handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw)), TRUE);
        EXPECT_EQ(sender, f.open);
        EXPECT_EQ(state, c.expected);
        EXPECT_EQ(got.left, 2);
        EXPECT_EQ(got.top, 3);
        EXPECT_EQ(got.right, 50);
        EXPECT_EQ(got.bottom, 23);
    }
}

TEST(MenuOwnerDraw, TheDefaultPainterDrawsTheItemsImage)
{
    MenuForm f;
    TImageList images(nullptr);
    // Image 0 is blue and image 1 red, so a red pixel proves that the item's image index was used.
    unique_hbitmap strip = makeStrip(2, 16, [](int image, int, int) { return image == 1 ? 0xFFFF0000u : 0xFF0000FFu; });
    ASSERT_EQ(images.Add(strip.get()), 0);
    f.menu->Images = &images;
    f.menu->OwnerDraw = true;
    f.open->SetImageIndex(1);
    MemoryCanvas canvas(64, 64);
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_MENU;
    draw.itemData = f.open->Command();
    draw.hDC = canvas.dc();
    // The row is 20 high and the image 16, which leaves (20 - 16) / 2 = 2 pixels above it.
    draw.rcItem = {0, 0, 60, 20};
    SendMessageW(f.form->Handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
    // The image sits in the left column, centred in height: 3..18 across, 2..17 down.
    EXPECT_EQ(canvas.pixel(10, 10), RGB(255, 0, 0));
}

// ---------------------------------------------------------------- image lists

TEST(ImageList, AStripIsCutIntoImagesOfTheListsSize)
{
    TImageList images(nullptr);
    EXPECT_EQ(images.Width(), 16);
    EXPECT_EQ(images.Height(), 16);
    EXPECT_EQ(images.Count(), 0);
    unique_hbitmap strip = makeStrip(3, 16, [](int, int, int) { return 0xFF000000u; });
    EXPECT_EQ(images.Add(strip.get()), 0);
    // Add returns the index of the first new image. Each strip holds three, so the second one
    // starts at 3.
    EXPECT_EQ(images.Add(strip.get()), 3);
    EXPECT_EQ(images.Count(), 6);
    EXPECT_EQ(images.Add(nullptr), -1);
    images.Delete(0);
    EXPECT_EQ(images.Count(), 5);
    images.Clear();
    EXPECT_EQ(images.Count(), 0);
}

TEST(ImageList, DrawingKeepsTheAlpha)
{
    // Image 0: left half opaque green, right half fully transparent.
    TImageList images(nullptr);
    // The colours are premultiplied, so a fully transparent pixel has to be 0 in every channel.
    unique_hbitmap strip = makeStrip(1, 16, [](int, int x, int) { return x < 8 ? 0xFF00FF00u : 0x00000000u; });
    ASSERT_EQ(images.Add(strip.get()), 0);
    MemoryCanvas canvas(32, 32);
    // The image covers 4 to 19 in both directions. Of the two samples, column 2 lies in the green
    // half and column 12 in the transparent one, where the white background must remain.
    images.Draw(canvas.dc(), 4, 4, 0);
    EXPECT_EQ(canvas.pixel(4 + 2, 4 + 8), RGB(0, 255, 0));
    EXPECT_EQ(canvas.pixel(4 + 12, 4 + 8), RGB(255, 255, 255));
    // Outside the image and a bad index change nothing.
    images.Draw(canvas.dc(), 0, 0, 7);
    // The point (1, 1) is left of and above the first image but inside the area 0 to 15 that the
    // second call would cover, so one check serves both cases.
    EXPECT_EQ(canvas.pixel(1, 1), RGB(255, 255, 255));
}

TEST(ImageList, AddImagesAppendsAnotherListsImages)
{
    TImageList host(nullptr), flags(nullptr);
    unique_hbitmap ten = makeStrip(10, 16, [](int, int, int) { return 0xFF808080u; });
    unique_hbitmap three = makeStrip(3, 16, [](int image, int, int) { return image == 2 ? 0xFF0000FFu : 0xFF000000u; });
    host.Add(ten.get());
    flags.Add(three.get());
    // The result is the number of images added, not an index as with Add. The host's ten come
    // first, so image 2 of the other list becomes 10 + 2 = 12.
    EXPECT_EQ(host.AddImages(flags), 3);
    ASSERT_EQ(host.Count(), 13);
    MemoryCanvas canvas(32, 32);
    host.Draw(canvas.dc(), 0, 0, 12);
    EXPECT_EQ(canvas.pixel(8, 8), RGB(0, 0, 255));
}

TEST(ImageList, AMissingResourceLoadsNothing)
{
    TImageList images(nullptr);
    // A missing resource is reported by the return value, without an exception, and the list stays
    // empty.
    EXPECT_FALSE(images.LoadFromResourceName(GetModuleHandleW(nullptr), _D("NO_SUCH_STRIP")));
    EXPECT_EQ(images.Count(), 0);
}
