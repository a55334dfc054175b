// cutPainter driven as a person drives it: the program runs on a private
// Xvfb, the pointer is moved to where a vertex appears on screen (worked out
// from the initial camera) and keys are pressed through XTEST; the saved
// segment file, the images and what the program prints are checked.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mora/R3Mesh.h>
#include <mora/R3Viewer.h>
#include <mora/Segmentation.h>
#include <mora/Version.h>

#include "ConsoleReports.h"
#include "CutPainterSession.h"
#include "InteractiveProgram.h"
#include "JpegFile.h"
#include "TestSupport.h"
#include "XvfbServer.h"

using namespace mora;

namespace {

static auto *const display = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

TEST(CutPainter, LoopAroundTheTubeCutsTheSmallerSideOff)
{
  Session s(TUBE, {"-debug"});
  ASSERT_TRUE(s.shown);
  LoopAroundRing2(s);
  s.Keys({"c"});
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Cutting segment 0\nBiggest component has 72 out of 120 faces\nFinished cut\n");
  EXPECT_EQ(result.err, "");
  // Rows 2 to 4 (the larger side) keep id 7; rows 0 and 1 become the new
  // segment with the next id, 8; row 5 keeps 3.
  EXPECT_EQ(ReadFile(s.segmentFile), TubeSegments({8, 8, 7, 7, 7, 3}));
}

TEST(CutPainter, UndoRestoresTheSegmentAndEnterCuts)
{
  Session s(TUBE);
  ASSERT_TRUE(s.shown);
  LoopAroundRing2(s);
  s.Keys({"Return", "s"});
  ASSERT_TRUE(s.program->WaitForFile(s.segmentFile));
  EXPECT_EQ(ReadFile(s.segmentFile), TubeSegments({8, 8, 7, 7, 7, 3}));
  s.Keys({"u"});
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(s.segmentFile), TubeSegments({7, 7, 7, 7, 7, 3}));
}

TEST(CutPainter, RemovedAnchorIsBridgedAndTheLoopStillCuts)
{
  Session s(TUBE, {"-debug"});
  ASSERT_TRUE(s.shown);
  LoopAroundRing2(s);
  // A fourth anchor goes between the anchors at 240 and 0 degrees; removing
  // it (with d, Backspace or Delete) bridges them again along the ring.
  s.AtVertex(TubeVertex(2, 10), {"Insert"});
  s.AtVertex(TubeVertex(2, 10), {"a"});       // already an anchor
  s.AtVertex(TubeVertex(2, 11), {"d"});       // not an anchor
  s.AtVertex(TubeVertex(2, 10), {"BackSpace"});
  s.AtVertex(TubeVertex(2, 10), {"Delete"});  // gone already
  s.Keys({"c"});
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "Vertex is already an anchor\nVertex is not an anchor\nVertex is not an anchor\n"
            "Cutting segment 0\nBiggest component has 72 out of 120 faces\nFinished cut\n");
  EXPECT_EQ(ReadFile(s.segmentFile), TubeSegments({8, 8, 7, 7, 7, 3}));
}

