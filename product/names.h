// The product's names as the programs use them: the company and program folder levels,
// the installed programs' file names and the files the programs write. Wide literals
// with no dependency, so that every layer and the build machine's tools can use them.
#pragma once

#include "product/version.h"

namespace product {

// The folder level below every base folder of an installation (program files, documents,
// start menu), and the publisher in the list of installed programs.
constexpr const wchar_t* companyName = VANTREL_WIDE(VANTREL_COMPANY_NAME);
// The folder level below the company's, and the base name of the installed program, its
// preference file and its links.
constexpr const wchar_t* programName = L"vantrelDL";

// The installed application and its uninstaller.
constexpr const wchar_t* applicationFile = L"vantrelDL.exe";
constexpr const wchar_t* uninstallerFile = L"vantrelDLUninst.exe";

// What the programs write: the setup's default log and journal, the uninstaller's log.
constexpr const wchar_t* setupLogFile = L"vantrelDLSetup.log";
constexpr const wchar_t* setupJournalFile = L"vantrelDLSetup.journal";
constexpr const wchar_t* uninstallerLogFile = L"vantrelDLUninst.log";

}  // namespace product
