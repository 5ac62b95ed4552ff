// The setup program's user-interface texts, looked up by number.
#pragma once

#include "winutil/stringTable.h"

// stringResList (winutil/stringTable.h) holds them: id 0 is the licence agreement, ids 1..32
// the wizard's texts, 40..58 the checks and undo of the installation, 60..65 the command
// line, unattended installations and their log, 1001..1005 the message-box buttons and
// 1010..1014 the message-box captions. winutil/stringIds.h names every id.

// Fills stringResList for the system's default locale.
void createStringRes();

// Fills stringResList for the given locale id: German for 0x0407 (German - Germany),
// English for every other locale. The previous content is replaced, not merged.
void createStringResFor(unsigned long localeId);
