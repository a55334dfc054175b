// A private X server for the tests that open windows: Xvfb with Mesa's
// software renderer behind it, on a display number it picks itself, without
// a window manager. DISPLAY points at it while it runs.
#pragma once

#include <string>
#include <sys/types.h>

#include <gtest/gtest.h>

class XvfbServer {
public:
  // Starts the server (screen 1280 x 1024 x 24) and sets DISPLAY; a server
  // that does not come up fails the test that asked for it. The server is
  // stopped when this goes away, or when the test program ends.
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer &) = delete;
  XvfbServer &operator=(const XvfbServer &) = delete;
  const std::string &display() const { return name; }

private:
  pid_t pid = -1;
  std::string name;
};

// One server for every test of a test program, started before the first test
// runs (listing the tests starts none) and ended by the system when the test
// program ends, so that the program's own connections, which GL libraries
// close at exit, never see the server go first. Register it once with
//   static auto *const display = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
class XvfbEnvironment : public ::testing::Environment {
public:
  void SetUp() override;

private:
  static XvfbServer *server;  // lives to the end of the program
};
