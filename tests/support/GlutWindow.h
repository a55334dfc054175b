// One GLUT window with a double-buffered RGB and depth framebuffer for the
// tests that draw in a real GL context, opened on the tests' private X
// server. Register it after the server:
//   static auto *const display = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
//   static auto *const window = ::testing::AddGlobalTestEnvironment(new GlutWindow(w, h));
#pragma once

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <mora/GLDrawing.h>

namespace mora {

class GlutWindow : public ::testing::Environment {
public:
  GlutWindow(int width, int height) : width(width), height(height) {}
  void SetUp() override
  {
    int argc = 1;
    char name[] = "tests";
    char *argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutCreateWindow("tests");
    // The GL driver stays loaded to the end, so leak reports can name it.
    PinLoadedLibraries();
    InstallGLDrawing();
  }

private:
  int width, height;
};

}  // namespace mora
