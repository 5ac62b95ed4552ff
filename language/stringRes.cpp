// The user-interface texts in English and German.
#include "language/stringRes.h"
#include "language/licenceText.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using StringTable = std::map<int, UnicodeString>;

// One text under its number. The arrays of these entries are built from literals alone, so they
// are ready before any code runs and don't depend on the order in which other files initialise
// their globals.
struct TextEntry {
    // The key in the finished table. Entries are found by this number and not by their position,
    // so the order within an array is free and gaps such as 33..39 cost nothing.
    int id;
    // Points to a string literal, which lives as long as the program, so nobody frees it. The
    // UnicodeString is made only when addTexts runs.
    const WideChar* text;
};

// German - Germany. Other German-speaking locales (Switzerland, Austria, ...) get English.
constexpr unsigned long germanGermanyLocale = 0x0407;

// Ids 1..32: the wizard's own texts.
const TextEntry englishWizardTexts[] = {
    {1, _D("install into : ")},
    {2, _D("")},
    {3, _D("create desktop icon")},
    {4, _D("create start menu item")},
    {5, _D("start vantrelDL after installation")},
    {6, _D("back")},
    {7, _D("cancel")},
    {8, _D("continue")},
    {9, _D("I agree")},
    {10, _D("install")},
    {11, _D("finish")},
    {12, _D("insufficient disk space available, 20 MB needed, available disk space : ")},
    {13, _D("CAD program was not found, continue anyway ?")},
    {14, _D("Install directory does not exist and cannot be created, aborted !")},
    {15, _D("unable to install vantrelDL software, you probably need administrator privileges, ")
         _D("please restart installer as administrator !")},
    {16, _D("unable to start vantrelDL software, please check installation path !")},
    {17, _D("unable to open registry key\nHKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command")},
    {18, _D("select folder")},
    {19, _D("unable to create directory \r\n")},
    {20, _D("\nplease restart with administrator privileges !")},
    {21, _D("creating file : ")},
    {22, _D("---> ok")},
    {23, _D("unable to create file :\r\n")},
    {24, _D("---> ERROR : look at log file !")},
    {25, _D("---> ERROR : unable to create desktop icon !")},
    {26, _D("---> ERROR : unable to create start menu item !")},
    {27, _D("---> ERROR : unable to add uninstaller item to start menu !")},
    {28, _D("errors occured during installation, please check the installation log")},
    {29, _D("vantrelDL was installed successfully !")},
    {30, _D("it seems that \r\n")},
    {31, _D("\r\nis running and must be terminated first !")},
    {32, _D("install for all uses")},
};

const TextEntry germanWizardTexts[] = {
    {1, _D("Installationsverzeichnis : ")},
    {2, _D("")},
    {3, _D("Deskop Icon erzeugen")},
    {4, _D("Start Menu Eintrag erzeugen")},
    {5, _D("vantrelDL nach der Installation starten")},
    {6, _D("zur\u00fcck")},
    {7, _D("Abbruch")},
    {8, _D("weiter")},
    {9, _D("Ich stimme der Lizenzvereinbarung zu")},
    {10, _D("installieren")},
    {11, _D("fertig")},
    {12, _D("zuwenig Speicherplatz vorhanden, 20 MB werden ben\u00f6tigt, vorhanden sind : ")},
    {13, _D("CAD Programm nicht gefunden, vantrelDL trotzdem installieren ?")},
    {14, _D("Installationsverzeichnis exisitert nicht und konnte nicht erstellt werden, ")
         _D("Vorgang abgebrochen !")},
    {15, _D("Die vantrelDL Software kann nicht installiert werden, da Sie nicht \u00fcber die ")
         _D("ben\u00f6tigten Rechte verf\u00fcgen.\r\n")
         _D("Bitte starten Sie das Installationsprogramm erneut mit Administrator - Rechten !")},
    {16, _D("Die vantrelDL Software konnte nicht gestartet werden, bitte \u00fcberpr\u00fcfen Sie ")
         _D("das Installationsverzeichnis !")},
    {17, _D("Der Registry Schl\u00fcssel\nHKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command\n")
         _D("konnte nicht gefunden werden !")},
    {18, _D("Verzeichnis w\u00e4hlen")},
    {19, _D("Verzeichnis konnte nicht erstellt werden : \r\n")},
    {20, _D("\r\nbitte starten Sie das Programm erneut mit Administrator - Rechten !")},
    {21, _D("Datei wird erzeugt : ")},
    {22, _D("---> erfolgreich")},
    {23, _D("Datei konnte nicht erzeugt werden :\r\n")},
    {24, _D("---> FEHLER : weitere Infos sehen Sie im Log - fenster !")},
    {25, _D("---> FEHLER : Desktop Icon konnte nicht erzeugt werden !")},
    {26, _D("---> FEHLER : Start Menu Eintrag im Start Men\u00fc konnte nicht erzeugt werden !")},
    {27, _D("---> FEHLER : Uninstaller Eintrag im Start Men\u00fc konnte nicht erzeugt werden !")},
    {28, _D("Es traten Fehler w\u00e4hrend der Installation auf !")},
    {29, _D("vantrelDL Software wurde erfolgreich installiert !")},
    {30, _D("Anscheinend l\u00e4uft das Programm : \r\n")},
    {31, _D("\r\nnoch und muss erst beendet werden ! ")},
    {32, _D("f\u00fcr alle Benutzer installieren")},
};

