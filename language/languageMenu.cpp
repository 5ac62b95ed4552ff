// TLanguage: the "Language" submenu of the host's main menu and the flag pictures.
#include "language/TLanguageSrc.h"

#include "ImgList.h"
#include "Menus.h"

// Picture 0 is an empty tick box, 1 a ticked one, 2 + i the flag of countryCodes entry i.
void TLanguage::loadFlagImages()
{
    auto images = std::make_unique<TImageList>(nullptr);
    if (!images->LoadFromResourceName(GetModuleHandleW(nullptr), _D("TIMAGELIST"))) return;
    ownedCountryImages_ = std::move(images);
    countryImages = ownedCountryImages_.get();
}

void TLanguage::appendFlagImages(TImageList* imageList)
{
    flagImageOffset = imageList->Count();
    if (countryImages) imageList->AddImages(*countryImages);
}

void TLanguage::releaseFlagImages()
{
    countryImages = nullptr;
    ownedCountryImages_.reset();
}

void TLanguage::setMenuLanguageItemImage()
{
    if (!mainMenu || !mainForm) return;
    auto* languageItem = dynamic_cast<TMenuItem*>(mainForm->FindComponent(_D("Language")));
    if (!languageItem) return;

    // While one of these items handles its click, the menu frees them only afterwards.
    languageItem->Clear();
    int index = countryCodes ? countryCodes->IndexOf(currentLanguage) : -1;
    languageItem->SetImageIndex(index < 0 ? -1 : flagImageOffset + 2 + index);

    for (const auto& language : availableLanguages) {
        TMenuItem* item = makeComponent<TMenuItem>(languageItem);
        item->SetCaption(language.second);
        item->OnClick = [this](TObject* sender) { selectLanguage(sender); };
        item->OnAdvancedDrawItem = onAdvancedDrawItem;
        item->OnMeasureItem = onMeasureItem;
        languageItem->Add(item);
        item->SetImageIndex(language.first == currentLanguage ? flagImageOffset + 1 : flagImageOffset);
    }
}

void TLanguage::selectLanguage(TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    // Taken before the submenu is rebuilt: the item must not be used after that.
    UnicodeString name = wStringRemove(item->Caption(), _D("&"), UnicodeString());
    switchToLanguageNamed(name);
}
