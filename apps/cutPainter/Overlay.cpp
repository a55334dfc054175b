#include "Overlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <GL/freeglut.h>

namespace mora {

namespace {

constexpr int STATUS_LINE_HEIGHT = 15, STATUS_MARGIN = 6, HELP_LINE_HEIGHT = 15, HELP_CHAR_WIDTH = 8;

// Pixel coordinates with the origin at the lower left, nothing lit, tested
// or culled; undone by End2D.
void Start2D(int width, int height)
{
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT | GL_VIEWPORT_BIT | GL_LINE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void End2D()
{
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

void Rectangle(int x0, int y0, int x1, int y1)
{
  glBegin(GL_QUADS);
  glVertex2i(x0, y0);
  glVertex2i(x1, y0);
  glVertex2i(x1, y1);
  glVertex2i(x0, y1);
  glEnd();
}

void Text(void *font, int x, int y, const std::string &text)
{
  glRasterPos2i(x, y);
  for (char c : text) glutBitmapCharacter(font, static_cast<unsigned char>(c));
}

}  // namespace

// The band's pixels as last drawn, for the frames that show the same lines:
// a bitmap call per character costs a software renderer a few percent of a
// frame of a big mesh, one copy of the band's pixels far less.
struct StatusBand {
  std::vector<std::string> given, lines;  // the lines given, and as shown
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
};

// The lines as the band shows them: a line wider than the window is
// broken at the last space that fits (at the window's edge when a word
// alone is wider), so that the end of a long message, with what to do next,
// is never cut off.
static std::vector<std::string> WrappedLines(const std::vector<std::string> &lines, int width)
{
  const int room = std::max(width - 2 * STATUS_MARGIN, 1);
  const auto fits = [room](const std::string &text) {
    return glutBitmapLength(GLUT_BITMAP_HELVETICA_12, reinterpret_cast<const unsigned char *>(text.c_str())) <= room;
  };
  std::vector<std::string> shown;
  for (std::string rest : lines) {
    while (!fits(rest)) {
      size_t end = 1;
      while (end < rest.size() && fits(rest.substr(0, end + 1))) end++;
      const size_t space = rest.rfind(' ', end);
      const size_t cut = space != std::string::npos && space > 0 ? space : end;
      shown.push_back(rest.substr(0, cut));
      const size_t next = rest.find_first_not_of(' ', cut);
      rest = next == std::string::npos ? "" : rest.substr(next);
    }
    shown.push_back(rest);
  }
  return shown;
}

void DrawStatusLines(const std::vector<std::string> &given, int width, int height)
{
  static StatusBand drawn;
  const bool same = drawn.given == given && drawn.width == width && drawn.height == height && !drawn.pixels.empty();
  if (!same) drawn.lines = WrappedLines(given, width);
  const std::vector<std::string> &lines = drawn.lines;
  Start2D(width, height);
  const int band = static_cast<int>(lines.size()) * STATUS_LINE_HEIGHT + 6;
  const int rows = std::min(band + 1, height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (same) {
    glRasterPos2i(0, 0);
    glDrawPixels(width, rows, GL_RGB, GL_UNSIGNED_BYTE, drawn.pixels.data());
  } else {
    glColor3f(0.93f, 0.93f, 0.9f);
    Rectangle(0, 0, width, band);
    glColor3f(0.4f, 0.4f, 0.4f);
    Rectangle(0, band, width, band + 1);
    glColor3f(0, 0, 0);
    for (size_t i = 0; i < lines.size(); i++)
      Text(GLUT_BITMAP_HELVETICA_12, STATUS_MARGIN, band - static_cast<int>(i + 1) * STATUS_LINE_HEIGHT + 2, lines[i]);
    drawn.given = given;
    drawn.width = width;
    drawn.height = height;
    drawn.pixels.resize(static_cast<size_t>(width) * rows * 3);
    glReadPixels(0, 0, width, rows, GL_RGB, GL_UNSIGNED_BYTE, drawn.pixels.data());
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  End2D();
}

void DrawPointerMark(double x, double y, int width, int height)
{
  Start2D(width, height);
  const auto ring = [x, y](double radius) {
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 24; k++) {
      const double a = k * 6.283185307179586 / 24;
      glVertex2d(x + radius * std::cos(a), y + radius * std::sin(a));
    }
    glEnd();
  };
  glLineWidth(2);
  glColor3f(0.15f, 0.1f, 0);
  ring(7.5);
  ring(3.5);
  glColor3f(1, 0.5f, 0);
  ring(5.5);
  glLineWidth(1);
  End2D();
}

void DrawHelpPanel(const std::vector<std::string> &lines, int width, int height)
{
  Start2D(width, height);
  size_t longest = 0;
  for (const std::string &line : lines) longest = std::max(longest, line.size());
  const int w = static_cast<int>(longest) * HELP_CHAR_WIDTH + 24, h = static_cast<int>(lines.size()) * HELP_LINE_HEIGHT + 20;
  const int x0 = std::max(0, (width - w) / 2), y0 = std::max(0, (height - h) / 2);
  glColor3f(0.2f, 0.2f, 0.2f);
  Rectangle(x0 - 2, y0 - 2, x0 + w + 2, y0 + h + 2);
  glColor3f(1, 1, 1);
  Rectangle(x0, y0, x0 + w, y0 + h);
  glColor3f(0, 0, 0);
  for (size_t i = 0; i < lines.size(); i++)
    Text(GLUT_BITMAP_8_BY_13, x0 + 12, y0 + h - 10 - static_cast<int>(i + 1) * HELP_LINE_HEIGHT + 3, lines[i]);
  End2D();
}

}  // namespace mora
