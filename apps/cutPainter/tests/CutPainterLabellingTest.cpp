// cutPainter in a labelling session on real meshes, driven as a person
// drives it on the private Xvfb: starting from a segment file, never losing
// a cut (failed saves, a window manager's close, the autosave), cutting one
// piece of a label of several pieces, colours that show every cut, the
// status line, help, redo, the views, Shift + click, and the session log
// that -replay runs again.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CutPainterSession.h"
#include "JpegFile.h"
#include "XWindow.h"

using namespace mora;

namespace {

static auto *const display = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// chairs_15 (COSEG): ids 0 (back), 1 (seat) and 2 (legs: four pieces that
// share no edge), first appearing in the order 1, 2, 0.
const std::string CHAIR = DataPath("chairs_15.off");
const std::string CHAIR_SEG = DataPath("chairs_15_0.seg");
constexpr int CHAIR_FACES = 1376;

std::vector<std::string> Lines(const std::string &text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::string Join(const std::vector<std::string> &lines)
{
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

// The colour of a pixel (y from the bottom) of an image's rows (top first),
// averaged over the 3 x 3 pixels around it.
struct Colour {
  int r, g, b;
};
Colour ColourAt(const std::vector<unsigned char> &rows, int width, int height, Pixel p)
{
  int sum[3] = {0, 0, 0};
  for (int dy = -1; dy <= 1; dy++)
    for (int dx = -1; dx <= 1; dx++) {
      const size_t i = (static_cast<size_t>(height - 1 - (p.y + dy)) * width + (p.x + dx)) * 3;
      for (int k = 0; k < 3; k++) sum[k] += rows[i + k];
    }
  return {sum[0] / 9, sum[1] / 9, sum[2] / 9};
}
Colour JpegColour(const std::string &path, Pixel p)
{
  int w = 0, h = 0;
  const std::vector<unsigned char> rows = DecodeJpeg(path, &w, &h);
  if (rows.empty()) return {-1, -1, -1};
  return ColourAt(rows, w, h, p);
}
int Difference(Colour a, Colour b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

TEST(CutPainterLabelling, ASegmentFileIsWhereTheSessionStartsAndItsIdsAreSavedAsRead)
{
  // Without -seg the OFF file's faces would all be one segment; with it the
  // ids of the file are the segments, saved as they were read (not
  // renumbered 0, 1, 2 in the order seat, legs, back).
  Session s(CHAIR, {"-seg", CHAIR_SEG});
  ASSERT_TRUE(s.shown);
  // Segment colours on, then off: the seat's grey (colour entry 0) is not
  // what faces without segment colours look like.
  const Pixel seat{370, 300};
  s.Image("i1.jpg");
  s.Keys({"S"});
  s.Image("i2.jpg");
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(s.segmentFile), ReadFile(CHAIR_SEG));
  EXPECT_GT(Difference(JpegColour(s.dir / "i1.jpg", seat), JpegColour(s.dir / "i2.jpg", seat)), 50);
  // A clean end leaves no autosave; the log holds the one action.
  EXPECT_FALSE(FileExists(s.segmentFile + ".autosave"));
}

TEST(CutPainterLabelling, TheNaturalCommandKeepsTheSegmentFileItWouldReplace)
{
  // cutPainter chair.off chair.seg: the mesh carries no ids, so the session
  // starts from one segment; it says so, and the first save keeps the old
  // file as chair.seg~.
  ScratchDir dir;
  WriteFile(dir / "chair.seg", ReadFile(CHAIR_SEG));
  Session s(CHAIR, {}, {dir / "chair.seg", "", false});
  ASSERT_TRUE(s.shown);
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0);
  const std::string seg = dir / "chair.seg";
  EXPECT_EQ(result.err, "MORA WARNING\n" + seg +
                            " exists: saving replaces it with this session's segmentation, which starts from the "
                            "mesh file's segment ids (the old file is kept as " + seg +
                            "~). To start from " + seg + ", run: cutPainter " + CHAIR + " " + seg + " -seg " + seg +
                            "\n");
  std::string zeros;
  for (int f = 0; f < CHAIR_FACES; f++) zeros += "0\n";
  EXPECT_EQ(ReadFile(seg), zeros);
  EXPECT_EQ(ReadFile(seg + "~"), ReadFile(CHAIR_SEG));

  // Starting from the file itself says nothing of replacing it, and keeps
  // it as ~ again at the first save.
  Session again(CHAIR, {"-seg", seg + "~"}, {seg + "~", "", false});
  ASSERT_TRUE(again.shown);
  const ProgramResult second = again.Quit();
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(ReadFile(seg + "~"), ReadFile(CHAIR_SEG));
  EXPECT_EQ(ReadFile(seg + "~~"), ReadFile(CHAIR_SEG));
}

TEST(CutPainterLabelling, SegmentFilesThatDoNotFitAreRefusedBeforeAWindowOpens)
{
  ScratchDir dir;
  const std::vector<std::string> ids = Lines(ReadFile(CHAIR_SEG));
  std::vector<std::string> shorter(ids.begin(), ids.end() - 1), longer = ids;
  longer.push_back("0");
  WriteFile(dir / "short.seg", Join(shorter));
  WriteFile(dir / "long.seg", Join(longer));
  WriteFile(dir / "bad.seg", "1\n2\nx\n");
  struct Case {
    std::string seg, out, err;
    int status;
  } cases[] = {
    {dir / "short.seg", "",
     "Input error!\nSegment file " + dir / "short.seg" + " holds 1375 ids, but the mesh " + CHAIR + " has 1376 faces\n",
     255},
    {dir / "long.seg", "",
     "Input error!\nSegment file " + dir / "long.seg" + " holds 1377 ids, but the mesh " + CHAIR + " has 1376 faces\n",
     255},
    {dir / "missing.seg", "Cannot read seg info from " + dir / "missing.seg" + "\n", "", 1},
  };
  for (const Case &c : cases) {
    const ProgramResult result = RunProgram(CUTPAINTER, {CHAIR, dir / "out.seg", "-seg", c.seg}, dir.path());
    EXPECT_EQ(result.status, c.status) << c.seg;
    EXPECT_EQ(result.out, c.out) << c.seg;
    EXPECT_EQ(result.err, c.err) << c.seg;
    EXPECT_FALSE(FileExists(dir / "out.seg"));
  }
  const ProgramResult bad = RunProgram(CUTPAINTER, {CHAIR, dir / "out.seg", "-seg", dir / "bad.seg"}, dir.path());
  EXPECT_EQ(bad.status, 255);
  EXPECT_EQ(bad.err.substr(0, 13), "Input error!\n");
}

// Vertices of one leg of the chair, all seen from the initial view; the
// loop through them closes around three faces of that leg.
const std::vector<int> LEG_LOOP = {155, 152, 389};

TEST(CutPainterLabelling, ALoopOnOneLegOfTheLegsLabelCutsThatLegOnly)
{
  Session s(CHAIR, {"-seg", CHAIR_SEG, "-debug"});
  ASSERT_TRUE(s.shown);
  // Two anchors enclose nothing: the leg they lie on is not split.
  s.AtVertex(LEG_LOOP[0], {"a"});
  s.AtVertex(LEG_LOOP[1], {"a", "c"});
  s.AtVertex(LEG_LOOP[2], {"a", "c"});
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0) << result.err;
  // The legs are segment 1 by position; the leg holds 97 of their 422 faces.
  EXPECT_EQ(result.out,
            "Cutting segment 1\nSegment is not split by cut\n"
            "Cutting segment 1\nBiggest component has 94 out of 97 faces\nFinished cut\n");
  // Only the three faces inside the loop change: they get the next id, 3;
  // the other legs and the rest of this one keep id 2.
  std::vector<std::string> expected = Lines(ReadFile(CHAIR_SEG));
  for (int f : {874, 875, 876}) expected[f] = "3";
  EXPECT_EQ(ReadFile(s.segmentFile), Join(expected));
  EXPECT_EQ(ReadFile(s.segmentFile + ".log"),
            "# cutPainter session log of " + CHAIR + " (688 vertices, 1376 faces), started from -seg " + CHAIR_SEG +
                "\na 155\na 152\nc\na 389\nc\n");
}

TEST(CutPainterLabelling, ANewSegmentNeverHasTheColourOfTheSegmentItWasCutFrom)
{
  // spot with 58 segments: the one at position 28 (id 10) is cut; the new
  // segment at position 58 would take colour 58 mod 30 = 28, its parent's.
  const std::string spot = DataPath("spot.off");
  Session s(spot, {"-seg", DataPath("spot_2.seg")});
  ASSERT_TRUE(s.shown);
  s.Image("i1.jpg");
  for (int v : {575, 586, 2250}) s.AtVertex(v, {"a"});
  s.Keys({"c"});
  s.Image("i2.jpg");
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0);
  // A pixel of the ten faces that form the new segment (id 58) and one of
  // the rest of its parent, both inside segment 10 before the cut.
  const Pixel piece{111, 329}, parent{125, 330};
  EXPECT_LT(Difference(JpegColour(s.dir / "i1.jpg", piece), JpegColour(s.dir / "i1.jpg", parent)), 40);
  EXPECT_GT(Difference(JpegColour(s.dir / "i2.jpg", piece), JpegColour(s.dir / "i2.jpg", parent)), 60);
  const std::vector<std::string> saved = Lines(ReadFile(s.segmentFile));
  EXPECT_EQ(std::count(saved.begin(), saved.end(), "58"), 10);
}