// Ids 40..58: the checks and the undo of a safe installation (folder, payload, writes, scope,
// the cause of a failure).
const TextEntry englishSafetyTexts[] = {
    {40, _D("please type the folder to install into !")},
    {41, _D("the installation folder must be a full path that begins with a drive letter, ")
         _D("for example C:\\Programs\\ :\r\n")},
    {42, _D("the installation folder cannot be a network or device path :\r\n")},
    {43, _D("the installation folder is too long, the files installed below it would have more than ")
         _D("259 characters :\r\n")},
    {44, _D("the setup program is damaged, nothing was installed, please get a new copy of the setup ")
         _D("program !\r\ndamaged file : ")},
    {45, _D("---> ERROR : unable to write the uninstall description : ")},
    {46, _D("---> ERROR : the file is in use by another program : ")},
    {47, _D("undoing the installation :")},
    {48, _D("restored : ")},
    {49, _D("removed : ")},
    {50, _D("---> ERROR : unable to undo : ")},
    {51, _D("unable to install vantrelDL software : a file of the installation is in use by another program, ")
         _D("please close that program and start the installer again !")},
    {52, _D("unable to install vantrelDL software : there is not enough space on the disk, ")
         _D("please free some space and start the installer again !")},
    {53, _D("\nthere is not enough space on the disk !")},
    {54, _D("\nthe file is in use by another program !")},
    {55, _D("vantrelDL is installed in this folder for all users; an installation for the current user only cannot ")
         _D("take its place. Please install for all users, or choose another folder : ")},
    {56, _D("vantrelDL is installed in this folder for one user only; an installation for all users cannot ")
         _D("take its place. Please uninstall it first, or choose another folder : ")},
    {57, _D("---> ERROR : in the way, not made by the setup : ")},
    {58, _D("unable to install vantrelDL software : something in the program folder is in the way, ")
         _D("please see the installation log !")},
};

