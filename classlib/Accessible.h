// What accessibility clients (screen readers) read of our windows: the answer to WM_GETOBJECT.
#pragma once

#include "Controls.h"

// The answer to WM_GETOBJECT for `control`'s window, or 0 when the system's own object stands.
// - A window of our own class (a form, a panel) answers with an object whose children are its
//   visible child windows (each as its own client object, as the window would answer) and the
//   texts and links it paints itself (simple elements: name = caption, role static text or
//   link, their rectangles on the screen, "read-only"; a link's default action clicks it).
// - A control of a system class (edit, button, ...) with an AccessibleName answers with the
//   system's object under that name; everything else is the system's.
LRESULT answerGetObject(TWinControl& control, WPARAM wParam, LPARAM lParam) noexcept;
