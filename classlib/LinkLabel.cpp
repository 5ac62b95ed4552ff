#include "LinkLabel.h"

namespace {

// The link's text: a label at the link's origin whose size the link takes over.
class LinkText : public TLabel {
public:
    LinkText(TComponent* owner, TLinkLabel& link) : TLabel(owner), link_(link) {}

protected:
    void boundsChanged() override
    {
        TLabel::boundsChanged();
        link_.followText(Width(), Height());
    }

private:
    TLinkLabel& link_;
};

}  // namespace

TLinkLabel::TLinkLabel(TComponent* owner) : TWinControl(owner)
{
    TabStop = true;
    label_ = std::make_unique<LinkText>(nullptr, *this);
    label_->SetParent(this);
    label_->OnClick = [this](TObject*) { Click(); };
}

TLinkLabel::~TLinkLabel() = default;

void TLinkLabel::followText(int width, int height)
{
    if (width != width_ || height != height_) SetBounds(left_, top_, width, height);
}

void TLinkLabel::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.ownClassName = L"TLinkLabel";
}

void TLinkLabel::textChanged()
{
    TWinControl::textChanged();  // the window's text: what the system reports as its name
    if (label_) label_->SetCaption(text_);
}

void TLinkLabel::fontChanged()
{
    TWinControl::fontChanged();
    if (label_) label_->Font() = font_;
}

void TLinkLabel::paintBackground(HDC dc)
{
    TWinControl::paintBackground(dc);
    if (GetFocus() == handle_ && !(SendMessageW(handle_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
        RECT r = {};
        GetClientRect(handle_, &r);
        DrawFocusRect(dc, &r);
    }
}

LRESULT TLinkLabel::wndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE: {
        // Return is the link's, not the form's default button.
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return DLGC_WANTMESSAGE;
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_SPACE) {
            if (enabled_) Click();
            return 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
        InvalidateRect(handle_, nullptr, TRUE);
        break;
    default:
        break;
    }
    return TWinControl::wndProc(message, wParam, lParam);
}
