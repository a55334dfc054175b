// regionRender run as a user runs it, with no display (DISPLAY unset for
// the whole test), on shipped real meshes. Its pictures are read back and
// checked pixel by pixel against a second picture of the same views with
// every face in a colour of its own id and lighting off: each pixel shows
// the colour of the segment of the face drawn there, lit as the picture's
// lighting says, and the background where no face is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <mora/FacePicture.h>
#include <mora/MeshGraph.h>
#include <mora/R3Plane.h>
#include <mora/SegmentColours.h>
#include <mora/SegmentMatching.h>
#include <mora/Segmentation.h>

#include "PngImage.h"
#include "ConsoleReports.h"
#include "TestSupport.h"

using namespace mora;

namespace {
// What the library reads says what it says, as the programs say it.
ConsoleReports printed;
}  // namespace

namespace {

// Clears DISPLAY once, before the first test runs; the programs the tests start inherit the
// environment without it.
class NoDisplay : public ::testing::Environment {
public:
  void SetUp() override { unsetenv("DISPLAY"); }
};
// Registered while statics are initialised, since an environment must be known before the tests
// run. GoogleTest takes ownership of the object, so nothing here deletes it.
static auto *const no_display = ::testing::AddGlobalTestEnvironment(new NoDisplay);

// The program's two colours, repeated because its own are local to its source file. A change there
// has to be made here too.
const Rgb AGREEING{204, 204, 204}, DISAGREEING{230, 25, 25};

// One choice of views in two forms: the program gets the text, the checks get the cameras. Both
// must mean the same views in the same order, or pixels are compared with the wrong tile.
struct Views {
  std::string option;  // as given to -views
  std::vector<PictureView> views;
};

Views NamedViews(const std::string &names)
{
  Views views{names, {}};
  std::istringstream list(names);
  for (std::string name; std::getline(list, name, ',');) {
    PictureView view;
    EXPECT_TRUE(NamedPictureView(name, view)) << name;
    views.views.push_back(view);
  }
  return views;
}

// A bare count as the option's text asks the program for the same TurntableViews(n) that the
// checks use.
Views Turntable(int n) { return {std::to_string(n), TurntableViews(n)}; }

// A mesh with a labelling, and what the checks need of it.
struct Subject {
  std::unique_ptr<R3Mesh> mesh;
  // The ids as the segment file gives them. They differ from labels.faceSegment, which holds
  // indices below NSegments() and is what colours are looked up by.
  std::vector<int> ids;
  SegmentLabels labels;
  // The sign follows the order of the face's corners, so a mesh whose faces point inwards has
  // normals pointing inwards here too.
  std::vector<R3Vector> normal;  // every face's unit normal

