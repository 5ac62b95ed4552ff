// TShortcutCfg and TWinShortCut: shell links (".lnk" files) written and read through IShellLinkW.
#pragma once

#include "UString.h"

#include <cstdint>

// One shell link. Empty texts and zero numbers leave the link's default for that part.
struct TShortcutCfg {
    UnicodeString linkName;       // file name of the link without ".lnk"
    UnicodeString linkFolder;     // folder of the link when no special folder is given
    UnicodeString target;         // the file that the link starts
    UnicodeString arguments;      // its command-line arguments
    UnicodeString iconFile;       // file that holds the icon
    int32_t iconIndex = 0;        // index of the icon in that file
    UnicodeString workingFolder;  // folder in which the target starts
    UnicodeString description;    // the link's tool-tip text
    uint16_t hotKey = 0;          // virtual key in the low byte, HOTKEYF_* modifiers in the high byte
    int32_t showCmd = 0;          // SW_* window state of the started program
};

// Each operation initialises COM around its own work (an existing initialisation of the
// thread is counted up and down), so it can be called whether or not COM is up already.
// A link path of MAX_PATH (260) characters or more is refused with false.
class TWinShortCut {
public:
    // Writes the link, replacing a file of that name. `csidl` >= 0 puts it into that
    // special folder, a negative value into cfg.linkFolder. False when the folder does not
    // exist or cannot be resolved, when COM or the shell link object is unavailable, when
    // the target or the arguments are refused, or when the file cannot be saved. The icon
    // is only set when the icon file exists.
    bool CreateShortcut(TShortcutCfg& cfg, int csidl);
    // A link to `target` on the current user's desktop, shown as a normal window. True
    // when the link file was saved.
    bool CreateShortCut(const UnicodeString& target, const UnicodeString& description, const UnicodeString& linkName);
    // Writes the link of `cfg` into the file `linkPath`, whatever its name (a temporary
    // that then takes the link's name): the same bytes as CreateShortcut writes. False as
    // for CreateShortcut; the folder is not checked.
    bool SaveShortcutAs(const TShortcutCfg& cfg, const UnicodeString& linkPath);
    // Fills `cfg` from the link file: every field (the target in UTF-16 whatever the
    // ANSI code page), with linkFolder the link's folder (with
    // a trailing backslash) and linkName its file name without extension. A negative icon
    // index reads as 0. False, with `cfg` unchanged, when the file cannot be read as a link.
    bool ReadShortcut(TShortcutCfg& cfg, const UnicodeString& linkPath);
};
