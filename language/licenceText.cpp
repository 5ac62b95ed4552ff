// The licence agreement of vantrel downloader in English and German, with the notices on the
// third-party parts that setup installs. The wizard shows the text in a read-only memo, so
// lines are kept short and each one ends in CR LF.
#include "language/licenceText.h"

#include <initializer_list>

namespace {

// Joins lines into one text; every line, the last included, gets a CR LF.
UnicodeString joinLines(std::initializer_list<const WideChar*> lines)
{
    // An empty string counts as a line and becomes a blank one: the lines "" and "A" give CR LF,
    // A, CR LF. An empty list gives an empty text. Because the last line is closed as well, texts
    // made here can be joined without a separator.
    UnicodeString text;
    for (const WideChar* line : lines) {
        text += UnicodeString(line);
        // Both characters are needed, as a plain Windows edit control does not break a line at a
        // lone LF. The lines passed in should hold no break of their own and need no blank at the
        // end, for the break added here already separates the last word from the next line.
        text += _D("\r\n");
    }
    return text;
}

// Each section starts with an empty line, which separates it from the one before and puts
// the empty line at the very start of the whole text.

UnicodeString englishAgreement()
{
    // Each string is one line on the screen, wrapped by hand, so a longer wording means moving
    // words on to the following strings. The comma after each string matters: without it two
    // neighbouring literals are joined into one long line and the code still compiles. List items
    // in clause 4 start with two blanks and a dash, and their second lines with four blanks, which
    // keeps them aligned under the text.
    return joinLines({
        _D(""),
        _D("END-USER LICENCE AGREEMENT"),
        _D(""),
        _D("vantrel downloader (vantrelDL)"),
        _D("Copyright (c) Tarnwick IT Solutions LTD. All rights reserved."),
        _D(""),
        _D("This End-User Licence Agreement (the \"Agreement\") is a legal contract between you,"),
        _D("as a person or as a company (the \"Licensee\"), and Tarnwick IT Solutions LTD"),
        _D("(the \"Licensor\") about the software product vantrel downloader. The product"),
        _D("includes this setup program, the libraries it installs, the documentation and any"),
        _D("updates the Licensor supplies for it (together the \"Software\")."),
        _D("By installing, copying or using the Software in any other way you agree to be bound"),
        _D("by this Agreement. If you do not agree, cancel the installation now and do not use"),
        _D("the Software."),
        _D(""),
        _D("1. LICENCE"),
        _D("The Software is licensed to you, not sold. The Licensor keeps the ownership of the"),
        _D("Software and of every copy of it. Under the terms below the Licensee receives a"),
        _D("non-exclusive right to use the Software that cannot be transferred to others."),
        _D(""),
        _D("2. SINGLE LICENCE"),
        _D("A single licence allows the Licensee to install and use the Software on one computer"),
        _D("at a time. The Software counts as used on a computer as long as it is installed on"),
        _D("that computer's disk or loaded into its memory. The Licensee may keep one more copy"),
        _D("of the Software, which serves only as a backup."),
        _D(""),
        _D("3. MULTIPLE LICENCES"),
        _D("A multiple licence allows the Licensee to use the Software on as many computers at"),
        _D("the same time as licences were bought. It is up to the Licensee to make sure that"),
        _D("this number is never exceeded, for instance by keeping a list of the computers on"),
        _D("which the Software is installed. For more computers, further licences must be bought."),
        _D(""),
        _D("4. RESTRICTIONS"),
        _D("The Licensee must not"),
        _D("  - rent, lend, sell or sublicense the Software or hand it on to third parties,"),
        _D("  - change, translate, decompile or disassemble the Software, unless the applicable"),
        _D("    law expressly allows it in spite of this clause,"),
        _D("  - remove or change copyright notices, trade marks or other marks of ownership."),
        _D(""),
        _D("5. TERMINATION"),
        _D("This Agreement stays in force until it is terminated. It ends at once, without notice,"),
        _D("when the Licensee breaks one of its terms. The Licensee must then destroy every copy"),
        _D("of the Software."),
        _D(""),
        _D("6. NO WARRANTY"),
        _D("THE LICENSOR SUPPLIES THE SOFTWARE IN THE STATE IN WHICH IT IS. THE LICENSOR GIVES NO"),
        _D("PROMISE, EITHER EXPRESS OR IMPLIED, THAT THE SOFTWARE IS FREE OF ERRORS, THAT IT WILL"),
        _D("RUN WITHOUT INTERRUPTION OR THAT IT SUITS ANY PARTICULAR PURPOSE. THE WHOLE RISK AS TO"),
        _D("THE QUALITY AND THE PERFORMANCE OF THE SOFTWARE LIES WITH THE LICENSEE."),
        _D("AS FAR AS THE LAW ALLOWS, THE LICENSOR IS NOT LIABLE FOR ANY DAMAGE WHATSOEVER, SUCH"),
        _D("AS LOSS OF DATA, LOSS OF PROFIT OR INTERRUPTION OF BUSINESS, THAT RESULTS FROM USING"),
        _D("THE SOFTWARE OR FROM BEING UNABLE TO USE IT, EVEN WHEN THE LICENSOR WAS TOLD THAT"),
        _D("SUCH DAMAGE COULD HAPPEN."),
    });
}

// Kept apart from the agreement, since other terms apply to these components: clause 4 of the
// agreement forbids changing the product or passing it on, while the licence named here allows
// both under conditions. The notice states the two conditions, credit for the authors and the same
// licence for adapted versions.
UnicodeString englishComponentSuiteNotice()
{
    // The wording has a German counterpart in germanComponentSuiteNotice; a change of the facts
    // here, such as the licence or its version number, has to be made there as well.
    return joinLines({
        _D(""),
        _D("THIRD-PARTY COMPONENTS: DRAG AND DROP COMPONENT SUITE"),
        _D(""),
        _D("vantrelDL is built with a drag and drop component suite, a library of source code"),
        _D("components through which the program exchanges files and data with other"),
        _D("applications by drag and drop."),
        _D("The component suite is published under the Creative Commons Attribution-ShareAlike 3.0"),
        _D("licence (CC BY-SA 3.0). This licence lets everyone copy, pass on and adapt the work,"),
        _D("also for commercial purposes, on condition that the original authors are named and"),
        _D("that adapted versions are passed on under the same licence."),
        _D("The full text of the licence is found at https://creativecommons.org/licenses/by-sa/3.0/"),
    });
}

// Carries the same six numbered clauses as englishAgreement, so a change to one clause belongs in
// both. Nothing in the code compares the two. The German text opens with two extra lines that ask
// the user to read it before the installation goes on.
UnicodeString germanAgreement()
{
    return joinLines({
        _D(""),
        _D("BITTE LESEN SIE DIESE LIZENZVEREINBARUNG SORGF\u00c4LTIG, BEVOR SIE MIT DER"),
        _D("INSTALLATION FORTFAHREN."),
        _D(""),
        _D("ENDBENUTZER-LIZENZVEREINBARUNG"),
        _D(""),
        _D("vantrel downloader (vantrelDL)"),
        _D("Copyright (c) Tarnwick IT Solutions LTD. Alle Rechte vorbehalten."),
        _D(""),
        _D("Diese Endbenutzer-Lizenzvereinbarung (die \"Vereinbarung\") ist ein Vertrag zwischen"),
        _D("Ihnen als Person oder Unternehmen (dem \"Lizenznehmer\") und der Tarnwick IT Solutions"),
        _D("LTD (dem \"Lizenzgeber\") \u00fcber das Softwareprodukt vantrel downloader. Dazu geh\u00f6ren"),
        _D("dieses Installationsprogramm, die damit installierten Bibliotheken, die Dokumentation"),
        _D("und alle Aktualisierungen, die der Lizenzgeber daf\u00fcr liefert (zusammen die"),
        _D("\"Software\")."),
        _D("Indem Sie die Software installieren, kopieren oder auf andere Weise nutzen, erkl\u00e4ren"),
        _D("Sie sich mit dieser Vereinbarung einverstanden. Sind Sie nicht einverstanden, brechen"),
        _D("Sie die Installation jetzt ab und verwenden Sie die Software nicht."),
        _D(""),
        _D("1. LIZENZ"),
        _D("Die Software wird Ihnen zur Nutzung \u00fcberlassen, nicht verkauft. Der Lizenzgeber bleibt"),
        _D("Eigent\u00fcmer der Software und aller Kopien davon. Zu den folgenden Bedingungen erh\u00e4lt"),
        _D("der Lizenznehmer ein einfaches, nicht \u00fcbertragbares Recht, die Software zu nutzen."),
        _D(""),
        _D("2. EINZELLIZENZ"),
        _D("Eine Einzellizenz berechtigt den Lizenznehmer, die Software auf jeweils einem Computer"),
        _D("zu installieren und zu nutzen. Die Software gilt auf einem Computer als genutzt, solange"),
        _D("sie auf dessen Festplatte installiert oder in dessen Arbeitsspeicher geladen ist."),
        _D("Der Lizenznehmer darf eine weitere Kopie anlegen, die allein der Datensicherung dient."),
        _D(""),
        _D("3. MEHRFACHLIZENZEN"),
        _D("Eine Mehrfachlizenz berechtigt den Lizenznehmer, die Software gleichzeitig auf so vielen"),
        _D("Computern zu nutzen, wie Lizenzen erworben wurden. Der Lizenznehmer sorgt daf\u00fcr, dass"),
        _D("diese Zahl nie \u00fcberschritten wird, zum Beispiel mit einer Liste der Computer, auf"),
        _D("denen die Software installiert ist. F\u00fcr weitere Computer sind weitere Lizenzen zu"),
        _D("erwerben."),
        _D(""),
        _D("4. EINSCHR\u00c4NKUNGEN"),
        _D("Dem Lizenznehmer ist es nicht gestattet,"),
        _D("  - die Software zu vermieten, zu verleihen, zu verkaufen, unterzulizenzieren oder"),
        _D("    an Dritte weiterzugeben,"),
        _D("  - die Software zu ver\u00e4ndern, zu \u00fcbersetzen, zu dekompilieren oder zu"),
        _D("    disassemblieren, soweit das geltende Recht dies nicht ausdr\u00fccklich erlaubt,"),
        _D("  - Urheberrechtsvermerke, Marken oder andere Eigentumshinweise zu entfernen oder"),
        _D("    zu ver\u00e4ndern."),
        _D(""),
        _D("5. BEENDIGUNG"),
        _D("Diese Vereinbarung gilt, bis sie beendet wird. Sie endet sofort und ohne K\u00fcndigung,"),
        _D("wenn der Lizenznehmer gegen eine ihrer Bedingungen verst\u00f6\u00dft. Der Lizenznehmer"),
        _D("muss dann alle Kopien der Software vernichten."),
        _D(""),
        _D("6. AUSSCHLUSS DER GEW\u00c4HRLEISTUNG"),
        _D("DER LIZENZGEBER STELLT DIE SOFTWARE IN DEM ZUSTAND ZUR VERF\u00dcGUNG, IN DEM SIE SICH"),
        _D("BEFINDET. DER LIZENZGEBER SICHERT WEDER AUSDR\u00dcCKLICH NOCH STILLSCHWEIGEND ZU, DASS DIE"),
        _D("SOFTWARE FEHLERFREI IST, OHNE UNTERBRECHUNG L\u00c4UFT ODER SICH F\u00dcR EINEN BESTIMMTEN"),
        _D("ZWECK EIGNET. DAS GESAMTE RISIKO HINSICHTLICH DER QUALIT\u00c4T UND DER LEISTUNG DER"),
        _D("SOFTWARE TR\u00c4GT DER LIZENZNEHMER."),
        _D("SOWEIT GESETZLICH ZUL\u00c4SSIG, HAFTET DER LIZENZGEBER NICHT F\u00dcR SCH\u00c4DEN GLEICH"),
        _D("WELCHER ART, WIE DATENVERLUST, ENTGANGENEN GEWINN ODER BETRIEBSUNTERBRECHUNG, DIE AUS"),
        _D("DER NUTZUNG DER SOFTWARE ODER AUS DER UNM\u00d6GLICHKEIT IHRER NUTZUNG ENTSTEHEN, AUCH"),
        _D("WENN DER LIZENZGEBER AUF DIE M\u00d6GLICHKEIT SOLCHER SCH\u00c4DEN HINGEWIESEN WURDE."),
    });
}

// Follows the English notice in content and adds the German name of the licence in brackets. The
// address stands on a line of its own here, while the English notice has it at the end of a
// sentence.
UnicodeString germanComponentSuiteNotice()
{
    return joinLines({
        _D(""),
        _D("KOMPONENTEN VON DRITTANBIETERN: DRAG-AND-DROP-KOMPONENTENSAMMLUNG"),
        _D(""),
        _D("vantrelDL verwendet eine Drag-and-Drop-Komponentensammlung, eine Bibliothek von"),
        _D("Quelltext-Komponenten, \u00fcber die das Programm Dateien und Daten per Drag and Drop mit"),
        _D("anderen Anwendungen austauscht."),
        _D("Die Komponentensammlung ist unter der Lizenz Creative Commons Attribution-ShareAlike 3.0"),
        _D("(CC BY-SA 3.0, deutsch: Namensnennung - Weitergabe unter gleichen Bedingungen 3.0)"),
        _D("ver\u00f6ffentlicht. Diese Lizenz erlaubt jedem, das Werk zu vervielf\u00e4ltigen, weiterzugeben"),
        _D("und zu bearbeiten, auch zu gewerblichen Zwecken, sofern die urspr\u00fcnglichen Urheber"),
        _D("genannt und bearbeitete Fassungen unter derselben Lizenz weitergegeben werden."),
        _D("Den vollst\u00e4ndigen Lizenztext finden Sie unter"),
        _D("https://creativecommons.org/licenses/by-sa/3.0/"),
    });
}

}  // namespace

