/* A stand-in for one of the two library slots of the payload: a tiny DLL of our own
   that only tells what it is. A release build takes the real libraries instead.
   Built once per slot, with STAND_IN_NAME set to the slot's library name. */
#include <windows.h>

#ifndef STAND_IN_NAME
#error "STAND_IN_NAME must name the library that this DLL stands in for"
#endif

__declspec(dllexport) const char* vantrelStandInVersion(void)
{
    return STAND_IN_NAME " stand-in 0.1.0, built with the vantrel downloader; not the real library";
}