// Must carry the same ids as englishSafetyTexts, 40..58. A long text is several literals side by
// side that the compiler joins: no comma may stand between them, and the space at the end of a
// piece is what separates the words across the joint. Ids 53 and 54 open with a line break, so
// that put behind another message they begin on a line of their own.
const TextEntry germanSafetyTexts[] = {
    {40, _D("bitte geben Sie das Installationsverzeichnis ein !")},
    {41, _D("das Installationsverzeichnis muss ein vollst\u00e4ndiger Pfad mit Laufwerksbuchstaben sein, ")
         _D("zum Beispiel C:\\Programme\\ :\r\n")},
    {42, _D("das Installationsverzeichnis darf kein Netzwerk- oder Ger\u00e4tepfad sein :\r\n")},
    {43, _D("das Installationsverzeichnis ist zu lang, die darin installierten Dateien h\u00e4tten mehr als ")
         _D("259 Zeichen :\r\n")},
    {44, _D("das Installationsprogramm ist besch\u00e4digt, es wurde nichts installiert, bitte besorgen Sie ")
         _D("sich eine neue Kopie des Installationsprogramms !\r\nbesch\u00e4digte Datei : ")},
    {45, _D("---> FEHLER : die Deinstallationsbeschreibung konnte nicht geschrieben werden : ")},
    {46, _D("---> FEHLER : die Datei wird von einem anderen Programm benutzt : ")},
    {47, _D("die Installation wird r\u00fcckg\u00e4ngig gemacht :")},
    {48, _D("wiederhergestellt : ")},
    {49, _D("entfernt : ")},
    {50, _D("---> FEHLER : konnte nicht r\u00fcckg\u00e4ngig gemacht werden : ")},
    {51, _D("Die vantrelDL Software kann nicht installiert werden : eine Datei der Installation wird von einem ")
         _D("anderen Programm benutzt, bitte beenden Sie dieses Programm und starten Sie das Setup erneut !")},
    {52, _D("Die vantrelDL Software kann nicht installiert werden : auf dem Laufwerk ist nicht genug Platz, ")
         _D("bitte schaffen Sie Platz und starten Sie das Setup erneut !")},
    {53, _D("\r\nauf dem Laufwerk ist nicht genug Platz !")},
    {54, _D("\r\ndie Datei wird von einem anderen Programm benutzt !")},
    {55, _D("vantrelDL ist in diesem Verzeichnis f\u00fcr alle Benutzer installiert; eine Installation nur f\u00fcr ")
         _D("den aktuellen Benutzer kann sie nicht ersetzen. Bitte installieren Sie f\u00fcr alle Benutzer oder w\u00e4hlen ")
         _D("Sie ein anderes Verzeichnis : ")},
    {56, _D("vantrelDL ist in diesem Verzeichnis nur f\u00fcr einen Benutzer installiert; eine Installation f\u00fcr ")
         _D("alle Benutzer kann sie nicht ersetzen. Bitte deinstallieren Sie sie zuerst oder w\u00e4hlen Sie ein ")
         _D("anderes Verzeichnis : ")},
    {57, _D("---> FEHLER : im Weg, nicht vom Setup angelegt : ")},
    {58, _D("Die vantrelDL Software kann nicht installiert werden : im Programmverzeichnis ist etwas im Weg, ")
         _D("bitte sehen Sie im Installationsprotokoll nach !")},
};

// Ids 60..66 and 72..78: unattended installations (command line, exit codes, rights, the installed-programs
// entry, the log, the one-run-at-a-time refusal, the uninstaller's log, an older setup over a newer installation).
const TextEntry englishUnattendedTexts[] = {
    {60, _D("vantrelDLSetup.exe [/S] [/LOG=file] [/ALLUSERS | /CURRENTUSER] [/NODESKTOPICON] [/NOSTARTMENU]\r\n")
         _D("        [/START] [/LANG=en|de] [/ALLOWDOWNGRADE] [/CLOSEAPPLICATIONS [/NORESTARTAPPLICATIONS]]\r\n")
         _D("        [/D=folder]\r\n\r\n")
         _D("/S\tsilent: no window; what the installation log shows goes to the log file\r\n")
         _D("/D=folder\tthe folder to install into (vantrelDL goes below it), the last switch;\r\n")
         _D("\tit takes the rest of the command line, quotes are optional\r\n")
         _D("/LOG=file\twrite the installation log to this file (silent default: a file in the temporary folder)\r\n")
         _D("/ALLUSERS\tinstall for all users (silent default when run as an administrator)\r\n")
         _D("/CURRENTUSER\tinstall for the current user only, without elevation\r\n")
         _D("/NODESKTOPICON\tno desktop icon\r\n")
         _D("/NOSTARTMENU\tno start menu items\r\n")
         _D("/START\tstart vantrelDL after a silent installation\r\n")
         _D("/LANG=en|de\tthe language of the setup's texts\r\n")
         _D("/ALLOWDOWNGRADE\treplace a newer installed version\r\n")
         _D("/CLOSEAPPLICATIONS\tclose a running vantrelDL of this installation and start it again afterwards\r\n")
         _D("/NORESTARTAPPLICATIONS\tdo not start it again\r\n")
         _D("/? or /HELP\tthis text\r\n\r\n")
         _D("exit codes: 0 installed, -1 vantrelDL is running, 1 cancelled, 2 errors during installation,\r\n")
         _D("3 not enough disk space, 4 folder refused, 5 bad command line, 6 elevation refused, 7 damaged setup program,\r\n")
         _D("8 another installation or removal is in progress, 9 a newer version is installed")},
    {61, _D("unknown or misplaced command line switch : ")},
    {62, _D("an installation for all users (/ALLUSERS) needs administrator rights !")},
    {63, _D("---> ERROR : unable to add vantrelDL to the list of installed programs !")},
    {64, _D("the log file cannot be opened for writing, nothing was installed : ")},
    {65, _D("the log file cannot be a file in the folders that the installation writes, nothing was installed : ")},
    {66, _D("another installation or removal of vantrelDL is in progress; nothing was done")},
    {67, _D("the setup's journal was damaged and is kept as : ")},
    {72, _D("the log file is not a log (a document, a program or not text), nothing was installed : ")},
    {73, _D("the log file cannot be opened for writing, nothing was removed : ")},
    {74, _D("the log file cannot be a file in the folders of the installation, nothing was removed : ")},
    {75, _D("the log file is not a log (a document, a program or not text), nothing was removed : ")},
    {76, _D("a newer version of vantrelDL is installed; nothing was done : ")},
    {77, _D("A newer version of vantrelDL is installed : ")},
    {78, _D("\r\n\r\nDo you want to replace it with this older version ?")},
};