// The window as shown: rows of RGB pixels from the top.
struct Shown {
  std::vector<unsigned char> pixels;
  int width = 0, height = 0;
  // How many pixels of the rows y0 <= y < y1 from the top (x0 <= x < x1)
  // pass the test.
  template <class Test> int Count(int x0, int y0, int x1, int y1, Test test) const
  {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        const unsigned char *p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
        n += test(p[0], p[1], p[2]);
      }
    return n;
  }
};
Shown WindowShown()
{
  // The frame a key asked for is drawn a moment later.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  Shown shown;
  shown.pixels = CaptureWindow("OpenGL Viewer", &shown.width, &shown.height);
  return shown;
}
bool Dark(int r, int g, int b) { return r < 80 && g < 80 && b < 80; }
bool Orange(int r, int g, int b) { return r > 180 && g > 60 && g < 170 && b < 60; }

TEST(CutPainterLabelling, AFailedSaveKeepsTheWindowAndASecondEscQuitsWithTheWorkKept)
{
  const std::string no_user = NoUserToSwitchTo();
  if (!no_user.empty()) GTEST_SKIP() << "a read-only folder cannot be tried: " << no_user;
  // As the user nobody, the segment file in a read-only folder; the first
  // frame and the temporary folder in one that can be written.
  ScratchDir outer;
  MakeReadOnlyDir(outer, outer / "read-only");
  const std::string writable = outer / "writable";
  mkdir(writable.c_str(), 0777);
  chmod(writable.c_str(), 0777);
  const std::string seg = outer / "read-only/out.seg";
  // Ended by Esc twice, or by the window manager's close (the window is
  // gone then: the session ends at once with the work kept).
  for (const bool byWindowManager : {false, true}) {
    setenv("TMPDIR", writable.c_str(), 1);
    Session s(TUBE, {}, {seg, writable + (byWindowManager ? "/closed.ppm" : "/first.ppm"), true});
    unsetenv("TMPDIR");
    ASSERT_TRUE(s.shown);
    LoopAroundRing2(s);
    s.Keys({"c"});
    ProgramResult result;
    if (byWindowManager) {
      ASSERT_TRUE(CloseWindowAsWindowManager("OpenGL Viewer"));
      result = s.program->Wait();
    } else {
      const Shown cut = WindowShown();
      // The first Esc: the window stays, its status line saying why and
      // what to do (lines in place of the cut's message).
      s.Keys({"Escape"});
      const Shown failed = WindowShown();
      EXPECT_TRUE(s.program->Running()) << "the window went at the first Esc";
      ASSERT_EQ(failed.width, WIDTH);
      EXPECT_GT(failed.Count(0, HEIGHT - 67, WIDTH, HEIGHT - 36, Dark), 200);
      EXPECT_NE(failed.Count(0, HEIGHT - 67, WIDTH, HEIGHT - 36, Dark),
                cut.Count(0, HEIGHT - 67, WIDTH, HEIGHT - 36, Dark));
      result = s.Quit();
    }
    EXPECT_EQ(result.status, 1) << byWindowManager;
    // The log, the autosave after the cut and the saves fail; the end says
    // where the work went.
    EXPECT_NE(result.err.find("Unable to write segment file " + seg + "\n"), std::string::npos) << result.err;
    const std::string kept = "cutPainter: " + seg + " was not saved; the segmentation is in ";
    const size_t at = result.err.find(kept);
    ASSERT_NE(at, std::string::npos) << byWindowManager << "\n" << result.err;
    const size_t from = at + kept.size();
    const std::string rescue = result.err.substr(from, result.err.find('\n', from) - from);
    EXPECT_EQ(rescue.rfind(writable + "/cutPainter-", 0), 0u) << rescue;
    EXPECT_EQ(ReadFile(rescue), TubeSegments({8, 8, 7, 7, 7, 3})) << rescue;
    EXPECT_FALSE(FileExists(seg));
  }
}

