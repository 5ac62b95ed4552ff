// The licence agreement shown on the wizard's licence page (string id 0).
#pragma once

#include "UString.h"

#include <string>

// Both texts begin with an empty line and end every line, the last included, in CR LF.
UnicodeString englishLicenceText();
UnicodeString germanLicenceText();

// The notice on the OpenSSL libraries that setup installs. It is in English and closes
// the licence text of both languages: the libraries' own licence file as the build found
// it beside the real libraries (cmake/licence.cmake), or a summary for the stand-ins.
UnicodeString openSslLicenceNotice();

// The notice for a licence file's text (UTF-8, as the libraries ship it): the file verbatim
// after a heading, its lines ended in CR LF; the summary when the text is empty.
UnicodeString openSslLicenceNoticeFor(const std::string& licenceFile);