TEST(CutPainter, LargeIdsAreSegmentsOfTheirOwnAndAFaceLeftOutKeepsItsPlace)
{
  // spot_1.ply with every segment id i as i * 1000003 + 2000000 and face
  // 2000 made degenerate: the tool loads the 29 segments (none merged) on the
  // faces that stay, and writes their ids as read, one line per face of the
  // file, the face left out with the id of the face before it.
  ScratchDir dir;
  std::vector<std::string> lines;
  {
    std::istringstream in(ReadFile(DataPath("spot_1.ply")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  const size_t first_face = 11 + 2930, left_out = 2000;
  std::vector<long long> ids;
  for (size_t f = 0; f < 5856; f++) {
    std::istringstream record(lines[first_face + f]);
    long long n, a, b, c, id;
    record >> n >> a >> b >> c >> id;
    ids.push_back(id);
    if (f == left_out) b = a;
    lines[first_face + f] = "3 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
                            std::to_string(id * 1000003 + 2000000);
  }
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  WriteFile(dir / "large.ply", text);
  std::vector<long long> seen;
  std::string expected;
  for (size_t f = 0; f < ids.size(); f++) {
    const long long id = ids[f == left_out ? f - 1 : f];
    if (std::find(seen.begin(), seen.end(), id) == seen.end() && f != left_out) seen.push_back(id);
    expected += std::to_string(id * 1000003 + 2000000) + "\n";
  }
  ASSERT_EQ(seen.size(), 29u);

  Session s(dir / "large.ply");
  ASSERT_TRUE(s.shown);
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "MORA WARNING\nMesh file " + (dir / "large.ply") +
                            ": 1 of its 5856 faces is left out (corners not three different vertices): position "
                            "2000, counted from 0; its segment id is skipped\n");
  EXPECT_EQ(ReadFile(s.segmentFile), expected);
}

TEST(CutPainter, DragsTurnZoomAndMoveTheViewAsTheViewerDoes)
{
  Session s(TUBE, {"-debug"});
  ASSERT_TRUE(s.shown);
  // Left: rotate about the centre; middle: zoom towards it; right: move the
  // view. Each drag is one motion from (400, 300) of the window; the test's
  // viewer makes the same motion, so the anchors are aimed where the tool
  // now shows their vertices, many pixels away from where they were.
  struct Drag {
    const char *button;
    int toX, toY;  // window position, y from the top
  } drags[] = {{"1", 480, 300}, {"2", 400, 240}, {"3", 520, 280}};
  // How far a drag moves the anchors' vertices on the screen.
  const auto anchorPixels = [&s] {
    std::vector<Pixel> pixels;
    for (int k : {0, 4, 8}) pixels.push_back(s.view.Project(TubeVertex(2, k)));
    return pixels;
  };
  for (const Drag &d : drags) {
    const std::vector<Pixel> from = anchorPixels();
    const int dx = d.toX - 400, dy = (HEIGHT - d.toY) - (HEIGHT - 300);
    R3Viewer &viewer = *s.view.viewer;
    const std::string button = d.button;
    if (button == "1") viewer.RotateWithDrag(1.0, s.view.centre, d.toX, HEIGHT - d.toY, dx, dy);
    if (button == "2") viewer.ZoomWithDrag(1.0, s.view.centre, d.toX, HEIGHT - d.toY, dx, dy);
    if (button == "3") viewer.TranslateWithDrag(1.0, s.view.centre, d.toX, HEIGHT - d.toY, dx, dy);
    const std::vector<Pixel> to = anchorPixels();
    int moved = 0;
    for (size_t k = 0; k < to.size(); k++)
      moved = std::max(moved, std::abs(to[k].x - from[k].x) + std::abs(to[k].y - from[k].y));
    EXPECT_GT(moved, 20) << "button " << button;
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(WINDOW_X + 400), std::to_string(WINDOW_Y + 300), "mousedown",
                         button, "mousemove", std::to_string(WINDOW_X + d.toX), std::to_string(WINDOW_Y + d.toY),
                         "mouseup", button}));
  }
  LoopAroundRing2(s);
  s.Keys({"c"});
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Cutting segment 0\nBiggest component has 72 out of 120 faces\nFinished cut\n");
  EXPECT_EQ(ReadFile(s.segmentFile), TubeSegments({8, 8, 7, 7, 7, 3}));
}

struct Counts {
  int white = 0, red = 0, yellow = 0, total = 0;
};

Counts CountColours(const std::string &jpeg)
{
  int width = 0, height = 0;
  const std::vector<unsigned char> pixels = DecodeJpeg(jpeg, &width, &height);
  Counts counts;
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
    const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
    counts.total++;
    if (r > 245 && g > 245 && b > 245) counts.white++;
    if (r > 150 && g < 60 && b < 60) counts.red++;
    // The anchors' small spheres and thin paths, smeared by the JPEG coding.
    if (r > 100 && g > 100 && b < 0.6 * std::min(r, g)) counts.yellow++;
  }
  return counts;
}