TEST(CutPainterLabelling, AWindowManagerCloseSavesAsEscDoesAndTheAutosaveGoes)
{
  Session s(TUBE);
  ASSERT_TRUE(s.shown);
  LoopAroundRing2(s);
  s.Keys({"c"});
  // After the cut the autosave holds it; the segment file is not there yet.
  ASSERT_TRUE(s.program->WaitForFile(s.segmentFile + ".autosave"));
  EXPECT_EQ(ReadFile(s.segmentFile + ".autosave"), TubeSegments({8, 8, 7, 7, 7, 3}));
  EXPECT_FALSE(FileExists(s.segmentFile));
  ASSERT_TRUE(CloseWindowAsWindowManager("OpenGL Viewer"));
  const ProgramResult result = s.program->Wait();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(s.segmentFile), TubeSegments({8, 8, 7, 7, 7, 3}));
  EXPECT_FALSE(FileExists(s.segmentFile + ".autosave"));
}

TEST(CutPainterLabelling, AnAutosaveLeftBehindIsReportedAndKept)
{
  ScratchDir dir;
  const std::string seg = dir / "out.seg";
  WriteFile(seg + ".autosave", TubeSegments({8, 8, 7, 7, 7, 3}));
  Session s(TUBE, {}, {seg, "", false});
  ASSERT_TRUE(s.shown);
  LoopAroundRing2(s);
  s.Keys({"c"});
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "MORA WARNING\n" + seg +
                            ".autosave is there: a session that did not end saved left its work in it. To go on from "
                            "it, run: cutPainter " + TUBE + " " + seg + " -seg " + seg + ".autosave (this session keeps it as " +
                            seg + ".autosave~ once it autosaves)\n");
  // This session's own autosave went at its clean end; the old one stays.
  EXPECT_FALSE(FileExists(seg + ".autosave"));
  EXPECT_EQ(ReadFile(seg + ".autosave~"), TubeSegments({8, 8, 7, 7, 7, 3}));
}

