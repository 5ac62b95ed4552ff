#include "startup/directRun.h"

SilentStart silentStartFor(int answerValid, TOKEN_ELEVATION_TYPE type, int isAdmin)
{
    if (!answerValid || !isAdmin) return SilentStart::asUser;
    // Only a filtered token gains anything from the prompt; a full token (elevated, or a
    // system without a split token such as SYSTEM's) would only wait for a copy of itself.
    return type == TokenElevationTypeLimited ? SilentStart::relaunchElevated : SilentStart::installHere;
}
