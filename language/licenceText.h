// The licence agreement shown on the wizard's licence page (string id 0).
#pragma once

#include "UString.h"

// Both texts begin with an empty line and end every line, the last included, in CR LF.
UnicodeString englishLicenceText();
UnicodeString germanLicenceText();

// The notice on the OpenSSL libraries that setup installs. It is in English and closes
// the licence text of both languages.
UnicodeString openSslLicenceNotice();