TEST(CutPainterLabelling, AMeshWhoseFacesPointInwardsIsLitAsOneWhoseFacesPointOutwards)
{
  // The chair with every face's corners in the opposite order.
  ScratchDir dir;
  std::vector<std::string> lines = Lines(ReadFile(CHAIR));
  for (std::string &line : lines) {
    int n, a, b, c;
    char rest;
    if (std::sscanf(line.c_str(), "%d %d %d %d %c", &n, &a, &b, &c, &rest) == 4 && n == 3)
      line = "3 " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(b);
  }
  WriteFile(dir / "inward.off", Join(lines));
  std::vector<std::vector<unsigned char>> frames;
  for (const std::string &mesh : {CHAIR, dir / "inward.off"}) {
    Session s(mesh, {}, {"", "", false});
    ASSERT_TRUE(s.shown);
    s.Image("i1.jpg");
    s.Quit();
    int w = 0, h = 0;
    frames.push_back(DecodeJpeg(s.dir / "i1.jpg", &w, &h));
  }
  const std::vector<unsigned char> &outward = frames[0], &inward = frames[1];
  ASSERT_EQ(outward.size(), inward.size());
  long long lit = 0, differing = 0;
  for (size_t i = 0; i < outward.size(); i++) {
    lit += outward[i] < 250;
    differing += std::abs(outward[i] - inward[i]) > 8;
  }
  EXPECT_GT(lit, 10000);
  EXPECT_LT(differing, lit / 100);
}

