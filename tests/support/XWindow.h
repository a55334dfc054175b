// What a person sees of a window and what a window manager does to it, for
// the tests that drive a program on their private X server: the window's
// pixels as shown, and the close a window manager asks for
// (WM_DELETE_WINDOW).
#pragma once

#include <string>
#include <vector>

// The pixels of the first window of that title, as the server shows them:
// red, green, blue per pixel, rows from the top. Empty when there is no
// such window.
std::vector<unsigned char> CaptureWindow(const std::string &title, int *width, int *height);

// Sends the window of that title the WM_DELETE_WINDOW message of the
// WM_PROTOCOLS it takes part in, as a window manager does when the user
// closes the window; false when there is no such window or it takes no
// part in that protocol.
bool CloseWindowAsWindowManager(const std::string &title);
