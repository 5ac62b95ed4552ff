// The maker's details that the wizard shows in its white area and its title, and the
// addresses the release names (the company and version are in product/version.h).
#pragma once

namespace productSettings {
extern const wchar_t* const windowTitle;
extern const wchar_t* const productName;   // bold line at the top of the white area
extern const wchar_t* const noticeLine;    // the maker's notice with the product's years
extern const wchar_t* const addressLines[3];
extern const wchar_t* const mailAddress;
extern const wchar_t* const webAddress;
extern const wchar_t* const logoResource;    // BITMAP resource of the maker's logo
extern const wchar_t* const bannerResource;  // BITMAP resource of the second picture
}  // namespace productSettings
