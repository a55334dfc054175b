// What the window draws over the scene: the status line along its bottom
// and the help panel, in GLUT's bitmap fonts, unlit and over everything.
#pragma once

#include <string>
#include <vector>

namespace mora {

// The lines on a light band along the bottom of the width x height window,
// the first line at the top of the band; a line wider than the window goes
// on in the lines below it, broken at a space.
void DrawStatusLines(const std::vector<std::string> &lines, int width, int height);
// A ring of a few pixels around the window position (x, y from the
// bottom), in orange with a dark rim, that shows on every colour.
void DrawPointerMark(double x, double y, int width, int height);
// The lines on a white panel in the middle of the window, in a font of
// fixed width.
void DrawHelpPanel(const std::vector<std::string> &lines, int width, int height);

}  // namespace mora
