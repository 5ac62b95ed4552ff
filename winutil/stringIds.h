// The ids of the texts in stringResList, by name, with their numbers.
#pragma once

// Each list names the ids of one table. The enum and the arrays below are both made from
// the lists, so that a test of a table checks exactly the ids that the code looks up: an
// id added here is checked without anyone having to remember it.

// The setup's texts, in its built-in English and German tables (language/stringRes.cpp).
// Ids 2, 13 and 24 stay in those tables without a user. The uninstaller looks its language
// up in the same table (idBack).
#define VANTREL_SETUP_TEXT_IDS(X)                                                                     \
    X(idLicence, 0)                  /* the licence agreement of the first page */                    \
    X(idInstallInto, 1)              /* the caption of the folder edit */                             \
    X(idCreateDesktopIcon, 3)        /* the options of the second page */                             \
    X(idCreateStartMenuItem, 4)                                                                       \
    X(idStartAfterInstall, 5)                                                                         \
    X(idBack, 6)                     /* the buttons of the wizard */                                  \
    X(idCancel, 7)                                                                                    \
    X(idContinue, 8)                                                                                  \
    X(idIAgree, 9)                                                                                    \
    X(idInstall, 10)                                                                                  \
    X(idFinish, 11)                                                                                   \
    X(idNotEnoughSpace, 12)          /* + the free megabytes */                                       \
    X(idFolderNotCreated, 14)        /* the program folder could not be made */                       \
    X(idInstallFailedRights, 15)     /* the closing message of a failed run without a known cause */  \
    X(idProgramNotStarted, 16)       /* "finish" could not start the installed program */            \
    X(idBrowserKeyMissing, 17)       /* the web address: no browser found */                          \
    X(idSelectFolder, 18)            /* the caption of the folder dialog */                           \
    X(idFolderNotMade, 19)           /* + folder + idRestartAsAdministrator */                        \
    X(idRestartAsAdministrator, 20)                                                                   \
    X(idCreatingFile, 21)            /* memo line + file, before it is written */                     \
    X(idFileCreated, 22)             /* memo line after it */                                         \
    X(idFileNotCreated, 23)          /* memo line, and + file in the message */                       \
    X(idDesktopIconFailed, 25)       /* memo lines of links that failed */                            \
    X(idStartMenuItemFailed, 26)                                                                      \
    X(idUninstallItemFailed, 27)                                                                      \
    X(idInstalledWithErrors, 28)     /* the summary of the run */                                     \
    X(idInstalledSuccessfully, 29)                                                                    \
    X(idRunningCopyHead, 30)         /* + the running program's path + idRunningCopyTail */           \
    X(idRunningCopyTail, 31)                                                                          \
    X(idInstallForAllUsers, 32)      /* the option of the second page */                              \
    X(idFolderEmpty, 40)             /* the folder refusals (wizard/installFolder.h) */               \
    X(idFolderNotFull, 41)                                                                            \
    X(idFolderNetworkOrDevice, 42)                                                                    \
    X(idFolderTooLong, 43)                                                                            \
    X(idDamagedSetup, 44)            /* + the damaged payload file */                                 \
    X(idUninstallDescriptionFailed, 45) /* memo line + "unInstall.ini" */                             \
    X(idFileInUse, 46)               /* memo line + an old copy another program holds */              \
    X(idUndoing, 47)                 /* the undo of a failed run, then one line per step: */          \
    X(idUndoRestored, 48)                                                                             \
    X(idUndoRemoved, 49)                                                                              \
    X(idUndoFailed, 50)                                                                               \
    X(idInstallFailedFileInUse, 51)  /* the closing message: a file in use by another program */      \
    X(idInstallFailedDiskFull, 52)   /* the closing message: not enough space on the disk */          \
    X(idDiskFullTail, 53)            /* ends a memo line of a file that did not fit */                \
    X(idFileInUseTail, 54)           /* ends a memo line of a file another program holds */           \
    X(idFolderOwnedByAllUsers, 55)   /* + program folder: a current-user run into an all-users one */ \
    X(idFolderOwnedByOneUser, 56)    /* + program folder: an all-users run into a current-user one */ \
    X(idFileInTheWay, 57)            /* memo line + a path the setup did not make that is in the way */ \
    X(idInstallFailedInTheWay, 58)   /* the closing message: something in the program folder */      \
    X(idUsage, 60)                   /* the command line's usage text */                              \
    X(idBadSwitch, 61)               /* + the switch */                                               \
    X(idAllUsersNeedAdministrator, 62)                                                                \
    X(idProgramEntryFailed, 63)      /* memo line: no entry in the list of installed programs */      \
    X(idLogNotWritable, 64)          /* + the log file (/LOG=) */                                     \
    X(idLogInInstallation, 65)                                                                       \
    X(idRunInProgress, 66)           /* another setup or uninstaller holds the product's lock */     \
    X(idJournalDamaged, 67)          /* + where the setup's damaged journal was kept */              \
    X(idLogNotALog, 72)              /* + the log file (/LOG=): an existing file that is no log */   \
    X(idUninstallLogNotWritable, 73) /* the uninstaller's refusals of /LOG=, + the log file */       \
    X(idUninstallLogInInstallation, 74)                                                              \
    X(idUninstallLogNotALog, 75)                                                                     \
    X(idNewerVersionInstalled, 76)   /* a silent run over a newer installation */                    \
    X(idDowngradeQuestion, 77)       /* the wizard: + installed version + idDowngradeQuestionTail */ \
    X(idDowngradeQuestionTail, 78)                                                                   \
    X(idLicenceName, 80)             /* what accessibility clients name the licence text */          \
    X(idProgressName, 81)            /* ... and the progress memo of the second page */

