// What the tests of cutPainter driven as a person drives it share: the
// program started on the private Xvfb with its first frame shown, the
// pointer moved to where a vertex appears on screen (worked out from the
// initial camera) and keys pressed through XTEST.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mora/R3Mesh.h>
#include <mora/R3Viewer.h>
#include <mora/Segmentation.h>

#include "ConsoleReports.h"
#include "InteractiveProgram.h"
#include "TestSupport.h"
#include "XvfbServer.h"

namespace mora {

// The window opens at (100, 100) with 800 x 600 pixels; there is no window
// manager, so it has no frame.
constexpr int WINDOW_X = 100, WINDOW_Y = 100, WIDTH = 800, HEIGHT = 600;

// tube.ply: 12 vertices around each of 7 rings; ring j, vertex k is vertex
// 12 j + k; the faces of row j (between rings j and j + 1) are faces 24 j to
// 24 j + 23. Rows 0 to 4 carry segment id 7, row 5 id 3, which load as
// segments 0 and 1. The initial camera looks down the tube's axis.
constexpr int AROUND = 12;
inline int TubeVertex(int ring, int k) { return AROUND * ring + k; }

// The segment file of the tube with each row's segment.
inline std::string TubeSegments(const std::vector<int> &rowSegments)
{
  std::string text;
  for (int segment : rowSegments)
    for (int f = 0; f < 2 * AROUND; f++) text += std::to_string(segment) + "\n";
  return text;
}

struct Pixel {
  int x, y;  // window pixel, y from the bottom
};

// Where the initial camera shows each vertex of a mesh.
class InitialView {
public:
  explicit InitialView(const std::string &meshPath)
  {
    ConsoleReports printed;
    mesh = LoadMesh(meshPath.c_str(), printed);
    if (mesh) viewer = CreateInitialViewer(*mesh, WIDTH, HEIGHT, &centre);
  }

  Pixel Project(int vertex) const
  {
    const R3ViewCamera &camera = viewer->camera;
    const R3Point eye = WorldToFrameMatrix(camera.frame) * mesh->vertices.Kth(vertex)->position;
    const double nx = eye.x / (-eye.z * std::tan(camera.xfov));
    const double ny = eye.y / (-eye.z * std::tan(camera.yfov));
    return {static_cast<int>(std::lround((nx + 1) * WIDTH / 2)), static_cast<int>(std::lround((ny + 1) * HEIGHT / 2))};
  }

  std::unique_ptr<R3Mesh> mesh;
  std::unique_ptr<R3Viewer> viewer;
  R3Point centre;
};

// The server handles the pointer move before the keys that follow it, so the
// keys see the new position (waiting for the move with --sync would wait for
// ever when the pointer is there already).
inline std::vector<std::string> PointerAt(const Pixel &p)
{
  return {"mousemove", std::to_string(WINDOW_X + p.x), std::to_string(WINDOW_Y + HEIGHT - p.y)};
}

// One run of the tool on a mesh, its first frame already shown.
class Session {
public:
  // Where the session writes: its segment file and its first frame (in the
  // scratch folder unless given), and whether it runs as the user nobody.
  struct Files {
    std::string segmentFile, firstFrame;
    bool unprivileged = false;
    // Files in the working folder before the program starts.
    std::vector<std::string> existing = {};
  };
  Session(const std::string &mesh, std::vector<std::string> options = {}) : Session(mesh, options, Files{}) {}
  Session(const std::string &mesh, std::vector<std::string> options, Files files)
    : view(mesh), segmentFile(files.segmentFile.empty() ? dir / "out.seg" : files.segmentFile),
      firstFrame(files.firstFrame.empty() ? dir / "first.ppm" : files.firstFrame)
  {
    for (const std::string &name : files.existing) WriteFile(dir / name, "an earlier session's");
    std::vector<std::string> args = {mesh, segmentFile, "-image", firstFrame};
    args.insert(args.end(), options.begin(), options.end());
    if (files.unprivileged) {
      args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", CUTPAINTER});
      program = std::make_unique<InteractiveProgram>("/usr/bin/setpriv", args, dir.path());
    } else {
      program = std::make_unique<InteractiveProgram>(CUTPAINTER, args, dir.path());
    }
    shown = program->WaitForFile(firstFrame);
  }

  // The pointer over the vertex, then the keys.
  void AtVertex(int vertex, const std::vector<std::string> &keys)
  {
    std::vector<std::string> args = PointerAt(view.Project(vertex));
    args.push_back("key");
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_TRUE(Xdotool(args));
  }
  void Keys(const std::vector<std::string> &keys)
  {
    std::vector<std::string> args = {"key"};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_TRUE(Xdotool(args));
  }
  // ~, and the image it writes once it is written.
  std::string Image(const std::string &name)
  {
    Keys({"asciitilde"});
    EXPECT_TRUE(program->WaitForFile(dir / name)) << name;
    return ReadFile(dir / name);
  }
  // Esc saves and ends the program.
  ProgramResult Quit()
  {
    Keys({"Escape"});
    return program->Wait();
  }

  ScratchDir dir;
  InitialView view;
  std::string segmentFile, firstFrame;
  std::unique_ptr<InteractiveProgram> program;
  bool shown = false;
};

inline const std::string TUBE = DataPath("tube.ply");

// Anchors at 0, 120 and 240 degrees of ring 2 close a loop of ring edges
// around the tube.
inline void LoopAroundRing2(Session &s)
{
  for (int k : {0, 4, 8}) s.AtVertex(TubeVertex(2, k), {"a"});
}

}  // namespace mora