TEST(CutPainterLabelling, ImagesStartPastEarlierOnesAndTheWheelZoomsWithoutEndingAPan)
{
  Session s(TUBE, {"-debug"}, {"", "", false, {"i1.jpg", "i6.jpg"}});
  ASSERT_TRUE(s.shown);
  s.Image("i7.jpg");
  EXPECT_EQ(ReadFile(s.dir / "i1.jpg"), "an earlier session's");

  // A right drag, a notch of the wheel in the middle of it, and more of the
  // drag: the test's viewer makes the same moves.
  R3Viewer &viewer = *s.view.viewer;
  viewer.TranslateWithDrag(1.0, s.view.centre, 460, HEIGHT - 300, 60, 0);
  viewer.ZoomWithDrag(1.0, s.view.centre, 460, HEIGHT - 300, 0, HEIGHT / 20);
  viewer.TranslateWithDrag(1.0, s.view.centre, 460, HEIGHT - 340, 0, -40);
  const auto at = [](int x, int y) { return std::vector<std::string>{std::to_string(WINDOW_X + x), std::to_string(WINDOW_Y + y)}; };
  std::vector<std::string> moves = {"mousemove"};
  for (const std::string &w : at(400, 300)) moves.push_back(w);
  moves.insert(moves.end(), {"mousedown", "3", "mousemove"});
  for (const std::string &w : at(460, 300)) moves.push_back(w);
  moves.insert(moves.end(), {"click", "4", "mousemove"});
  for (const std::string &w : at(460, 340)) moves.push_back(w);
  moves.insert(moves.end(), {"mouseup", "3"});
  ASSERT_TRUE(Xdotool(moves));
  LoopAroundRing2(s);
  s.Keys({"c"});
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.out, "Cutting segment 0\nBiggest component has 72 out of 120 faces\nFinished cut\n");
  EXPECT_EQ(ReadFile(s.segmentFile), TubeSegments({8, 8, 7, 7, 7, 3}));
}

TEST(CutPainterLabelling, TheStatusLineTheHelpAndThePointersVertexAreDrawnOverTheScene)
{
  Session s(TUBE);
  ASSERT_TRUE(s.shown);
  ASSERT_TRUE(Xdotool(PointerAt({5, HEIGHT - 5})));
  const Shown before = WindowShown();
  ASSERT_EQ(before.width, WIDTH);
  // The status line: dark text on a light band of two lines at the bottom.
  EXPECT_GT(before.Count(0, HEIGHT - 36, WIDTH, HEIGHT, Dark), 300);
  EXPECT_EQ(before.Count(0, HEIGHT - 36, WIDTH, HEIGHT, [](int r, int g, int b) { return r == 255 && g == 255 && b == 255; }), 0);
  // A cut without a loop is refused: its message is a third line.
  s.Keys({"c"});
  const Shown refused = WindowShown();
  EXPECT_GT(refused.Count(0, HEIGHT - 52, WIDTH, HEIGHT - 36, Dark), 50);
  EXPECT_EQ(before.Count(0, HEIGHT - 52, WIDTH, HEIGHT - 36, Dark), 0);

  // The help: a white panel in the middle with the keys, until h again.
  s.Keys({"h"});
  const Shown help = WindowShown();
  EXPECT_GT(help.Count(200, 200, 600, 400, Dark), 1000);
  s.Keys({"F1"});
  const Shown closed = WindowShown();
  EXPECT_EQ(closed.Count(200, 200, 600, 400, Dark), before.Count(200, 200, 600, 400, Dark));

  // The vertex a pick would take is marked under the pointer, in the
  // window but not in its images.
  const Pixel vertex = s.view.Project(TubeVertex(2, 0));
  ASSERT_TRUE(Xdotool(PointerAt(vertex)));
  const Shown marked = WindowShown();
  const int row = HEIGHT - 1 - vertex.y;
  EXPECT_GT(marked.Count(vertex.x - 8, row - 8, vertex.x + 9, row + 9, Orange), 5);
  EXPECT_EQ(before.Count(vertex.x - 8, row - 8, vertex.x + 9, row + 9, Orange), 0);
  s.Image("i1.jpg");
  int w = 0, h = 0;
  const std::vector<unsigned char> image = DecodeJpeg(s.dir / "i1.jpg", &w, &h);
  int orange = 0;
  for (size_t i = 0; i + 2 < image.size(); i += 3) orange += Orange(image[i], image[i + 1], image[i + 2]);
  EXPECT_EQ(orange, 0);

  // Caps Lock turns a into A: the anchors are hidden instead of one added,
  // and the status line shows it (its second line changes).
  s.Keys({"Caps_Lock"});
  s.AtVertex(TubeVertex(2, 4), {"a"});
  const Shown caps = WindowShown();
  s.Keys({"Caps_Lock"});
  EXPECT_NE(caps.Count(0, HEIGHT - 36, WIDTH, HEIGHT - 20, Dark), marked.Count(0, HEIGHT - 36, WIDTH, HEIGHT - 20, Dark));
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Lines(ReadFile(s.segmentFile + ".log")).size(), 2u) << ReadFile(s.segmentFile + ".log");  // the header and c
}