const TextEntry germanUnattendedTexts[] = {
    {60, _D("vantrelDLSetup.exe [/S] [/LOG=Datei] [/ALLUSERS | /CURRENTUSER] [/NODESKTOPICON] [/NOSTARTMENU]\r\n")
         _D("        [/START] [/LANG=en|de] [/ALLOWDOWNGRADE] [/CLOSEAPPLICATIONS [/NORESTARTAPPLICATIONS]]\r\n")
         _D("        [/D=Verzeichnis]\r\n\r\n")
         _D("/S\tohne Fenster: was das Installationsprotokoll zeigt, geht in die Protokolldatei\r\n")
         _D("/D=Verzeichnis\tdas Installationsverzeichnis (vantrelDL kommt darunter), der letzte Schalter;\r\n")
         _D("\ter nimmt den Rest der Befehlszeile, Anf\u00fchrungszeichen sind freigestellt\r\n")
         _D("/LOG=Datei\tdas Installationsprotokoll in diese Datei schreiben (ohne Fenster sonst: eine Datei im tempor\u00e4ren Verzeichnis)\r\n")
         _D("/ALLUSERS\tf\u00fcr alle Benutzer installieren (ohne Fenster die Vorgabe f\u00fcr Administratoren)\r\n")
         _D("/CURRENTUSER\tnur f\u00fcr den aktuellen Benutzer installieren, ohne Rechteerh\u00f6hung\r\n")
         _D("/NODESKTOPICON\tkein Desktop Icon\r\n")
         _D("/NOSTARTMENU\tkeine Start Menu Eintr\u00e4ge\r\n")
         _D("/START\tvantrelDL nach einer Installation ohne Fenster starten\r\n")
         _D("/LANG=en|de\tdie Sprache der Texte des Setups\r\n")
         _D("/ALLOWDOWNGRADE\teine neuere installierte Version ersetzen\r\n")
         _D("/CLOSEAPPLICATIONS\tein laufendes vantrelDL dieser Installation beenden und danach wieder starten\r\n")
         _D("/NORESTARTAPPLICATIONS\tes nicht wieder starten\r\n")
         _D("/? oder /HELP\tdieser Text\r\n\r\n")
         _D("R\u00fcckgabewerte: 0 installiert, -1 vantrelDL l\u00e4uft, 1 abgebrochen, 2 Fehler bei der Installation,\r\n")
         _D("3 zu wenig Speicherplatz, 4 Verzeichnis abgelehnt, 5 falsche Befehlszeile, 6 Rechteerh\u00f6hung abgelehnt, ")
         _D("7 Installationsprogramm besch\u00e4digt, 8 eine andere Installation l\u00e4uft, 9 eine neuere Version ist installiert")},
    {61, _D("unbekannter oder falsch platzierter Befehlszeilenschalter : ")},
    {62, _D("eine Installation f\u00fcr alle Benutzer (/ALLUSERS) ben\u00f6tigt Administratorrechte !")},
    {63, _D("---> FEHLER : vantrelDL konnte nicht in die Liste der installierten Programme eingetragen werden !")},
    {64, _D("die Protokolldatei kann nicht zum Schreiben ge\u00f6ffnet werden, es wurde nichts installiert : ")},
    {65, _D("die Protokolldatei darf keine Datei in den Verzeichnissen sein, die die Installation schreibt, ")
         _D("es wurde nichts installiert : ")},
    {66, _D("eine andere Installation oder Deinstallation von vantrelDL l\u00e4uft gerade; es wurde nichts getan")},
    {67, _D("das Journal des Setups war besch\u00e4digt und wird aufbewahrt als : ")},
    {72, _D("die Protokolldatei ist kein Protokoll (ein Dokument, ein Programm oder kein Text), ")
         _D("es wurde nichts installiert : ")},
    {73, _D("die Protokolldatei kann nicht zum Schreiben ge\u00f6ffnet werden, es wurde nichts entfernt : ")},
    {74, _D("die Protokolldatei darf keine Datei in den Verzeichnissen der Installation sein, es wurde nichts entfernt : ")},
    {75, _D("die Protokolldatei ist kein Protokoll (ein Dokument, ein Programm oder kein Text), ")
         _D("es wurde nichts entfernt : ")},
    {76, _D("eine neuere Version von vantrelDL ist installiert; es wurde nichts getan : ")},
    {77, _D("Eine neuere Version von vantrelDL ist installiert : ")},
    {78, _D("\r\n\r\nM\u00f6chten Sie sie durch diese \u00e4ltere Version ersetzen ?")},
};