// The message box's button captions and titles (language/messageDialog.cpp): in the
// setup's built-in tables and in every language file, with the same meaning.
#define VANTREL_MESSAGE_BOX_TEXT_IDS(X) \
    X(idButtonOk, 1001)                 \
    X(idButtonCancel, 1002)             \
    X(idButtonYes, 1003)                \
    X(idButtonNo, 1004)                 \
    X(idButtonRetry, 1005)              \
    X(idTitleWarning, 1010)             \
    X(idTitleError, 1011)               \
    X(idTitleInformation, 1012)         \
    X(idTitleConfirmation, 1013)        \
    X(idTitleHint, 1014)

// The library's texts that only a language file gives (app/lang/): the setup has none of
// them in its tables, so there they read empty. 31 and 32 are other texts there.
#define VANTREL_LANGUAGE_FILE_TEXT_IDS(X)                                                        \
    X(idLanguageFileNotOpened, 31)   /* the language manager: + the file */                       \
    X(idLanguageFileError, 32)       /* + the file + idLanguageNotSet */                          \
    X(idLanguageNotSet, 33)                                                                      \
    X(idLanguageFileNotParsed, 34)                                                               \
    X(idErrorLogNotOpened, 1106)     /* the log viewer: + the error log */                        \
    X(idErrorsFound, 1130)           /* + the number of errors */                                 \
    X(idClearErrorLogQuestion, 1131)                                                             \
    X(idErrorLogCleared, 1132)                                                                   \
    X(idErrorLogNotClearedHead, 1133) /* + the error log + idErrorLogNotClearedTail */            \
    X(idErrorLogNotClearedTail, 1134)                                                            \
    X(idSaveFailed, 1138)            /* + the file */                                             \
    X(idLogFileNotOpened, 1139)      /* + the file */                                             \
    X(idModuleHandleFailed, 1310)    /* the folder helpers: + the system's error code */          \
    X(idBrowserPathMissing, 1311)    /* the browser lookup: + the registry key */

#define VANTREL_STRING_ID_ENUMERATOR(name, number) name = number,
#define VANTREL_STRING_ID_ELEMENT(name, number) name,

enum StringId : int {
    VANTREL_SETUP_TEXT_IDS(VANTREL_STRING_ID_ENUMERATOR)
    VANTREL_MESSAGE_BOX_TEXT_IDS(VANTREL_STRING_ID_ENUMERATOR)
    VANTREL_LANGUAGE_FILE_TEXT_IDS(VANTREL_STRING_ID_ENUMERATOR)
};

// Every id of each list, in the order of the list.
inline constexpr StringId setupTextIds[] = {VANTREL_SETUP_TEXT_IDS(VANTREL_STRING_ID_ELEMENT)};
inline constexpr StringId messageBoxTextIds[] = {VANTREL_MESSAGE_BOX_TEXT_IDS(VANTREL_STRING_ID_ELEMENT)};
inline constexpr StringId languageFileTextIds[] = {VANTREL_LANGUAGE_FILE_TEXT_IDS(VANTREL_STRING_ID_ELEMENT)};

#undef VANTREL_STRING_ID_ENUMERATOR
#undef VANTREL_STRING_ID_ELEMENT
