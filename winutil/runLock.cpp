#include "winutil/runLock.h"
#include "product/names.h"
#include "product/version.h"

#include <sddl.h>

#include <memory>

namespace {

struct LocalFreeDeleter {
    void operator()(void* p) const { LocalFree(p); }
};

// Everyone may wait for and release the lock; administrators and the system may do
// anything with it. Without this, the lock that an elevated run made first could not be
// opened by a per-user run, which would then not see that a run is in progress.
const wchar_t* const lockAccess = L"D:(A;;0x00100001;;;WD)(A;;GA;;;BA)(A;;GA;;;SY)";

HANDLE createOrOpen(const UnicodeString& name)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(lockAccess, SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    std::unique_ptr<void, LocalFreeDeleter> owned(descriptor);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    HANDLE mutex = CreateMutexW(&attributes, FALSE, name.c_str());
    if (mutex) return mutex;
    // Made by someone else with other rights: open it for waiting only.
    return OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
}

// Waits for the mutex: true once it is ours, also when its holder ended without releasing it.
bool take(HANDLE mutex, DWORD patience)
{
    const DWORD result = WaitForSingleObject(mutex, patience);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

}  // namespace

UnicodeString cleanupLockName(const UnicodeString& runLock) { return runLock + _D(".cleanup"); }

UnicodeString cleanupTakenEventName(DWORD uninstaller, const UnicodeString& runLock)
{
    return cleanupLockName(runLock) + _D(".") + UnicodeString(static_cast<unsigned>(uninstaller));
}

UnicodeString runLockName()
{
    return UnicodeString(L"Global\\") + product::companyName + _D(".") + VANTREL_WIDE(VANTREL_PRODUCT_CODE) +
           _D(".setup");
}

TRunLock::TRunLock(DWORD patience, const UnicodeString& name)
{
    mutex_.reset(createOrOpen(name));
    if (!mutex_) return;
    const DWORD start = GetTickCount();
    DWORD result = WaitForSingleObject(mutex_.get(), patience);
    if (result == WAIT_TIMEOUT) state_ = State::busy;
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) return;
    // Ours, also when its holder was killed: what that run left is the journal's business,
    // as after any killed run.
    abandoned_ = result == WAIT_ABANDONED;
    state_ = State::held;
    // An uninstaller's copy still at work belongs to the run before: wait for it too.
    unique_handle cleanup(createOrOpen(cleanupLockName(name)));
    const DWORD spent = GetTickCount() - start;
    if (!cleanup) {
        state_ = State::failed;
    } else if (!take(cleanup.get(), spent < patience ? patience - spent : 0)) {
        state_ = State::busy;
    } else {
        ReleaseMutex(cleanup.get());
    }
    if (state_ != State::held) ReleaseMutex(mutex_.get());
}

TRunLock::~TRunLock()
{
    if (state_ == State::held) ReleaseMutex(mutex_.get());
}

TCleanupLock::TCleanupLock(DWORD patience, const UnicodeString& runLock)
{
    mutex_.reset(createOrOpen(cleanupLockName(runLock)));
    held_ = mutex_ && take(mutex_.get(), patience);
}

TCleanupLock::~TCleanupLock()
{
    if (held_) ReleaseMutex(mutex_.get());
}
