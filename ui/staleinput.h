// Input that the display server made while the window took none.
//
// During the pauses of a disconnect the window is insensitive, and GTK drops the clicks and keys
// that reach it then. Input made meanwhile can also reach the program later: a window manager
// that sees clicks first (to raise and focus the window) holds each one until it passes it on,
// which on a busy machine can be after the window is sensitive again. Every input event carries
// the server time at which it was made, so such input is recognised whenever it arrives and is
// taken away before the toolkit sees it, whatever control it is aimed at (the toolbar's and the
// menu bar's own buttons included).
#pragma once

class wxWindow;

// From now on the clicks, key presses and touches made up to this moment, by the display
// server's clock, reach no control (for a minute: input held back longer is not expected). The
// window gives the display. False when the server's clock cannot be read (not an X11 display);
// nothing changes then.
bool DropInputMadeUntilNow(wxWindow* window);
