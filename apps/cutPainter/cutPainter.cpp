// cutPainter: shows a segmented mesh in a window, lets the user draw closed
// loops of shortest paths on it and cut segments along them, and writes the
// faces' segment numbers to a segment file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <GL/freeglut.h>

#include <mora/GLDrawing.h>
#include <mora/MeshRendering.h>
#include <mora/R2Raster.h>
#include <mora/R3Cylinder.h>
#include <mora/R3Sphere.h>
#include <mora/R3Viewer.h>
#include <mora/Segmentation.h>

#include "Anchors.h"
#include "CommandLine.h"
#include "ConsoleReports.h"
#include "CutPainterState.h"
#include "CutSegment.h"
#include "PickVertex.h"
#include "SegmentDrawing.h"

using namespace mora;

namespace {

struct Options {
  std::string meshPath;
  std::string segmentPath;
  bool verbose = false;
  bool debug = false;
  std::string imageName;
};

struct DisplaySwitches {
  bool segmentColours = true;
  bool anchors = true;
  bool paths = true;
  bool faces = true;
  bool backFaces = true;
  bool edges = false;
  bool vertices = false;
};

constexpr unsigned int SHAPE_DRAW_FLAGS = 0x332;  // filled, smooth normals, texture coordinates

struct CutPainter {
  Options options;
  CutPainterState state;
  DisplaySwitches switches;
  std::unique_ptr<R3Viewer> viewer;
  R3Point centre;
  int imageCounter = 1;
  int width = 800, height = 600;
  int lastX = 0, lastY = 0;
  bool buttons[3] = {false, false, false};
  int window = 0;
  bool prepared = false;  // PrepareSearchAndCut has run
  SegmentFaceBuffer faces;
  CachedDrawing edges, vertices;
};

CutPainter *tool = nullptr;

const ProgramInfo program_info = {
    "cutPainter",
    "Usage: cutPainter fnMesh fnSeg [-v] [-debug] [-image imageFile]\n"
    "Shows the mesh fnMesh in a window, one colour per segment (the segment ids come\n"
    "from the mesh file, such as a PLY face property segment_id, and are renumbered\n"
    "0, 1, ... in order of first appearance). Anchors picked with the keys join into\n"
    "closed loops of shortest paths; c cuts a segment along them, u undoes a cut;\n"
    "s and Esc write every face's segment, one per line, to fnSeg.\n"
    "  -v                progress reports on standard output\n"
    "  -debug            report why an anchor or cut operation did nothing\n"
    "  -image imageFile  write the first frame to imageFile (.bmp, .ppm, .jpg, .raw)\n"
    "  -h, --help        print this help and exit\n"
    "  --version         print the version and exit\n"
    "Keys: a or Insert add an anchor at the pointer; d, Backspace or Delete remove\n"
    "one; c or Enter cut; u undo; r forget all anchors; space centre the view on the\n"
    "vertex at the pointer; up and down arrows next and previous loop; ~ save the\n"
    "next frame as i1.jpg, i2.jpg, ...; A B E F P S V toggle anchors, back faces,\n"
    "edges, faces, paths, segment colours, vertices; s save; Esc save and quit.\n"
    "Mouse: left drag rotates, middle drag zooms, right drag pans.\n"
    "Exit status: 0 after Esc; 1 for a wrong or missing argument; 255 when the\n"
    "mesh cannot be read.\n"};

// The options, or false when the program is to end (with status, after its
// message).
bool ParseArguments(int argc, char **argv, Options &options, int &status)
{
  int positional = 0;
  CommandLine line;
  line.Flag("-v", options.verbose)
      .Flag("-debug", options.debug)
      .Value("-image", [&options](const char *value) { options.imageName = value; })
      .Positional([&](const char *word) {
        if (positional == 0) options.meshPath = word;
        else if (positional == 1) options.segmentPath = word;
        else return false;
        positional++;
        return true;
      });
  // A refused word is also "-image" without its file name.
  const CommandLine::Result result = line.Start(argc, argv, program_info, 0, nullptr);
  status = result.kind == CommandLine::Result::HELP || result.kind == CommandLine::Result::VERSION ? 0 : 1;
  if (result.kind != CommandLine::Result::OK) return false;
  if (positional < 2) {
    std::fprintf(stderr, "Usage: cutPainter fnMesh fnSeg\n");
    return false;
  }
  return true;
}

double BoxDiagonal(const R3Mesh &mesh) { return (mesh.bbox.max - mesh.bbox.min).Length(); }

void SetFrontMaterial(GLfloat r, GLfloat g, GLfloat b)
{
  const GLfloat colour[4] = {r, g, b, 1};
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, colour);
}