TEST(CutPainter, ImagesFollowTheDisplaySwitches)
{
  Session s(TUBE, {"-debug"});
  ASSERT_TRUE(s.shown);
  // The -image file holds the first frame only.
  ASSERT_EQ(std::remove((s.dir / "first.ppm").c_str()), 0);
  // i1: as shown; i2: a non-separating loop keeps its anchors (drawn in
  // yellow); i3: edges on (red); i4: faces off (white, only the anchors
  // and their paths remain); i5: after a cut the anchors are gone.
  s.Keys({"asciitilde"});
  ASSERT_TRUE(s.program->WaitForFile(s.dir / "i1.jpg"));
  for (int k : {0, 1, 2}) s.AtVertex(TubeVertex(2, k), {"a"});
  s.Keys({"c", "asciitilde"});
  ASSERT_TRUE(s.program->WaitForFile(s.dir / "i2.jpg"));
  s.Keys({"E", "asciitilde"});
  ASSERT_TRUE(s.program->WaitForFile(s.dir / "i3.jpg"));
  s.Keys({"E", "A", "P", "F", "asciitilde"});
  ASSERT_TRUE(s.program->WaitForFile(s.dir / "i4.jpg"));
  s.Keys({"A", "P", "F", "r"});
  LoopAroundRing2(s);
  s.Keys({"c", "asciitilde"});
  ASSERT_TRUE(s.program->WaitForFile(s.dir / "i5.jpg"));
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "Cutting segment 0\nSegment is not split by cut\n"
            "Cutting segment 0\nBiggest component has 72 out of 120 faces\nFinished cut\n");
  EXPECT_FALSE(FileExists(s.dir / "first.ppm"));

  const Counts shown = CountColours(s.dir / "i1.jpg");
  const Counts anchors = CountColours(s.dir / "i2.jpg");
  const Counts edges = CountColours(s.dir / "i3.jpg");
  const Counts blank = CountColours(s.dir / "i4.jpg");
  const Counts cut = CountColours(s.dir / "i5.jpg");
  EXPECT_EQ(shown.total, WIDTH * HEIGHT);
  EXPECT_LT(shown.white, shown.total);
  EXPECT_EQ(shown.yellow, 0);
  EXPECT_GT(anchors.yellow, 10);
  // The edges, over the tube's two greys (colour entries 0 and 1, by the
  // colouring rule), are drawn in white over the grey and the dark red.
  EXPECT_GT(edges.white, shown.white + 500);
  EXPECT_EQ(blank.white, blank.total);
  EXPECT_EQ(cut.yellow, 0);
}

TEST(CutPainter, EveryTildeWithARedrawWritesTheNextImage)
{
  Session s(TUBE);
  ASSERT_TRUE(s.shown);
  for (const char *name : {"i1.jpg", "i2.jpg", "i3.jpg"}) {
    s.Keys({"asciitilde"});
    ASSERT_TRUE(s.program->WaitForFile(s.dir / name)) << name;
  }
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(FileExists(s.dir / "i4.jpg"));
}

TEST(CutPainter, PicksOnTheBackgroundAndOutsideTheWindowChangeNothing)
{
  Session s(TUBE, {"-debug"});
  ASSERT_TRUE(s.shown);
  // The background in the middle of the tube's opening, and a corner.
  for (const Pixel &p : {Pixel{WIDTH / 2, HEIGHT / 2}, Pixel{5, 5}}) {
    std::vector<std::string> args = PointerAt(p);
    args.insert(args.end(), {"key", "a", "space", "d", "Insert"});
    ASSERT_TRUE(Xdotool(args));
  }
  // Keys still reach the window that has the focus while the pointer is
  // outside it: the pick is refused.
  ASSERT_TRUE(Xdotool({"search", "--sync", "--name", "OpenGL Viewer", "windowfocus", "--sync"}));
  ASSERT_TRUE(Xdotool({"mousemove", "50", "50", "key", "a"}));
  // Keys without a binding, a modifier pressed alone among them, change
  // nothing.
  s.Keys({"c", "x", "Shift_L", "Control_R", "F5", "Left"});
  ASSERT_TRUE(Xdotool(PointerAt({WIDTH / 2, HEIGHT / 2})));
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Pick point outside viewport\nNo segment selected\n");
  EXPECT_EQ(ReadFile(s.segmentFile), TubeSegments({7, 7, 7, 7, 7, 3}));
}

TEST(CutPainter, AHundredAndTwentyEightCutsAtMost)
{
  Session s(TUBE);
  ASSERT_TRUE(s.shown);
  // Up puts a new record in use 127 times; the 128th press is refused. Down
  // and Up then only move between records in use.
  s.Keys({"--repeat", "128", "Up"});
  s.Keys({"Down", "Down", "Up"});
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Exceeded maximum number of cuts: 128\n");
}

TEST(CutPainter, VerboseLoadAndImageReports)
{
  ScratchDir dir;
  InteractiveProgram program(CUTPAINTER, {TUBE, dir / "out.seg", "-v", "-image", "shot.bmp"}, dir.path());
  ASSERT_TRUE(program.WaitForFile(dir / "shot.bmp"));
  Xdotool({"mousemove", "500", "400", "key", "Escape"});
  const ProgramResult result = program.Wait();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(BlankTimes(result.out),
            "Read mesh from " + TUBE + " ...\n"
            "  Time = T seconds\n"
            "  # Faces = 144\n"
            "  # Edges = 228\n"
            "  # Vertices = 84\n"
            "Created segmentation ...\n"
            "  Time = T seconds\n"
            "  Area = 5.59049\n"
            "  # Segments = 2\n"
            "    0 : 120 (83.33%) 4.65874 (83.33%)\n"
            "    1 : 24 (16.67%) 0.93175 (16.67%)\n"
            "Creating image shot.bmp\n");
  EXPECT_EQ(ReadFile(dir / "shot.bmp").size(), 54u + 2400u * 600u);
  EXPECT_EQ(ReadFile(dir / "out.seg"), TubeSegments({7, 7, 7, 7, 7, 3}));
}

