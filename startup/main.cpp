// The setup program's entry point.
#include "startup/startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    StartupPlatform platform;
    return setupMain(platform);
}
