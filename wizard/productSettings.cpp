/*
 * Constant texts that the wizard's code reads through `productSettings`, such as the mail and web
 * addresses behind its links; the pointers refer to string literals, so no caller frees them.
 */
#include "wizard/productSettings.h"

namespace productSettings {
const wchar_t* const windowTitle = L"vantrel downloader setup - Tarnwick IT Solutions LTD";
const wchar_t* const productName = L"vantrel downloader setup";
const wchar_t* const noticeLine = L"\u00A9 2019-2026 Tarnwick IT Solutions";
const wchar_t* const addressLines[3] = {L"Tarnwick IT Solutions LTD", L"14 Quarry Lane", L"Lowbridge LB4 7QT"};
// Label6Click puts "mailto:" before this and the subject after it, so it must stay a bare address.
const wchar_t* const mailAddress = L"support@tarnwick-it.example";
const wchar_t* const webAddress = L"https://www.tarnwick-it.example";
const wchar_t* const logoResource = L"LOGO";
const wchar_t* const bannerResource = L"LOGO2";
}  // namespace productSettings