TEST(CutPainter, CommandLineErrorsAndUnreadableMeshes)
{
  ScratchDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status;
  };
  const Case cases[] = {
    {{}, "Usage: cutPainter fnMesh fnSeg\n", 1},
    {{TUBE}, "Usage: cutPainter fnMesh fnSeg\n", 1},
    // The message ends its line, so that what follows starts a line.
    {{TUBE, "out.seg", "third"}, "Invalid program argument: third\n", 1},
    {{TUBE, "out.seg", "-x"}, "Invalid program argument: -x\n", 1},
    {{"-verbose", TUBE, "out.seg"}, "Invalid program argument: -verbose\n", 1},
    {{TUBE, "out.seg", "-image"}, "Invalid program argument: -image\n", 1},
    {{TUBE, "out.seg", "-seg"}, "Invalid program argument: -seg\n", 1},
    {{TUBE, "out.seg", "-replay"}, "Invalid program argument: -replay\n", 1},
    {{TUBE, "out.seg", "-replay", "log", "-image", "x.bmp"},
     "cutPainter: -image needs the window, which -replay does not open\n", 1},
  };
  for (const Case &c : cases) {
    const ProgramResult result = RunProgram(CUTPAINTER, c.args, dir.path());
    EXPECT_EQ(result.status, c.status) << c.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  // Help and version, wherever they stand, except as the image's name.
  for (const std::vector<std::string> &args : {std::vector<std::string>{"-h"}, {TUBE, "out.seg", "--help"}}) {
    const ProgramResult help = RunProgram(CUTPAINTER, args, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, help.out.find('\n')),
              "Usage: cutPainter fnMesh fnSeg [-seg segFile] [-v] [-debug] [-image imageFile] [-replay logFile]");
    EXPECT_NE(help.out.find("\nExit status: 0 after Esc"), std::string::npos);
  }
  const ProgramResult version = RunProgram(CUTPAINTER, {"--version"}, dir.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("cutPainter ") + MoraVersion() + "\n");
  const ProgramResult named = RunProgram(CUTPAINTER, {"missing.off", "out.seg", "-image", "--help"}, dir.path());
  EXPECT_EQ(named.status, 255);

  // A mesh that cannot be read ends the program with status -1, with the
  // reader's report (a well-formed file without faces has none) and the
  // program's own line, before any window opens.
  WriteFile(dir / "broken.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n");
  WriteFile(dir / "faceless.off", "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n");
  for (const std::string &mesh : {dir / "missing.off", dir / "broken.off", dir / "mesh.xyz", dir / "faceless.off"}) {
    const ProgramResult result = RunProgram(CUTPAINTER, {mesh, "out.seg"}, dir.path());
    EXPECT_EQ(result.status, 255) << mesh;
    const std::string own = "Cannot read mesh " + mesh + "\n";
    ASSERT_GE(result.err.size(), own.size()) << mesh;
    EXPECT_EQ(result.err.substr(result.err.size() - own.size()), own) << mesh;
    EXPECT_FALSE(FileExists(dir / "out.seg"));
  }
}

// Without a display the tool says so before it reads the mesh, and writes
// nothing; -replay needs none.
TEST(CutPainter, NoDisplayIsSaidAtOnceAndReplayNeedsNone)
{
  ScratchDir dir;
  const std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  const std::string message =
      "cutPainter needs a display, and DISPLAY is not set: on a machine without one run it under Xvfb (xvfb-run "
      "cutPainter ...), or run a session log without a window with -replay\n";
  for (const char *value : {static_cast<const char *>(nullptr), ""}) {
    SCOPED_TRACE(value ? "DISPLAY empty" : "DISPLAY unset");
    if (value) setenv("DISPLAY", value, 1);
    else unsetenv("DISPLAY");
    // The missing mesh is not read: the display is said first.
    for (const std::string &mesh : {std::string(TUBE), dir / "missing.off"}) {
      const ProgramResult result = RunProgram(CUTPAINTER, {mesh, "out.seg"}, dir.path());
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, message);
    }
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{});
    WriteFile(dir / "session.log", "a 0\n");
    const ProgramResult replay = RunProgram(CUTPAINTER, {TUBE, "out.seg", "-replay", "session.log"}, dir.path());
    EXPECT_EQ(replay.err.find("needs a display"), std::string::npos) << replay.err;
    std::filesystem::remove(dir / "session.log");
    std::filesystem::remove(dir / "out.seg");
  }
  setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