  Subject(const std::string &meshPath, const std::vector<int> &faceIds) : mesh(LoadMesh(meshPath.c_str(), printed)), ids(faceIds)
  {
    EXPECT_EQ(static_cast<int>(ids.size()), mesh->faces.NEntries());
    labels = MakeSegmentLabels(FaceAreas(*mesh), ids);
    for (int f = 0; f < mesh->faces.NEntries(); f++) {
      const R3MeshFace *face = mesh->faces.Kth(f);
      normal.push_back(R3Plane(face->vertex[0]->position, face->vertex[1]->position, face->vertex[2]->position).Normal());
    }
  }
  // The table colours of the segments, by the colour rule.
  std::vector<Rgb> SegmentColours() const
  {
    // The rule needs to know which segments touch, so the colours belong to this labelling on this
    // mesh, not to the ids alone. The graph is built with edges only, as no areas are used here.
    const std::vector<int> entries =
      AssignSegmentColours(TouchingSegments(MeshGraph(*mesh, MeshGraph::EDGES), labels.faceSegment, labels.NSegments()));
    std::vector<Rgb> colours;
    // Rounded to the nearest byte as the program does it: 0.5 becomes 127.5 and then 128. Cutting
    // off the fraction instead would give colours one level apart.
    for (int entry : entries) {
      const float *c = SEGMENT_COLOUR_TABLE[entry];
      colours.push_back({static_cast<unsigned char>(std::lround(c[0] * 255)),
                         static_cast<unsigned char>(std::lround(c[1] * 255)),
                         static_cast<unsigned char>(std::lround(c[2] * 255))});
    }
    return colours;
  }
};

// The reader is told the number of faces, so a file with too few ids fails the expectation here
// instead of giving a short list to index later.
std::vector<int> ReadIds(const std::string &path, int nfaces)
{
  std::vector<int> ids;
  EXPECT_EQ(ReadSegmentIdList(path.c_str(), nfaces, ids).status, SegmentIdsRead::OK) << path;
  return ids;
}

// One id per line in face order, the form in which segment files are read.
std::string IdText(const std::vector<int> &ids)
{
  std::string text;
  for (int id : ids) text += std::to_string(id) + "\n";
  return text;
}

// The face drawn at every pixel (top row first; -1 for none, -2 for a
// line), from a picture of face ids in the same views and size, lighting
// off, lines in a colour of their own.
struct FaceMap {
  // Pixel (x, y) is at y * width + x with y counted down from the top, like the rows of the
  // decoded PNG, so the two can be compared at the same coordinates.
  int width = 0, height = 0;
  std::vector<int> face;
  int At(int x, int y) const { return face[static_cast<size_t>(y) * width + x]; }
};

// Gets the face under each pixel by painting each face in a colour that spells its number and
// reading the colours back. Face 300 is painted as 301 = 0x00012d, that is red 0, green 1, blue
// 45, and decodes to 301 - 1 = 300. The views and size must be those of the picture being checked.
FaceMap DrawFaceIds(const R3Mesh &mesh, const Views &views, int width, int height, bool lines = false,
                    const std::vector<int> &lineEdges = {})
{
  FacePictureScene scene;
  scene.mesh = &mesh;
  for (int f = 0; f < mesh.faces.NEntries(); f++) scene.faceColour.push_back(FaceIdColour(f));
  scene.lineEdges = lineEdges;
  PictureStyle style;
  // Lighting would scale the colours and so change the numbers they spell.
  style.lighting = false;
  // Black reads as 0, which the decoding turns into -1, no face. That is why face numbers are
  // stored plus one.
  style.background = {0, 0, 0};
  style.lines = lines;
  // White reads as 0xffffff, kept for lines; a mesh with enough faces to reach that number could
  // not be told from them.
  style.lineColour = {255, 255, 255};
  R2Raster ids;
  std::string error;
  EXPECT_TRUE(DrawFacePicture(scene, views.views, width, height, style, ids, error)) << error;
  FaceMap map;
  map.width = width;
  map.height = height;
  for (int y = 0; y < height; y++) {
    // The raster's row 0 is the bottom one, while the map starts with the top row.
    const unsigned char *row = ids.Row(height - 1 - y);
    for (int x = 0; x < width; x++, row += 3) {
      const int id = row[0] << 16 | row[1] << 8 | row[2];
      map.face.push_back(id == 0xffffff ? -2 : id - 1);
    }
  }
  return map;
}

// The camera's back vector for every pixel's tile.
std::vector<R3Vector> PixelBacks(const R3Mesh &mesh, const Views &views, int width, int height)
{
  // The views are orthographic, so one back vector serves a whole tile. It has to be looked up per
  // pixel because each tile has its own camera.
  const std::vector<PictureTile> tiles = PictureTiles(static_cast<int>(views.views.size()), width, height);
  std::vector<R3Vector> back(static_cast<size_t>(width) * height);
  for (size_t v = 0; v < tiles.size(); v++) {
    const PictureTile &tile = tiles[v];
    // Fitted with the tile's own proportions, not the whole picture's, as the picture is divided
    // among the views.
    const OrthoCamera camera = FitOrthoCamera(mesh.bbox, views.views[v], double(tile.width) / tile.height);
    for (int row = tile.y; row < tile.y + tile.height; row++)
      for (int x = tile.x; x < tile.x + tile.width; x++) back[static_cast<size_t>(height - 1 - row) * width + x] = camera.back;
  }
  return back;
}

// Checks every pixel of the picture: the background where the map has no
// face, black where it has a line, elsewhere the face's colour lit from the
// viewer, from either side (within a level of GL's float arithmetic). The
// number of pixels with a face.
int ExpectLitFaces(const PngImage &image, const Subject &subject, const Views &views, const FaceMap &map,
                   const std::vector<Rgb> &faceColour, const std::string &name)
{
  const std::vector<R3Vector> back = PixelBacks(*subject.mesh, views, image.width, image.height);
  int covered = 0, wrong = 0;
  for (int y = 0; y < image.height; y++) {
    for (int x = 0; x < image.width; x++) {
      const unsigned char *pixel = image.At(x, y);
      const int f = map.At(x, y);
      int expected[3] = {255, 255, 255};
      if (f == -2) expected[0] = expected[1] = expected[2] = 0;
      if (f >= 0) {
        covered++;
        // The absolute value lights both sides alike: a face turned away from the viewer by its
        // corner order gets the same light as one turned towards it.
        const double light =
          PICTURE_AMBIENT + PICTURE_DIFFUSE * std::fabs(subject.normal[f].Dot(back[static_cast<size_t>(y) * image.width + x]));
        // Limited to 255 before rounding, as a colour channel can hold no more.
        for (int k = 0; k < 3; k++) expected[k] = static_cast<int>(std::lround(std::min(255.0, faceColour[f][k] * light)));
      }
      for (int k = 0; k < 3; k++) {
        // The count goes up for each wrong channel, but only the first five are described, so a
        // picture that is wrong everywhere does not flood the log. The total is checked after the
        // loops.
        if (std::abs(pixel[k] - expected[k]) > 1 && wrong++ < 5)
          ADD_FAILURE() << name << ": pixel " << x << "," << y << " (face " << f << ") channel " << k << " is "
                        << int(pixel[k]) << ", not " << expected[k];
      }
    }
  }
  EXPECT_EQ(wrong, 0) << name;
  return covered;
}

// Spreads one colour per segment to one per face, through the segment's index rather than its id
// in the file.
std::vector<Rgb> ColoursBySegment(const Subject &subject, const std::vector<Rgb> &segmentColour)
{
  std::vector<Rgb> faceColour;
  for (int f = 0; f < subject.labels.NFaces(); f++) faceColour.push_back(segmentColour[subject.labels.faceSegment[f]]);
  return faceColour;
}

ProgramResult Render(const std::vector<std::string> &args, const std::string &cwd = "")
{
  return RunProgram(REGIONRENDER, args, cwd);
}

// Uses expectations rather than assertions because a GoogleTest assertion can't be used in a
// function that returns a value. Three channels matter to the callers, which read pixels as red,
// green and blue.
PngImage ReadPicture(const std::string &path)
{
  std::string error;
  PngImage image = DecodePng(path, &error);
  EXPECT_TRUE(image.ok) << path << ": " << error;
  EXPECT_EQ(image.channels, 3) << path;
  return image;
}

}  // namespace

