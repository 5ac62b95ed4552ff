/*
 * Defines the texts and resource names behind productSettings, taking product and company names
 * from the version.h macros.
 */
#include "product/productSettings.h"
#include "product/version.h"

namespace productSettings {
// The macro puts L on the first literal only; the adjoining ones turn wide when the compiler joins
// them.
const wchar_t* const windowTitle = VANTREL_WIDE(VANTREL_PRODUCT_NAME " setup - " VANTREL_COMPANY_NAME);
const wchar_t* const productName = VANTREL_WIDE(VANTREL_PRODUCT_NAME " setup");
const wchar_t* const noticeLine = L"\u00A9 2019-2026 Tarnwick IT Solutions";
const wchar_t* const addressLines[3] = {VANTREL_WIDE(VANTREL_COMPANY_NAME), L"14 Quarry Lane", L"Lowbridge LB4 7QT"};
const wchar_t* const mailAddress = L"support@tarnwick-it.example";
const wchar_t* const webAddress = L"https://www.tarnwick-it.example";
const wchar_t* const logoResource = L"LOGO";
const wchar_t* const bannerResource = L"LOGO2";
}  // namespace productSettings
