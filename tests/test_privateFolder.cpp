// A per-user installation outside the user's profile makes the highest folder level it
// creates private. Wine keeps no descriptor that a program sets (it answers with one made
// from the Unix file mode), so the descriptor is checked as SDDL text and as the one that the
// folder creation passes.
#include <gtest/gtest.h>

#include "tests/support/ScratchFolder.h"
#include "winutil/privateFolder.h"
#include "wizard/installJournal.h"

#include "WinHandle.h"

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Every folder made, with the access list passed for it as SDDL text (empty: none).
std::vector<std::pair<UnicodeString, UnicodeString>> made;

BOOL WINAPI recordingCreator(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes)
{
    UnicodeString sddl;
    if (attributes && attributes->lpSecurityDescriptor) {
        LPWSTR text = nullptr;
        if (ConvertSecurityDescriptorToStringSecurityDescriptorW(attributes->lpSecurityDescriptor, SDDL_REVISION_1,
                                                                 DACL_SECURITY_INFORMATION, &text, nullptr)) {
            sddl = text;
            LocalFree(text);
        }
    }
    made.emplace_back(UnicodeString(path), sddl);
    return CreateDirectoryW(path, nullptr);
}

struct RecordedCreation {
    RecordedCreation() : previous(setFolderCreator(&recordingCreator)) { made.clear(); }
    ~RecordedCreation() { setFolderCreator(previous); }
    FolderCreator previous;
};

}  // namespace

TEST(PrivateFolder, TheAccessListAsSddl)
{
    const UnicodeString sddl = privateFolderSddl(_D("S-1-5-21-1-2-3-1001"));
    EXPECT_EQ(sddl, UnicodeString(_D("D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1001)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)")));
    // The system reads it as a protected list of three entries, each inherited by files and folders.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr));
    unique_hlocal owned(descriptor);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing is inherited from the drive";
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
    ASSERT_TRUE(present && acl);
    ASSERT_EQ(acl->AceCount, 3);
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        ACE_HEADER* ace = nullptr;
        ASSERT_TRUE(GetAce(acl, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE), OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        EXPECT_EQ(reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
    }
    EXPECT_FALSE(currentUserSid().IsEmpty());
    EXPECT_EQ(currentUserSid().SubString(1, 4), UnicodeString(_D("S-1-")));
}

TEST(PrivateFolder, OnlyOutsideTheProfile)
{
    const UnicodeString profile = _D("C:\\users\\ann");
    const struct Case {
        const wchar_t* folder;
        bool needed;
    } cases[] = {
        {L"C:\\Program Files_ann", true},
        {L"D:\\Apps\\Tarnwick IT Solutions LTD", true},
        {L"C:\\users\\anna\\Apps", true},
        {L"C:\\users\\ann\\AppData\\Local\\Programs", false},
        {L"c:\\USERS\\Ann\\Apps", false},
        {L"C:\\users\\ann", false},
    };
    for (const Case& c : cases) EXPECT_EQ(needsPrivateFolder(c.folder, profile), c.needed) << UnicodeString(c.folder).toUtf8();
}

// The journal's folder creation passes the private list for exactly one level: the highest
// it makes outside the profile, in a per-user run. All-users runs pass none.
TEST(PrivateFolder, TheFolderCreationPassesIt)
{
    const UnicodeString outside = _D("C:\\private folder test ") + UnicodeString(static_cast<unsigned>(GetCurrentProcessId()));
    const UnicodeString inside = testfiles::scratchFolder(_D("private folder test"));  // in the profile's temporary folder
    const UnicodeString expected = privateFolderSddl(currentUserSid());
    const UnicodeString tail = _D("\\Tarnwick IT Solutions LTD\\vantrelDL");
    const struct Case {
        const char* name;
        bool perUser;
        UnicodeString existing;  // made before, without the journal
        UnicodeString target;
        int privateLevel;  // the index of the made folder that gets the list; -1: none
        size_t levels;
    } cases[] = {
        {"per user, outside the profile: the highest level", true, _D(""), outside + tail, 0, 3},
        {"per user, the base exists: the company folder", true, outside, outside + tail, 0, 2},
        {"all users: none", false, _D(""), outside + tail, -1, 3},
        {"per user, inside the profile: none", true, _D(""), inside + _D("Apps") + tail, -1, 3},
    };
    for (const Case& c : cases) {
        testfiles::removeTree(outside);
        if (!c.existing.IsEmpty()) ForceDirectories(c.existing);
        RecordedCreation recorder;
        InstallJournal journal;
        journal.setPerUser(c.perUser);
        ASSERT_TRUE(journal.createFolders(c.target)) << c.name;
        ASSERT_EQ(made.size(), c.levels) << c.name;
        for (size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(made[i].second, static_cast<int>(i) == c.privateLevel ? expected : UnicodeString())
                << c.name << ": " << made[i].first.toUtf8();
        journal.rollback();
    }
    testfiles::removeTree(outside);
    testfiles::removeTree(inside);
}