// Runs the program on three meshes and compares each picture with a face map drawn through the
// library in the same views and size.
TEST(RegionRender, EveryPixelShowsTheColourOfTheSegmentOfTheFaceDrawnThere)
{
  ScratchDir scratch;
  // The horse's faces point inwards: lit on one side only, it would be
  // dark. Its segmentation: seven bands of faces in face order.
  const int horseFaces = 96966;
  std::vector<int> bands(horseFaces);
  // Seven bands of nearly equal size: faces 0 to 13852 get 0, face 13853 gets 13853 * 7 / 96966 =
  // 1, and the last face gets 6.
  for (int f = 0; f < horseFaces; f++) bands[f] = static_cast<int>(static_cast<long long>(f) * 7 / horseFaces);
  WriteFile(scratch / "horse.seg", IdText(bands));
  // The hand's case is uneven on purpose of the layout: three views go in a grid of two columns,
  // so 333 pixels do not divide evenly and one cell stays empty.
  const struct {
    std::string mesh, seg;
    Views views;
    int width, height;
  } cases[] = {
    {DataPath("spot.off"), DataPath("spot_1.seg"), NamedViews("front,side,top,iso"), 400, 300},
    {DataPath("hand.off"), DataPath("hand_1.seg"), Turntable(3), 333, 250},
    {DataPath("horse.ply"), scratch / "horse.seg", Turntable(4), 320, 240},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mesh);
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const ProgramResult run = Render({c.mesh, c.seg, scratch / "out.png", "-views", c.views.option, "-size", size});
    ASSERT_EQ(run.status, 0) << run.err;
    // Without -v and -compare a complete run prints nothing on either stream.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const PngImage image = ReadPicture(scratch / "out.png");
    // The size has to be right before the pixel checks, which index the face map with the
    // picture's own coordinates.
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);

    // Read once just for the number of faces that ReadIds needs; Subject reads the mesh again to
    // own it.
    const int nfaces = LoadMesh(c.mesh.c_str(), printed)->faces.NEntries();
    const Subject subject(c.mesh, ReadIds(c.seg, nfaces));
    const FaceMap map = DrawFaceIds(*subject.mesh, c.views, c.width, c.height);
    const std::vector<Rgb> faceColour = ColoursBySegment(subject, subject.SegmentColours());
    const int covered = ExpectLitFaces(image, subject, c.views, map, faceColour, c.mesh);
    // An empty picture would agree with an empty map, so at least a twentieth must show faces:
    // more than 6000 of the 120000 pixels at 400 x 300.
    EXPECT_GT(covered, c.width * c.height / 20);

    // Not dark, whichever way the faces point: the pixels hold most of
    // their colour's brightness.
    double drawn = 0, full = 0;
    for (int y = 0; y < c.height; y++) {
      for (int x = 0; x < c.width; x++) {
        // Background pixels are left out, as their white would raise the sum and hide dark faces.
        if (map.At(x, y) < 0) continue;
        for (int k = 0; k < 3; k++) {
          drawn += image.At(x, y)[k];
          full += faceColour[map.At(x, y)][k];
        }
      }
    }
    EXPECT_GT(drawn / full, 0.7);
  }
}