TEST(CutPainterLabelling, UndoBringsTheAnchorsBackRedoCutsAgainAndForgettingLoopsIsUndone)
{
  Session s(TUBE);
  ASSERT_TRUE(s.shown);
  LoopAroundRing2(s);
  // u takes the cut back with its loop; c cuts along it again; u and U.
  s.Keys({"c", "u"});
  const std::string anchors = s.Image("i1.jpg");
  s.Keys({"c", "u", "U", "s"});
  ASSERT_TRUE(s.program->WaitForFile(s.segmentFile));
  EXPECT_EQ(ReadFile(s.segmentFile), TubeSegments({8, 8, 7, 7, 7, 3}));
  // r forgets a loop; u brings it back, and it cuts.
  s.Keys({"u"});
  LoopAroundRing2(s);
  s.Keys({"r", "c", "u", "c"});
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFile(s.segmentFile), TubeSegments({8, 8, 7, 7, 7, 3}));
  int w = 0, h = 0;
  const std::vector<unsigned char> pixels = DecodeJpeg(s.dir / "i1.jpg", &w, &h);
  int yellow = 0;
  for (size_t i = 0; i + 2 < pixels.size(); i += 3)
    yellow += pixels[i] > 150 && pixels[i + 1] > 150 && pixels[i + 2] < 0.6 * std::min(pixels[i], pixels[i + 1]);
  EXPECT_GT(yellow, 10) << "the loop is not back after u";
  EXPECT_EQ(ReadFile(s.segmentFile + ".log"), "# cutPainter session log of " + TUBE +
                                                   " (84 vertices, 144 faces)\na 24\na 28\na 32\nc\nu\nc\nu\nU\ns\n"
                                                   "u\na 24\na 28\na 32\nr\nc\nu\nc\n");
}

TEST(CutPainterLabelling, HomeGoesBackToTheStartViewAndFFitsTheMesh)
{
  Session s(TUBE);
  ASSERT_TRUE(s.shown);
  const std::string start = s.Image("i1.jpg");
  // A turn, then Home.
  ASSERT_TRUE(Xdotool({"mousemove", "500", "400", "mousedown", "1", "mousemove", "580", "430", "mouseup", "1"}));
  const std::string turned = s.Image("i2.jpg");
  s.Keys({"Home"});
  EXPECT_EQ(s.Image("i3.jpg"), start);
  EXPECT_NE(turned, start);
  // f from the start view and from a zoomed and moved one: the same view.
  s.Keys({"f"});
  const std::string fitted = s.Image("i4.jpg");
  ASSERT_TRUE(Xdotool({"mousemove", "500", "400", "mousedown", "2", "mousemove", "500", "300", "mouseup", "2",
                       "mousedown", "3", "mousemove", "560", "330", "mouseup", "3"}));
  EXPECT_NE(s.Image("i5.jpg"), fitted);
  s.Keys({"f"});
  EXPECT_EQ(s.Image("i6.jpg"), fitted);
  s.Quit();
}

TEST(CutPainterLabelling, ShiftAndALeftClickPlaceAnAnchor)
{
  Session s(TUBE, {"-debug"});
  ASSERT_TRUE(s.shown);
  for (int k : {0, 4, 8}) {
    std::vector<std::string> args = PointerAt(s.view.Project(TubeVertex(2, k)));
    args.insert(args.end(), {"keydown", "Shift_L", "click", "1", "keyup", "Shift_L"});
    ASSERT_TRUE(Xdotool(args));
  }
  s.Keys({"c"});
  const ProgramResult result = s.Quit();
  EXPECT_EQ(result.out, "Cutting segment 0\nBiggest component has 72 out of 120 faces\nFinished cut\n");
  EXPECT_EQ(ReadFile(s.segmentFile), TubeSegments({8, 8, 7, 7, 7, 3}));
}

