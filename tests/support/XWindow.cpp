/*
 * Finds a window by its title on the X server that DISPLAY names, to copy its pixels or ask it to
 * close. Both public functions open a connection of their own, search from the root with
 * FindWindow, and close the connection before returning. A missing display or window gives an
 * empty vector or false.
 */
#include "XWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The first window of the title below the root, depth first.
Window FindWindow(Display *display, Window window, const std::string &title)
{
  char *name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    // The whole title must match; otherwise the search goes on into the children.
    const bool found = title == name;
    XFree(name);
    if (found) return window;
  }
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && !found; i++) found = FindWindow(display, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

std::vector<unsigned char> CaptureWindow(const std::string &title, int *width, int *height)
{
  std::vector<unsigned char> pixels;
  Display *display = XOpenDisplay(nullptr);
  if (!display) return pixels;
  const Window window = FindWindow(display, DefaultRootWindow(display), title);
  XWindowAttributes attributes;
  if (window && XGetWindowAttributes(display, window, &attributes)) {
    // The image has the size just asked for, and width and height are written only once it has
    // arrived, so on failure they keep the caller's values.
    XImage *image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image) {
      *width = attributes.width;
      *height = attributes.height;
      pixels.reserve(static_cast<size_t>(attributes.width) * attributes.height * 3);
      for (int y = 0; y < attributes.height; y++)
        for (int x = 0; x < attributes.width; x++) {
          const unsigned long p = XGetPixel(image, x, y);
          // The shifts fit a visual with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
          // 7: 0xFF8040 gives 255, 128, 64.
          pixels.push_back(static_cast<unsigned char>((p & image->red_mask) >> 16));
          pixels.push_back(static_cast<unsigned char>((p & image->green_mask) >> 8));
          pixels.push_back(static_cast<unsigned char>(p & image->blue_mask));
        }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(display);
  return pixels;
}

bool CloseWindowAsWindowManager(const std::string &title)
{
  Display *display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window window = FindWindow(display, DefaultRootWindow(display), title);
  bool sent = false;
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Atom *taken = nullptr;
  int n = 0;
  if (window && XGetWMProtocols(display, window, &taken, &n)) {
    // Only a window that lists WM_DELETE_WINDOW among its protocols is sent the message; for
    // others the result is false.
    for (int i = 0; i < n; i++) sent |= taken[i] == deleteWindow;
    XFree(taken);
  }
  if (sent) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the server delivers the event to the client that created the window. True
    // means it was sent, not that the program has closed.
    sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    XSync(display, False);
  }
  XCloseDisplay(display);
  return sent;
}