void DrawVertexSpheres(CutPainter &t)
{
  R3Mesh &mesh = *t.state.mesh;
  const double radius = 0.002 * BoxDiagonal(mesh);
  for (int i = 0; i < mesh.vertices.NEntries(); i++)
    R3Sphere(mesh.vertices.Kth(i)->position, radius).Render(SHAPE_DRAW_FLAGS);
}

void WriteImage(CutPainter &t)
{
  if (t.options.verbose) std::printf("Creating image %s\n", t.options.imageName.c_str());
  R2Raster raster = R2Raster::WindowCapture(t.width, t.height);
  ReadFramebuffer(raster);
  WriteImageFile(raster, t.options.imageName.c_str(), t.state.reports);
  t.options.imageName.clear();
}

// Once the first frame is shown: the copies of the mesh that searches and
// cuts walk.
void PrepareWhenIdle()
{
  glutIdleFunc(nullptr);
  if (tool->prepared) return;
  PrepareSearchAndCut(tool->state);
  tool->prepared = true;
}

void Display()
{
  CutPainter &t = *tool;
  R3Mesh &mesh = *t.state.mesh;
  const double diagonal = BoxDiagonal(mesh);
  StartFrame(t.viewer->camera, t.switches.backFaces);
  if (t.switches.faces) {
    StartFaces();
    t.faces.Draw(*t.state.mesh, t.state.segmentation, t.switches.segmentColours);
  }
  if (t.switches.edges) {
    glDisable(GL_LIGHTING);
    glColor3f(1, 0, 0);
    glPolygonOffset(-2, 2);
    glEnable(GL_POLYGON_OFFSET_LINE);
    t.edges.Call([&mesh] { RenderEdges(mesh); });
    glDisable(GL_POLYGON_OFFSET_LINE);
  }
  if (t.switches.vertices) {
    glEnable(GL_LIGHTING);
    SetFrontMaterial(0, 0, 1);
    t.vertices.Call([&t] { DrawVertexSpheres(t); });
  }
  if (t.switches.anchors) {
    glEnable(GL_LIGHTING);
    SetFrontMaterial(1, 1, 0);
    const double radius = 0.004 * diagonal;
    for (int c = 0; c < t.state.ncuts; c++) {
      const CutRecord &cut = t.state.cuts[c];
      for (int i = 0; i < cut.anchors.NEntries(); i++) R3Sphere(cut.anchors.Kth(i)->position, radius).Render(SHAPE_DRAW_FLAGS);
    }
  }
  if (t.switches.paths) {
    glEnable(GL_LIGHTING);
    SetFrontMaterial(1, 1, 0);
    for (int c = 0; c < t.state.ncuts; c++) {
      const double radius = c == t.state.currentCut ? 0.001 * diagonal : 0.00025 * diagonal;
      const CutRecord &cut = t.state.cuts[c];
      for (const std::unique_ptr<VertexPath> &path : cut.paths) {
        for (int k = 0; k + 1 < path->vertices.NEntries(); k++)
          R3Cylinder(path->vertices.Kth(k)->position, path->vertices.Kth(k + 1)->position, radius)
            .Render(SHAPE_DRAW_FLAGS);
      }
    }
  }
  if (!t.options.imageName.empty()) WriteImage(t);
  glutSwapBuffers();
  if (!t.prepared) glutIdleFunc(PrepareWhenIdle);
}

void Reshape(int w, int h)
{
  CutPainter &t = *tool;
  glViewport(0, 0, w, h);
  t.viewer->ResizeViewport(w, h);
  t.width = w;
  t.height = h;
  glutPostRedisplay();
}

R3MeshVertex *PickAtPointer(CutPainter &t)
{
  return PickVertex(*t.state.mesh, *t.viewer, t.lastX, t.lastY, t.width, t.height);
}

// After a cut or an undo the faces have new colours.
void SegmentationChanged(CutPainter &t) { t.faces.Invalidate(); }

