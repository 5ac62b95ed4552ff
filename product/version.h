// The product's identity: the version of the installed application and its uninstaller,
// company, names and package, for the code and the resource scripts alike (plain
// preprocessor text, so windres can read it too).
#pragma once

#define VANTREL_VERSION_MAJOR 0
#define VANTREL_VERSION_MINOR 1
#define VANTREL_VERSION_PATCH 0
#define VANTREL_VERSION_BUILD 0
#define VANTREL_VERSION_TEXT "0.1.0.0"

#define VANTREL_COMPANY_NAME "Tarnwick IT Solutions LTD"
#define VANTREL_PRODUCT_NAME "vantrel downloader"
#define VANTREL_COPYRIGHT "Copyright (C) 2026 Tarnwick IT Solutions LTD"

// The name of the program's entry in the system's list of installed programs.
#define VANTREL_PRODUCT_CODE "vantrelDL"
// The package as deployment tools (winget) know it: identifier, one-line description, licence.
#define VANTREL_PACKAGE_IDENTIFIER "TarnwickIT.vantrelDL"
#define VANTREL_SHORT_DESCRIPTION "The vantrel downloader desktop application of Tarnwick IT Solutions LTD"
#define VANTREL_LICENSE "Proprietary (end-user licence agreement of Tarnwick IT Solutions LTD)"

#ifndef RC_INVOKED
// The texts above as wide literals: VANTREL_WIDE(VANTREL_PRODUCT_NAME).
#define VANTREL_WIDE_(text) L##text
#define VANTREL_WIDE(text) VANTREL_WIDE_(text)
#endif
