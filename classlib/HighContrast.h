// Whether the forms paint in the system's colours only (a high-contrast scheme).
#pragma once

#include "Graphics.h"

// The link colour of the system's scheme.
constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;

// True when the system says a high-contrast scheme is on (SPI_GETHIGHCONTRAST). Wine cannot
// switch that flag on, so tests and screenshots set VANTREL_HIGH_CONTRAST=1 in the
// environment instead; nothing else reads that variable.
bool highContrastActive();
