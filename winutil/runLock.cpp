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

}  // namespace

UnicodeString runLockName()
{
    return UnicodeString(L"Global\\") + product::companyName + _D(".") + VANTREL_WIDE(VANTREL_PRODUCT_CODE) +
           _D(".setup");
}

TRunLock::TRunLock(DWORD patience, const UnicodeString& name)
{
    mutex_.reset(createOrOpen(name));
    if (!mutex_) return;
    switch (WaitForSingleObject(mutex_.get(), patience)) {
    case WAIT_OBJECT_0: state_ = State::held; break;
    case WAIT_ABANDONED:
        // Its holder was killed: the lock is ours, and what that run left is the journal's
        // business, as after any killed run.
        state_ = State::held;
        abandoned_ = true;
        break;
    case WAIT_TIMEOUT: state_ = State::busy; break;
    default: state_ = State::failed; break;
    }
}

TRunLock::~TRunLock()
{
    if (state_ == State::held) ReleaseMutex(mutex_.get());
}