// Ids 80..81: the names that accessibility clients read for the wizard's two texts.
const TextEntry englishAccessibleTexts[] = {
    {80, _D("licence agreement")},
    {81, _D("installation progress")},
};

const TextEntry germanAccessibleTexts[] = {
    {80, _D("Lizenzvereinbarung")},
    {81, _D("Installationsfortschritt")},
};

// Ids 1001..1005 (buttons) and 1010..1014 (captions) of our message boxes. They are
// English in every language.
const TextEntry messageBoxTexts[] = {
    {1001, _D("O.K.")},
    {1002, _D("Cancel")},
    {1003, _D("Yes")},
    {1004, _D("No")},
    {1005, _D("Retry")},
    {1010, _D("Warning")},
    {1011, _D("Error")},
    {1012, _D("Information")},
    {1013, _D("Confirmation")},
    {1014, _D("Hint")},
};

// Takes the array by reference, so the compiler deduces its length N: 32 for the wizard's texts,
// 10 for messageBoxTexts. No count or end marker has to be kept up when an entry is added. A plain
// pointer to entries would not compile here, because its length is lost.
template <std::size_t N>
void addTexts(StringTable& table, const TextEntry (&entries)[N])
{
    // Indexing creates a missing id and overwrites one that is there, so for a duplicate id the
    // last text wins without any message. With insert the first would stay.
    for (const TextEntry& entry : entries) table[entry.id] = UnicodeString(entry.text);
}

StringTable englishTable()
{
    StringTable table;
    table[0] = englishLicenceText();
    addTexts(table, englishWizardTexts);
    addTexts(table, englishSafetyTexts);
    addTexts(table, englishUnattendedTexts);
    addTexts(table, englishAccessibleTexts);
    addTexts(table, messageBoxTexts);
    return table;
}

StringTable germanTable()
{
    StringTable table;
    table[0] = germanLicenceText();
    addTexts(table, germanWizardTexts);
    addTexts(table, germanSafetyTexts);
    addTexts(table, germanUnattendedTexts);
    addTexts(table, germanAccessibleTexts);
    addTexts(table, messageBoxTexts);
    return table;
}

}  // namespace

// Compares the whole locale id and not just its language part: 0x0407 selects German, while
// 0x0807, German as used in Switzerland, shares the low byte 07 and still gets English. Call this
// before the first text is looked up, since until then lookups find nothing. A later call with
// another id switches the language completely.
void createStringResFor(unsigned long localeId)
{
    // Both tables are built although one is dropped at the end. The assignment comes last, so if
    // building either table throws, for instance for lack of memory, stringResList still has its
    // previous content.
    StringTable english = englishTable();
    StringTable german = germanTable();
    // Assigning drops whatever an earlier call or a lookup of an unknown id left behind.
    stringResList = (localeId == germanGermanyLocale) ? std::move(german) : std::move(english);
}

// Chooses the language from the machine and passes it on to createStringResFor, which does all the
// filling. Code that already knows which language it wants calls that function directly.
void createStringRes()
{
#ifdef _WIN32
    // This asks for the system's locale, not that of the signed-in user: on an English system a
    // user with German regional settings still gets English texts. GetUserDefaultLCID would follow
    // the user instead.
    createStringResFor(static_cast<unsigned long>(GetSystemDefaultLCID()));
#else
    // The host build has no system locale to ask; it behaves like an English (US) system.
    createStringResFor(0x0409);
#endif
}