// Compares a labelling first with two that group the faces identically, then with one where a
// known set of faces has changed segment, and checks both the printed share and the red faces.
TEST(RegionRender, CompareMarksExactlyTheFacesWhereTheLabellingsDisagree)
{
  ScratchDir scratch;
  const std::string mesh = DataPath("spot.off"), seg = DataPath("spot_1.seg");
  const Subject subject(mesh, ReadIds(seg, 5856));
  const Views views = Turntable(2);
  const FaceMap map = DrawFaceIds(*subject.mesh, views, 300, 200);

  // Itself, and itself renumbered: no face disagrees.
  std::vector<int> renumbered = subject.ids;
  // Every id changes but no two become equal, so the segments stay the same sets of faces. The
  // result must still be 0, because segments are paired by shared area and not by id.
  for (int &id : renumbered) id = 3 * id + 100;
  WriteFile(scratch / "renumbered.seg", IdText(renumbered));
  for (const std::string &other : {seg, scratch / "renumbered.seg"}) {
    const ProgramResult run = Render({mesh, seg, scratch / "same.png", "-compare", other, "-views", "2", "-size", "300x200"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0\n");
    EXPECT_EQ(run.err, "");
    ExpectLitFaces(ReadPicture(scratch / "same.png"), subject, views, map,
                   std::vector<Rgb>(subject.labels.NFaces(), AGREEING), other);
  }

  // A shifted copy: faces beside a boundary between two large segments
  // move across it.
  const SegmentLabels &labels = subject.labels;
  std::vector<int> shifted = subject.ids;
  // Marks the faces already given to another segment. Their entry in labels is out of date, so
  // edges that touch them are passed over.
  std::vector<unsigned char> moved(shifted.size(), 0);
  const R3Mesh &m = *subject.mesh;
  for (int e = 0; e < m.edges.NEntries(); e++) {
    const R3MeshEdge *edge = m.edges.Kth(e);
    // An edge on the mesh's border has a face on one side only, so there is no neighbour to take
    // an id from.
    if (!edge->face[0] || !edge->face[1]) continue;
    const int f = edge->face[0]->id, g = edge->face[1]->id;
    const int sf = labels.faceSegment[f], sg = labels.faceSegment[g];
    // Only segments of 400 faces or more take part, so that the few faces moved leave each one
    // paired with itself and the disagreement is exactly the moved faces.
    if (sf == sg || moved[f] || moved[g] || labels.segmentFaceCount[sf] < 400 || labels.segmentFaceCount[sg] < 400)
      continue;
    shifted[f] = subject.ids[g];
    moved[f] = 1;
  }
  WriteFile(scratch / "shifted.seg", IdText(shifted));
  const ProgramResult run =
    Render({mesh, seg, scratch / "shifted.png", "-compare", scratch / "shifted.seg", "-views", "2", "-size", "300x200"});
  ASSERT_EQ(run.status, 0) << run.err;
  double total = 0, apart = 0;
  const std::vector<double> area = FaceAreas(m);
  for (size_t f = 0; f < area.size(); f++) {
    total += area[f];
    if (moved[f]) apart += area[f];
  }
  char share[32];
  // Formatted with %g like the program's output, so the two can be compared as text; six
  // significant digits leave out tiny differences in summing.
  std::snprintf(share, sizeof(share), "%g\n", apart / total);
  EXPECT_EQ(run.out, share);
  std::vector<Rgb> faceColour;
  for (unsigned char isMoved : moved) faceColour.push_back(isMoved ? DISAGREEING : AGREEING);
  ExpectLitFaces(ReadPicture(scratch / "shifted.png"), subject, views, map, faceColour, "shifted");
  int red = 0;
  // The test for f >= 0 comes first because the map's -1 for background is no index into moved.
  for (int f : map.face) red += f >= 0 && moved[f];
  EXPECT_GT(red, 50);  // the moved faces are seen
}

TEST(RegionRender, CutsDrawTheBoundariesAsLinesOverTheFaces)
{
  ScratchDir scratch;
  const std::string mesh = DataPath("spot.off"), seg = DataPath("spot_1.seg");
  const Subject subject(mesh, ReadIds(seg, 5856));
  const Views views = NamedViews("side,iso");
  // Two views stand side by side in tiles of 240 x 240, for which the program's line width is
  // round(240 / 400) = 1 at least. DrawFaceIds keeps the style's default width, and the line
  // pixels agree only if the two widths do.
  const int width = 480, height = 240;
  const ProgramResult run =
    Render({mesh, seg, scratch / "cuts.png", "-cuts", "-views", views.option, "-size", "480x240"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The boundaries: the edges between faces of two segments, from the
  // mesh's own records.
  const R3Mesh &m = *subject.mesh;
  // Collected from the mesh's edge records, while the program goes through its MeshGraph, so the
  // search for boundaries is checked by a second route. Edge numbers must mean the same edges in
  // both.
  std::vector<int> boundaries;
  for (int e = 0; e < m.edges.NEntries(); e++) {
    const R3MeshEdge *edge = m.edges.Kth(e);
    if (edge->face[0] && edge->face[1] &&
        subject.labels.faceSegment[edge->face[0]->id] != subject.labels.faceSegment[edge->face[1]->id])
      boundaries.push_back(e);
  }
  // With few or no boundaries the comparison below would show little about lines.
  ASSERT_GT(boundaries.size(), 100u);
  const FaceMap map = DrawFaceIds(m, views, width, height, true, boundaries);
  int lines = 0;
  for (int f : map.face) lines += f == -2;
  EXPECT_GT(lines, 300);
  ExpectLitFaces(ReadPicture(scratch / "cuts.png"), subject, views, map,
                 ColoursBySegment(subject, subject.SegmentColours()), "cuts");
}

// Checks the PLY file twice: read back as a mesh for the geometry and ids, then byte by byte for
// the header and colours.
TEST(RegionRender, PlyHoldsTheFacesWithTheirColoursAndSegmentIds)
{
  ScratchDir scratch;
  const std::string mesh = DataPath("hand.off"), seg = DataPath("hand_1.seg");
  const ProgramResult run = Render({mesh, seg, scratch / "hand.png", "-ply", scratch / "hand.ply"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::unique_ptr<R3Mesh> original = LoadMesh(mesh.c_str(), printed);
  std::unique_ptr<R3Mesh> written = LoadMesh((scratch / "hand.ply").c_str(), printed);
  ASSERT_TRUE(written);
  ASSERT_EQ(written->vertices.NEntries(), original->vertices.NEntries());
  ASSERT_EQ(written->faces.NEntries(), original->faces.NEntries());
  const std::vector<int> ids = ReadIds(seg, original->faces.NEntries());
  for (int v = 0; v < original->vertices.NEntries(); v++) {
    const R3Point &a = original->vertices.Kth(v)->position, &b = written->vertices.Kth(v)->position;
    // The file stores floats, so the original coordinate is narrowed first; after that the values
    // must be equal exactly.
    EXPECT_EQ(b.x, static_cast<float>(a.x));
    EXPECT_EQ(b.y, static_cast<float>(a.y));
    EXPECT_EQ(b.z, static_cast<float>(a.z));
  }
  for (int f = 0; f < original->faces.NEntries(); f++) {
    for (int k = 0; k < 3; k++) EXPECT_EQ(written->faces.Kth(f)->vertex[k]->id, original->faces.Kth(f)->vertex[k]->id);
    // The ids of the segment file are written, not the indices that the program uses for its
    // colours.
    EXPECT_EQ(written->faces.Kth(f)->segment, ids[f]);
  }

  // The colours, read from the records after the header: the segments'.
  const Subject subject(mesh, ids);
  const std::vector<Rgb> faceColour = ColoursBySegment(subject, subject.SegmentColours());
  const std::string bytes = ReadFile(scratch / "hand.ply");
  const std::string header =
    "ply\nformat binary_little_endian 1.0\ncomment written by regionRender\nelement vertex 810\nproperty float x\n"
    "property float y\nproperty float z\nelement face 1602\nproperty list uchar int vertex_indices\n"
    "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty int segment_id\nend_header\n";
  // The offsets below start from the header's length, so a different header has to end the test
  // here.
  ASSERT_EQ(bytes.substr(0, header.size()), header);
  // A vertex is three floats, 12 bytes. A face is 20: one for the corner count, 12 for three
  // corner ids, 3 for the colour and 4 for the segment id, which puts the colour at bytes 13 to
  // 15.
  const size_t faces = header.size() + 810 * 12, record = 1 + 12 + 3 + 4;
  ASSERT_EQ(bytes.size(), faces + 1602 * record);
  for (int f = 0; f < 1602; f++) {
    const unsigned char *r = reinterpret_cast<const unsigned char *>(bytes.data() + faces + f * record);
    EXPECT_EQ(r[0], 3);
    // The table colours as they are: the lighting belongs to the picture and does not reach the
    // PLY file.
    EXPECT_EQ((Rgb{r[13], r[14], r[15]}), faceColour[f]) << f;
  }
}

TEST(RegionRender, WrongArgumentsAndUnreadableFilesGetTheirMessagesAndStatuses)
{
  ScratchDir scratch;
  const std::string mesh = DataPath("spot.off"), seg = DataPath("spot_1.seg"), out = scratch / "out.png";
  WriteFile(scratch / "short.seg", "0\n1\n2\n");
  // A copy, because one case names it as both mesh and -ply output; the shipped file is not put at
  // risk if that case goes wrong.
  CopyDataFiles({"spot_1.ply"}, scratch.path());
  const std::string usage =
    "Usage: regionRender mesh segfile out.png [-views N|front,side,top,iso] [-size WxH] [-compare other.seg] [-cuts] "
    "[-ply out.ply] [-v]\n";
  const std::string views = " (a count from 1 to 64, or up to 64 of front, back, side, top, bottom and iso separated by "
                            "commas)\n";
  const std::string sizes = " (WIDTHxHEIGHT in pixels, each from 1 to 16384)\n";
  const std::string shortRead =
    "Input error!\nSegment file " + (scratch / "short.seg") + " holds 3 ids, but the mesh " + mesh + " has 5856 faces\n";
  // Status 255 is the program's -1 cut to a byte, used when reading or writing fails; 1 stands for
  // arguments and segment files that can't be opened. That last message is expected on standard
  // output, unlike the others.
  const struct {
    std::vector<std::string> args;
    std::string out, err;
    int status;
  } cases[] = {
    {{}, "", usage, 1},
    {{mesh, seg}, "", usage, 1},
    {{mesh, seg, out, "extra"}, "", "Invalid program argument: extra\n", 1},
    {{mesh, seg, out, "-x"}, "", "Invalid program argument: -x\n", 1},
    {{mesh, seg, out, "-views"}, "", "Invalid program argument: -views\n", 1},
    {{mesh, seg, out, "-views", "0"}, "", "Invalid views: 0" + views, 1},
    {{mesh, seg, out, "-views", "65"}, "", "Invalid views: 65" + views, 1},
    {{mesh, seg, out, "-views", "front,left"}, "", "Invalid views: front,left" + views, 1},
    {{mesh, seg, out, "-views", "front,"}, "", "Invalid views: front," + views, 1},
    {{mesh, seg, out, "-size", "0x10"}, "", "Invalid size: 0x10" + sizes, 1},
    {{mesh, seg, out, "-size", "16385x10"}, "", "Invalid size: 16385x10" + sizes, 1},
    {{mesh, seg, out, "-size", "640"}, "", "Invalid size: 640" + sizes, 1},
    {{mesh, seg, out, "-size", "64x4x4"}, "", "Invalid size: 64x4x4" + sizes, 1},
    {{mesh, seg, scratch / "out.jpg"}, "", "The picture is a PNG file: its name ends in .png, not " + (scratch / "out.jpg") + "\n", 1},
    {{mesh, seg, out, "-ply", scratch / "out.obj"}, "", "The -ply file's name ends in .ply, not " + (scratch / "out.obj") + "\n", 1},
    {{scratch / "spot_1.ply", seg, out, "-ply", scratch / "spot_1.ply"}, "",
     "Will not write " + (scratch / "spot_1.ply") + " over the input file " + (scratch / "spot_1.ply") + "\n", 1},
    {{mesh, seg, out, "-ply", out + ".ply", "-views", "4", "-size", "1x1"}, "", "4 views do not fit in 1 x 1 pixels\n", 1},
    {{scratch / "missing.off", seg, out}, "", "Unable to open file " + (scratch / "missing.off") + "\n", 255},
    {{mesh, scratch / "missing.seg", out}, "Cannot read seg info from " + (scratch / "missing.seg") + "\n", "", 1},
    {{mesh, scratch / "short.seg", out}, "", shortRead, 255},
    {{mesh, seg, out, "-compare", scratch / "missing.seg"}, "Cannot read seg info from " + (scratch / "missing.seg") + "\n", "", 1},
    {{mesh, seg, out, "-compare", scratch / "short.seg"}, "", shortRead, 255},
    {{mesh, seg, scratch / "no/out.png"}, "", "Cannot write " + (scratch / "no/out.png") + ": No such file or directory\n", 255},
  };
  const std::string before = ReadFile(scratch / "spot_1.ply");
  for (const auto &c : cases) {
    std::string line;
    for (const std::string &arg : c.args) line += " " + arg;
    SCOPED_TRACE(line);
    const ProgramResult run = Render(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    // The cases share one output path, so a picture left behind by one would show up here and in
    // those after it.
    EXPECT_FALSE(FileExists(out));
    EXPECT_FALSE(FileExists(out + ".ply"));
  }
  // Compared inside EXPECT_TRUE so that a failure does not print the file's binary content.
  EXPECT_TRUE(ReadFile(scratch / "spot_1.ply") == before);
}

// Makes four runs separately and keeps their files' bytes, then makes them again from one list and
// expects the same bytes, with one failing run among them.
TEST(RegionRender, AListOfRunsMakesThePicturesOfTheRunsOneByOne)
{
  ScratchDir scratch;
  const std::string spot = DataPath("spot.off"), hand = DataPath("hand.off");
  const std::string one = DataPath("spot_1.seg"), two = DataPath("spot_2.seg");
  // The runs one by one.
  const std::vector<std::vector<std::string>> runs = {
    {spot, one, scratch / "a.png", "-cuts"},
    {spot, two, scratch / "b.png", "-compare", one, "-ply", scratch / "b.ply"},
    {spot, scratch / "missing.seg", scratch / "c.png"},
    {hand, DataPath("hand_1.seg"), scratch / "d.png", "-views", "front"},
  };
  std::vector<std::string> expected;
  for (size_t k = 0; k < runs.size(); k++) {
    std::vector<std::string> args = runs[k];
    // The shared options go at the end, except in the last run, where they go before its final two
    // words. That gives -views 2 -size 200x120 -views front, and the later -views wins, as it does
    // in the list.
    for (const char *option : {"-views", "2", "-size", "200x120"}) args.insert(args.end() - (k == 3 ? 2 : 0), option);
    const ProgramResult run = Render(args);
    EXPECT_EQ(run.status, k == 2 ? 1 : 0) << run.err;
    for (const std::string &word : args) {
      if (word.size() > 4 && (word.substr(word.size() - 4) == ".png" || word.substr(word.size() - 4) == ".ply")) {
        // A run that fails leaves an empty string in the place of its picture, so the entries stay
        // in step with the names read back after the list is run.
        expected.push_back(FileExists(word) ? ReadFile(word) : "");
        // Removed so that a file found later can only come from the list's run.
        std::remove(word.c_str());
      }
    }
  }
  // The same runs as the lines of a list, the size and views given once;
  // the last line's own views win. A line that fails does not stop the rest.
  std::string list = "# pictures of spot and hand\n";
  for (const std::vector<std::string> &words : runs) {
    // Tabs separate the words, so a path may contain spaces.
    for (size_t k = 0; k < words.size(); k++) list += (k ? "\t" : "") + words[k];
    list += "\n";
  }
  WriteFile(scratch / "list.txt", list);
  // The -v is there for its "Read mesh from" reports, which are counted below.
  const ProgramResult run = Render({"-jobs", scratch / "list.txt", "-views", "2", "-size", "200x120", "-v"});
  // The status is the highest of the lines': three give 0 and the one with the missing segment
  // file gives 1. The comment line of the list is not counted among the four.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "regionRender: 1 of the 4 lines of " + (scratch / "list.txt") + " failed\n");
  std::vector<std::string> made;
  for (const char *name : {"a.png", "b.png", "b.ply", "c.png", "d.png"})
    made.push_back(FileExists(scratch / name) ? ReadFile(scratch / name) : "");
  EXPECT_TRUE(made == expected);
  // Each mesh is read once for the lines in a row that name it; the share
  // goes with its picture's name.
  int reads = 0;
  // The prefix is 15 characters long and " ..." adds 4, so the whole path is compared. Three lines
  // in a row name the spot and one the hand, which makes two reads, even though the third line
  // fails after its mesh is in use.
  for (size_t at = run.out.find("Read mesh from "); at != std::string::npos; at = run.out.find("Read mesh from ", at + 1))
    reads += run.out.compare(at, 15 + spot.size() + 4, "Read mesh from " + spot + " ...") == 0 ||
             run.out.compare(at, 15 + hand.size() + 4, "Read mesh from " + hand + " ...") == 0;
  EXPECT_EQ(reads, 2) << run.out;
  EXPECT_NE(run.out.find("Cannot read seg info from " + (scratch / "missing.seg") + "\n"), std::string::npos);
  EXPECT_NE(run.out.find("0.0475503\t" + (scratch / "b.png") + "\n"), std::string::npos) << run.out;

  const ProgramResult unreadable = Render({"-jobs", scratch / "none.txt"});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.err, "Cannot read the list " + (scratch / "none.txt") + ": No such file or directory\n");
  // With -jobs, the mesh, segment file and picture come from the list, so naming them on the
  // command line as well is refused before the list is opened.
  const ProgramResult both = Render({spot, one, scratch / "e.png", "-jobs", scratch / "list.txt"});
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.err, "With -jobs the meshes, segment files and pictures come from " + (scratch / "list.txt") + "\n");
}