void Keyboard(unsigned char key, int x, int y)
{
  CutPainter &t = *tool;
  t.lastX = x;
  t.lastY = t.height - y;
  switch (key) {
  case 'a': AddAnchor(t.state, PickAtPointer(t)); break;
  case 'd': case 8: case 127: RemoveAnchor(t.state, PickAtPointer(t)); break;
  case 'c': case 13:
    if (CutSegment(t.state)) SegmentationChanged(t);
    break;
  case 'u':
    if (UndoCut(t.state)) SegmentationChanged(t);
    break;
  case 'r': ClearCuts(t.state); break;
  case ' ':
    if (R3MeshVertex *vertex = PickAtPointer(t)) t.centre = vertex->position;
    break;
  case 's': SaveSegmentation(t.state); break;
  case 27:
    SaveSegmentation(t.state);
    glutDestroyWindow(t.window);
    // Closing the display also joins the renderer's worker threads, so none
    // is still going away while the process ends.
    glutExit();
    std::exit(0);
  case '~': {
    char name[32];
    std::snprintf(name, sizeof name, "i%d.jpg", t.imageCounter++);
    t.options.imageName = name;
    break;
  }
  case 'A': t.switches.anchors = !t.switches.anchors; break;
  case 'B': t.switches.backFaces = !t.switches.backFaces; break;
  case 'E': t.switches.edges = !t.switches.edges; break;
  case 'F': t.switches.faces = !t.switches.faces; break;
  case 'P': t.switches.paths = !t.switches.paths; break;
  case 'S': t.switches.segmentColours = !t.switches.segmentColours; break;
  case 'V': t.switches.vertices = !t.switches.vertices; break;
  default: return;  // an unbound key only moves the pointer
  }
  glutPostRedisplay();
}

void Special(int key, int x, int y)
{
  CutPainter &t = *tool;
  t.lastX = x;
  t.lastY = t.height - y;
  switch (key) {
  case GLUT_KEY_UP: NextCut(t.state); break;
  case GLUT_KEY_DOWN: PreviousCut(t.state); break;
  case GLUT_KEY_INSERT: AddAnchor(t.state, PickAtPointer(t)); break;
  default: return;  // other special keys, modifiers pressed alone among them
  }
  glutPostRedisplay();
}

void Mouse(int button, int state, int x, int y)
{
  CutPainter &t = *tool;
  const int index = button == GLUT_LEFT_BUTTON ? 0 : button == GLUT_MIDDLE_BUTTON ? 1 : 2;
  t.buttons[index] = state == GLUT_DOWN;
  t.lastX = x;
  t.lastY = t.height - y;
  glutPostRedisplay();
}

void Motion(int x, int y)
{
  CutPainter &t = *tool;
  const int flippedY = t.height - y;
  const int dx = x - t.lastX, dy = flippedY - t.lastY;
  if (t.buttons[0]) t.viewer->RotateWithDrag(1.0, t.centre, x, flippedY, dx, dy);
  else if (t.buttons[1]) t.viewer->ZoomWithDrag(1.0, t.centre, x, flippedY, dx, dy);
  else if (t.buttons[2]) t.viewer->TranslateWithDrag(1.0, t.centre, x, flippedY, dx, dy);
  if (t.buttons[0] || t.buttons[1] || t.buttons[2]) glutPostRedisplay();
  t.lastX = x;
  t.lastY = flippedY;
}

void OpenWindow(CutPainter &t, int *argc, char **argv)
{
  glutInit(argc, argv);
  glutInitWindowPosition(100, 100);
  glutInitWindowSize(t.width, t.height);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  t.window = glutCreateWindow("OpenGL Viewer");
  PinLoadedLibraries();
  InstallGLDrawing();

  SetUpToolGL();

  glutDisplayFunc(Display);
  glutReshapeFunc(Reshape);
  glutKeyboardFunc(Keyboard);
  glutSpecialFunc(Special);
  glutMouseFunc(Mouse);
  glutMotionFunc(Motion);
}

}  // namespace

int main(int argc, char **argv)
{
  static CutPainter instance;
  tool = &instance;
  CutPainter &t = instance;
  int status = 0;
  if (!ParseArguments(argc, argv, t.options, status)) return status;
  t.state.reports = ConsoleReports(t.options.verbose);
  ConsoleReports &reports = t.state.reports;
  t.state.debug = t.options.debug;
  t.state.segmentPath = t.options.segmentPath;

  const bool loaded = LoadCutPainterMesh(t.state, t.options.meshPath.c_str());
  if (reports.Stopped()) return reports.StopStatus();
  if (!loaded) {
    // The reader has said why, except for a well-formed file without faces;
    // a segmentation that could not be made has been reported already.
    if (!t.state.mesh) std::fprintf(stderr, "Cannot read mesh %s\n", t.options.meshPath.c_str());
    return -1;
  }
  t.viewer = CreateInitialViewer(*t.state.mesh, t.width, t.height, &t.centre);
  if (!t.viewer) return -1;

  OpenWindow(t, &argc, argv);
  glutMainLoop();
  return 0;
}
