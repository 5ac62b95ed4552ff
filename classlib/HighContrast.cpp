#include "HighContrast.h"

bool highContrastActive()
{
    wchar_t value[4] = {};
    if (GetEnvironmentVariableW(L"VANTREL_HIGH_CONTRAST", value, 4) == 1 && value[0] == L'1') return true;
    HIGHCONTRASTW contrast = {};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}