extern const char thirdPartyLicenceFile[];

UnicodeString openSslLicenceNotice() { return openSslLicenceNoticeFor(thirdPartyLicenceFile); }

UnicodeString openSslLicenceNoticeFor(const std::string& licenceFile)
{
    if (!licenceFile.empty()) {
        // Verbatim: only the line ends become CR LF, as everywhere in the licence text.
        std::string text = licenceFile;
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        std::string lines;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            if (text[i] == '\n' || text[i] == '\r') lines += "\r\n";
            else lines += text[i];
        }
        if (lines.size() < 2 || lines.compare(lines.size() - 2, 2, "\r\n") != 0) lines += "\r\n";
        return joinLines({
                   _D(""),
                   _D("THIRD-PARTY COMPONENTS: OPENSSL"),
                   _D(""),
                   _D("Setup installs the OpenSSL libraries libeay32.dll and libssl32.dll, which vantrelDL"),
                   _D("uses for encrypted network connections. The agreement above does not apply to them;"),
                   _D("their licence follows as they ship it."),
                   _D(""),
               }) +
               UnicodeString::fromUtf8(lines);
    }
    return joinLines({
        _D(""),
        _D("THIRD-PARTY COMPONENTS: OPENSSL"),
        _D(""),
        _D("Setup installs the OpenSSL libraries libeay32.dll and libssl32.dll, which vantrelDL"),
        _D("uses for encrypted network connections. The agreement above does not apply to them."),
        _D("The OpenSSL toolkit stays under a dual licence: both the OpenSSL License and the"),
        _D("original SSLeay License apply to it. Both are BSD-style open-source licences."),
        _D("The toolkit includes cryptographic software written by Eric Young and software"),
        _D("written by Tim Hudson."),
        _D(""),
        _D("In short, the two licences allow the libraries to be used and passed on, as source"),
        _D("code or in binary form, changed or unchanged, provided that"),
        _D("  - the copyright notices, the list of conditions and the disclaimer are kept with"),
        _D("    the source code and reproduced in the documentation that comes with binaries,"),
        _D("  - advertising that mentions features or the use of the toolkit acknowledges the"),
        _D("    OpenSSL Project and the cryptographic software written by Eric Young,"),
        _D("  - the name \"OpenSSL\" is not used to endorse or promote derived products, nor to"),
        _D("    name them, without prior written permission of the OpenSSL Project."),
        _D("Both licences state that the software comes without any warranty and that its"),
        _D("authors are not liable for damage caused by its use."),
        _D(""),
        _D("The full texts of both licences are found at"),
        _D("https://www.openssl.org/source/license.html and in the file LICENSE that is shipped"),
        _D("with the OpenSSL sources."),
    });
}

// Puts the text together anew on each call and returns it by value. The sections join without
// extra separators: the agreement ends in CR LF and the next section begins with the CR LF of its
// empty first line, which shows as one blank line between them.
UnicodeString englishLicenceText()
{
    // The agreement has to come before the last notice, which speaks of "the agreement above".
    return englishAgreement() + englishComponentSuiteNotice() + openSslLicenceNotice();
}

// Keeps the same order of sections as englishLicenceText. A new third-party notice has to be added
// to both functions, since neither is built from the other; openSslLicenceNotice is the one
// section they share.
UnicodeString germanLicenceText()
{
    return germanAgreement() + germanComponentSuiteNotice() + openSslLicenceNotice();
}