TEST(CutPainterLabelling, ReplayingASessionLogWritesTheSessionsFileByteForByte)
{
  Session s(CHAIR, {"-seg", CHAIR_SEG});
  ASSERT_TRUE(s.shown);
  // A cut of the leg, undone and redone; a loop forgotten and brought back
  // in a second record; an anchor removed; a second cut.
  for (int v : LEG_LOOP) s.AtVertex(v, {"a"});
  s.Keys({"c", "u", "U", "Up"});
  s.AtVertex(155, {"a"});
  s.AtVertex(389, {"a"});
  s.AtVertex(152, {"a"});
  s.AtVertex(389, {"d"});
  s.AtVertex(624, {"a"});
  s.Keys({"r", "u", "Down", "Up", "c"});
  const ProgramResult result = s.Quit();
  ASSERT_EQ(result.status, 0);
  const std::string log = s.segmentFile + ".log";
  const std::string interactive = ReadFile(s.segmentFile);
  ASSERT_NE(interactive, ReadFile(CHAIR_SEG));

  const ProgramResult replay = RunProgram(CUTPAINTER, {CHAIR, s.dir / "replayed.seg", "-seg", CHAIR_SEG, "-replay", log});
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(replay.out + replay.err, "");
  EXPECT_EQ(ReadFile(s.dir / "replayed.seg"), interactive);
  // No window, no autosave, no log of its own.
  EXPECT_FALSE(FileExists(s.dir / "replayed.seg.log"));
  EXPECT_FALSE(FileExists(s.dir / "replayed.seg.autosave"));

  // A MORA_THREADS the tool cannot use is said, and the replay goes on.
  {
    ThreadsSetting unusable("abc");
    const ProgramResult threads =
      RunProgram(CUTPAINTER, {CHAIR, s.dir / "threads.seg", "-seg", CHAIR_SEG, "-replay", log});
    EXPECT_EQ(threads.status, 0);
    EXPECT_EQ(threads.err, "MORA WARNING\nMORA_THREADS is 'abc', not a positive whole number: it is ignored and the " +
                               std::to_string(std::max(1u, std::thread::hardware_concurrency())) +
                               " hardware threads are used\n");
    EXPECT_EQ(ReadFile(s.dir / "threads.seg"), interactive);
  }

  // Replayed from the mesh's own ids, the log of a session that started
  // from -seg is warned about, and run.
  const ProgramResult unsegmented = RunProgram(CUTPAINTER, {CHAIR, s.dir / "plain.seg", "-replay", log});
  EXPECT_EQ(unsegmented.status, 0);
  EXPECT_EQ(unsegmented.err, "MORA WARNING\nSession log " + log + " is of a session that started from -seg " + CHAIR_SEG +
                                 "; this replay starts from the mesh file's segment ids\n");
  EXPECT_TRUE(FileExists(s.dir / "plain.seg"));

  // A log that is not one, names a vertex the mesh lacks, or was written on
  // another mesh, writes nothing.
  WriteFile(s.dir / "bad.log", "# a comment\na 155\nz\n");
  WriteFile(s.dir / "far.log", "a 688\n");
  WriteFile(s.dir / "tube.log", "# cutPainter session log of " + TUBE + " (84 vertices, 144 faces)\na 24\n");
  const struct {
    std::string log, err;
  } bad[] = {
    {s.dir / "tube.log", "Session log " + s.dir / "tube.log" +
                             " was written on a mesh of 84 vertices and 144 faces, not on this one of 688 vertices and "
                             "1376 faces\n"},
    {s.dir / "bad.log", "Session log " + s.dir / "bad.log" + ": line 3: 'z' is no action (a V, d V, c, u, U, r, Up, Down, s)\n"},
    {s.dir / "far.log",
     "Session log " + s.dir / "far.log" + ": line 1: 'a' needs the id of a vertex of the mesh (0 to 687), not '688'\n"},
    {s.dir / "none.log", "Cannot read session log " + s.dir / "none.log" + ": No such file or directory\n"},
  };
  for (const auto &c : bad) {
    const ProgramResult refused = RunProgram(CUTPAINTER, {CHAIR, s.dir / "never.seg", "-replay", c.log});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, c.err);
    EXPECT_FALSE(FileExists(s.dir / "never.seg"));
  }
}

}  // namespace
