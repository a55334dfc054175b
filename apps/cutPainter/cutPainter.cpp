// cutPainter: shows a segmented mesh in a window, lets the user draw closed
// loops of shortest paths on it and cut segments along them, and writes the
// faces' segment ids to a segment file. With -replay it runs the actions of
// a session log instead, without a window, and writes the segment file.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <mora/GLDrawing.h>
#include <mora/MeshRendering.h>
#include <mora/OutputFile.h>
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
#include "Overlay.h"
#include "PickVertex.h"
#include "SegmentDrawing.h"
#include "SessionLog.h"
#include "StatusLine.h"

using namespace mora;

namespace {

struct Options {
  std::string meshPath;
  std::string segmentPath;
  bool verbose = false;
  bool debug = false;
  std::string imageName;
  std::string startSegments;  // -seg
  std::string replayLog;      // -replay
};

constexpr unsigned int SHAPE_DRAW_FLAGS = 0x332;  // filled, smooth normals, texture coordinates

// How long a message stays on the status line, and how long a second Esc
// after a failed save quits without saving.
constexpr double MESSAGE_SECONDS = 5, SECOND_ESCAPE_SECONDS = 5;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point then) { return std::chrono::duration<double>(Clock::now() - then).count(); }

struct CutPainter {
  Options options;
  CutPainterState state;
  DisplaySwitches switches;
  std::unique_ptr<R3Viewer> viewer;
  R3ViewCamera startCamera;  // Home goes back to it
  R3Point centre, startCentre;
  int imageCounter = 1;
  int width = 800, height = 600;
  int lastX = 0, lastY = 0;
  bool buttons[3] = {false, false, false};
  int window = 0;
  bool prepared = false;  // PrepareSearchAndCut has run
  SegmentFaceBuffer faces;
  VertexSpheres vertexSpheres;
  std::unique_ptr<SessionLog> log;

  bool help = false;
  bool capsLock = false;
  // The status line's message: the state's count when it was taken, and
  // since when it shows.
  long long messageCount = 0;
  Clock::time_point messageTime;
  // A save at Esc failed at this time: Esc again soon after quits.
  bool escapeArmed = false;
  Clock::time_point escapeTime;
  // What lies under the pointer; looked for again once the pointer moved.
  PointerInfo pointer;
  bool pointerMoved = false;
};

CutPainter *tool = nullptr;

const ProgramInfo program_info = {
    "cutPainter",
    "Usage: cutPainter fnMesh fnSeg [-seg segFile] [-v] [-debug] [-image imageFile] [-replay logFile]\n"
    "Shows the mesh fnMesh in a window, one colour per segment, with the segment\n"
    "ids of the mesh file (such as a PLY face property segment_id) or of segFile.\n"
    "Anchors picked with the keys join into closed loops of shortest paths; c cuts\n"
    "the piece of a segment the loops lie on, u undoes a cut, U redoes it; s and Esc\n"
    "write every face's segment id, one per line, to fnSeg (a file already there is\n"
    "kept as fnSeg~ at the first save). After every cut, undo and redo the ids go to\n"
    "fnSeg.autosave, removed when the session ends saved; every action goes to the\n"
    "session log fnSeg.log.\n"
    "  -seg segFile      start from the segment ids of segFile (one per face)\n"
    "  -v                progress reports on standard output\n"
    "  -debug            report why an anchor or cut operation did nothing\n"
    "  -image imageFile  write the first frame to imageFile (.bmp, .ppm, .jpg, .raw)\n"
    "  -replay logFile   run the actions of a session log without a window, then\n"
    "                    write fnSeg\n"
    "  -h, --help        print this help and exit\n"
    "  --version         print the version and exit\n"
    "Keys: a, Insert or Shift + left click add an anchor at the pointer; d, Backspace\n"
    "or Delete remove one; c or Enter cut; u undo (the cut's anchors come back); U\n"
    "redo; r forget all anchors (u brings them back); space centre the view on the\n"
    "vertex at the pointer; Home the view at start-up; f fit the mesh to the window;\n"
    "up and down arrows next and previous loop; ~ save the next frame as iN.jpg; A B\n"
    "E F P S V toggle anchors, back faces, edges, faces, paths, segment colours,\n"
    "vertices; h or F1 help; s save; Esc save and quit.\n"
    "Mouse: left drag rotates, middle drag or the wheel zooms, right drag pans.\n"
    "Exit status: 0 after Esc (or a window closed) with fnSeg saved; 1 for a wrong\n"
    "or missing argument, a segment file that cannot be opened, a session log that\n"
    "cannot be read, or an end without fnSeg saved; 255 when the mesh or the\n"
    "segment file cannot be read.\n"};

// The options, or false when the program is to end (with status, after its
// message).
bool ParseArguments(int argc, char **argv, Options &options, int &status)
{
  int positional = 0;
  CommandLine line;
  line.Flag("-v", options.verbose)
      .Flag("-debug", options.debug)
      .Value("-image", [&options](const char *value) { options.imageName = value; })
      .Value("-seg", [&options](const char *value) { options.startSegments = value; })
      .Value("-replay", [&options](const char *value) { options.replayLog = value; })
      .Positional([&](const char *word) {
        if (positional == 0) options.meshPath = word;
        else if (positional == 1) options.segmentPath = word;
        else return false;
        positional++;
        return true;
      });
  const CommandLine::Result help = line.FindHelpOrVersion(argc, argv);
  status = 0;
  if (AnswerHelpOrVersion(help, program_info)) return false;
  // A refused word is also an option without its value. The message ends
  // its line, so that what the shell prints next starts on a line of its
  // own.
  const CommandLine::Result result = line.Parse(argc, argv);
  status = 1;
  if (result.Refused()) {
    std::fprintf(stderr, "Invalid program argument: %s\n", result.word);
    return false;
  }
  if (positional < 2) {
    std::fprintf(stderr, "Usage: cutPainter fnMesh fnSeg\n");
    return false;
  }
  if (!options.replayLog.empty() && !options.imageName.empty()) {
    std::fprintf(stderr, "cutPainter: -image needs the window, which -replay does not open\n");
    return false;
  }
  return true;
}

bool SameFile(const std::string &a, const std::string &b)
{
  struct stat x, y;
  return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool Exists(const std::string &path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// At start: what the session will do to files that are there already.
void ReportFilesFound(CutPainter &t)
{
  CutPainterState &state = t.state;
  const std::string &seg = state.segmentPath;
  if (IsRegularFile(seg) && !(!state.startPath.empty() && SameFile(seg, state.startPath))) {
    ReportWarning(state.reports,
                  "%s exists: saving replaces it with this session's segmentation, which starts from %s (the old "
                  "file is kept as %s~). To start from %s, run: cutPainter %s %s -seg %s",
                  seg.c_str(), state.startPath.empty() ? "the mesh file's segment ids" : state.startPath.c_str(),
                  seg.c_str(), seg.c_str(), t.options.meshPath.c_str(), seg.c_str(), seg.c_str());
    state.Say("Saving replaces " + seg + " (kept as " + seg + "~); -seg " + seg + " starts from it");
  }
  const std::string autosave = AutosavePath(seg);
  if (IsRegularFile(autosave) && !(!state.startPath.empty() && SameFile(autosave, state.startPath))) {
    ReportWarning(state.reports,
                  "%s is there: a session that did not end saved left its work in it. To go on from it, run: "
                  "cutPainter %s %s -seg %s (this session keeps it as %s~ once it autosaves)",
                  autosave.c_str(), t.options.meshPath.c_str(), seg.c_str(), autosave.c_str(), autosave.c_str());
    state.Say(autosave + " holds an unsaved session's work: -seg " + autosave + " goes on from it");
  }
}

// The image counter starts past every iN.jpg there is.
int FirstFreeImageNumber()
{
  int highest = 0;
  if (DIR *dir = opendir(".")) {
    while (dirent *entry = readdir(dir)) {
      int n = 0;
      char rest = 0;
      if (std::sscanf(entry->d_name, "i%d.jp%c", &n, &rest) == 2 && rest == 'g' &&
          std::string(entry->d_name) == "i" + std::to_string(n) + ".jpg")
        highest = std::max(highest, n);
    }
    closedir(dir);
  }
  return highest + 1;
}

// When the session ends without fnSeg saved: the work goes to the autosave,
// or when that cannot be written to a new file in $TMPDIR (or /tmp), and
// the end says where (or that it could not be written anywhere).
void KeepUnsavedWork(CutPainter &t)
{
  CutPainterState &state = t.state;
  if (!state.Unsaved()) return;
  if (state.autosavedChanges != state.changes) Autosave(state);
  std::string where;
  if (state.autosavedChanges == state.changes) {
    where = AutosavePath(state.segmentPath);
  } else {
    const char *tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/cutPainter-XXXXXX.seg";
    const int fd = mkstemps(name.data(), 4);
    if (fd >= 0) {
      close(fd);
      OutputFile out(name);
      out.Text(SegmentFileText(state));
      if (out.Close()) where = name;
    }
  }
  if (where.empty()) std::fprintf(stderr, "cutPainter: the segmentation could not be written anywhere\n");
  else std::fprintf(stderr, "cutPainter: %s was not saved; the segmentation is in %s\n", state.segmentPath.c_str(),
                    where.c_str());
}

// Ends the program: with status 0 once fnSeg holds the work (the autosave
// then goes), otherwise with 1 and the work kept where it can be.
[[noreturn]] void EndSession(CutPainter &t, bool saved, bool windowOpen)
{
  if (saved) RemoveAutosave(t.state);
  else KeepUnsavedWork(t);
  if (windowOpen) glutDestroyWindow(t.window);
  // Closing the display also joins the renderer's worker threads, so none
  // is still going away while the process ends.
  glutExit();
  std::exit(saved ? 0 : 1);
}

int Replay(CutPainter &t)
{
  CutPainterState &state = t.state;
  std::vector<SessionAction> actions;
  std::string failure;
  if (!ReadSessionLog(t.options.replayLog, state.mesh->vertices.NEntries(), actions, failure) ||
      !CheckReplayStart(t.options.replayLog, state, failure)) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  for (const SessionAction &action : actions) RunAction(state, action);
  return SaveSegmentation(state) ? 0 : 1;
}

double BoxDiagonal(const R3Mesh &mesh) { return (mesh.bbox.max - mesh.bbox.min).Length(); }

void SetFrontMaterial(GLfloat r, GLfloat g, GLfloat b)
{
  const GLfloat colour[4] = {r, g, b, 1};
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, colour);
}

void WriteImage(CutPainter &t)
{
  if (t.options.verbose) std::printf("Creating image %s\n", t.options.imageName.c_str());
  R2Raster raster = R2Raster::WindowCapture(t.width, t.height);
  ReadFramebuffer(raster);
  WriteImageFile(raster, t.options.imageName.c_str(), t.state.reports);
  t.options.imageName.clear();
}

void Redisplay(int) { glutPostRedisplay(); }

// The message of the status line while it shows; a redraw is asked for
// when it is to go.
std::string ShownMessage(CutPainter &t)
{
  if (t.state.messages != t.messageCount) {
    t.messageCount = t.state.messages;
    t.messageTime = Clock::now();
    glutTimerFunc(static_cast<unsigned>(MESSAGE_SECONDS * 1000) + 50, Redisplay, 0);
  }
  if (t.state.message.empty() || SecondsSince(t.messageTime) > MESSAGE_SECONDS) return "";
  return t.state.message;
}

// What lies under the pointer, found when the window is idle.
void FindPointerTarget(CutPainter &t)
{
  t.pointerMoved = false;
  PointerInfo found;
  if (t.lastX >= 0 && t.lastX < t.width && t.lastY >= 0 && t.lastY < t.height) {
    R3MeshFace *face = nullptr;
    R3MeshVertex *vertex = PickVertex(*t.state.mesh, *t.viewer, t.lastX, t.lastY, t.width, t.height, &face);
    if (face) found.segment = t.state.segmentation.faceSegment[face->id];
    if (vertex) found.vertex = vertex->id;
  }
  if (found.segment != t.pointer.segment || found.vertex != t.pointer.vertex) {
    t.pointer = found;
    glutPostRedisplay();
  }
}

void Idle()
{
  CutPainter &t = *tool;
  if (!t.prepared) {
    // Once the first frame is shown: the copies of the mesh that searches
    // and cuts walk.
    PrepareSearchAndCut(t.state);
    t.prepared = true;
  }
  if (t.pointerMoved && !t.buttons[0] && !t.buttons[1] && !t.buttons[2]) FindPointerTarget(t);
  if (!t.pointerMoved) glutIdleFunc(nullptr);
}

void DrawScene(CutPainter &t)
{
  R3Mesh &mesh = *t.state.mesh;
  const double diagonal = BoxDiagonal(mesh);
  const std::vector<int> *colours = t.switches.segmentColours ? &t.state.colours : nullptr;
  StartFrame(t.viewer->camera, t.switches.backFaces);
  if (t.switches.faces) {
    StartFaces();
    t.faces.Draw(mesh, t.state.segmentation, colours);
    EndFaces();
  }
  if (t.switches.edges) {
    // Over faces, each segment's edges in the colour that shows on it;
    // without faces, black on the white background.
    t.faces.DrawEdges(mesh, t.state.segmentation, t.switches.faces ? colours : nullptr);
  }
  if (t.switches.vertices) {
    glEnable(GL_LIGHTING);
    SetFrontMaterial(1, 1, 1);
    t.vertexSpheres.Draw(mesh, 0.002 * diagonal, t.viewer->camera, t.height);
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
}

void Display()
{
  CutPainter &t = *tool;
  DrawScene(t);
  // Images hold the scene: the status line, the help and the pointer's
  // vertex are drawn after them.
  if (!t.options.imageName.empty()) WriteImage(t);
  if (t.pointer.vertex >= 0) {
    // Where the camera shows the vertex.
    double model[16], projection[16], x, y, z;
    const GLint viewport[4] = {0, 0, t.width, t.height};
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const R3Point &p = t.state.mesh->vertices.Kth(t.pointer.vertex)->position;
    if (gluProject(p.x, p.y, p.z, model, projection, viewport, &x, &y, &z) == GL_TRUE)
      DrawPointerMark(x, y, t.width, t.height);
  }
  DrawStatusLines(StatusLines(t.state, t.switches, t.pointer, t.capsLock, ShownMessage(t)), t.width, t.height);
  if (t.help) DrawHelpPanel(HelpLines(), t.width, t.height);
  glutSwapBuffers();
  if (!t.prepared) glutIdleFunc(Idle);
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

// The vertex under the pointer; a miss is said on the status line.
R3MeshVertex *PickAtPointer(CutPainter &t)
{
  R3MeshVertex *vertex = PickVertex(*t.state.mesh, *t.viewer, t.lastX, t.lastY, t.width, t.height);
  if (!vertex) {
    const bool inside = t.lastX >= 0 && t.lastX < t.width && t.lastY >= 0 && t.lastY < t.height;
    t.state.Say(inside ? "No vertex under the pointer: nothing picked" : "Pick point outside viewport");
  }
  return vertex;
}

// Runs the action, writes it to the session log, and autosaves after a
// change of the segmentation.
void Act(CutPainter &t, SessionAction::Kind kind, const R3MeshVertex *vertex = nullptr)
{
  SessionAction action;
  action.kind = kind;
  if (vertex) action.vertex = vertex->id;
  const bool changed = RunAction(t.state, action);
  t.log->Record(action);
  if (changed) {
    t.faces.Invalidate();
    Autosave(t.state);
  }
  if (kind == SessionAction::SAVE) t.escapeArmed = false;
  t.pointerMoved = true;  // the segment under the pointer may be another
  glutIdleFunc(Idle);
}

void PickAndAct(CutPainter &t, SessionAction::Kind kind)
{
  if (R3MeshVertex *vertex = PickAtPointer(t)) Act(t, kind, vertex);
}

void Toggle(CutPainter &t, bool &value, const char *key, const char *name)
{
  value = !value;
  t.state.Say(std::string(key) + ": " + name + (value ? " shown" : " hidden"));
}

void Escape(CutPainter &t)
{
  if (t.escapeArmed && SecondsSince(t.escapeTime) <= SECOND_ESCAPE_SECONDS) EndSession(t, false, true);
  std::string failure;
  if (SaveSegmentation(t.state, &failure)) EndSession(t, true, true);
  // The window stays, with the work, until the user says what to do.
  t.escapeArmed = true;
  t.escapeTime = Clock::now();
  t.state.Say(failure + ". Esc again within " + std::to_string(static_cast<int>(SECOND_ESCAPE_SECONDS)) +
              " s quits without saving (status 1); s tries again");
}

void ResetView(CutPainter &t)
{
  t.viewer->camera = t.startCamera;
  t.viewer->ResizeViewport(t.width, t.height);
  t.centre = t.startCentre;
  t.state.Say("Home: the view at start-up");
}

// The camera keeps its direction and moves so that the bounding sphere of
// the mesh fills the window.
void FitView(CutPainter &t)
{
  const R3Box &box = t.state.mesh->bbox;
  const R3Point centre((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2);
  const double radius = std::max(BoxDiagonal(*t.state.mesh) / 2, 1e-12);
  R3ViewCamera &camera = t.viewer->camera;
  const double distance = radius / std::sin(std::min(camera.xfov, camera.yfov));
  const R3Vector back = camera.frame.axes.zAxis;
  camera.frame.origin = centre + distance * back;
  t.centre = centre;
  t.state.Say("f: the mesh fits the window");
}

void TrackCapsLock(CutPainter &t, unsigned char key)
{
  const bool shift = (glutGetModifiers() & GLUT_ACTIVE_SHIFT) != 0;
  if (key >= 'a' && key <= 'z') t.capsLock = shift;
  else if (key >= 'A' && key <= 'Z') t.capsLock = !shift;
}

void Keyboard(unsigned char key, int x, int y)
{
  CutPainter &t = *tool;
  t.lastX = x;
  t.lastY = t.height - y;
  TrackCapsLock(t, key);
  switch (key) {
  case 'a': PickAndAct(t, SessionAction::ADD_ANCHOR); break;
  case 'd': case 8: case 127: PickAndAct(t, SessionAction::REMOVE_ANCHOR); break;
  case 'c': case 13: Act(t, SessionAction::CUT); break;
  case 'u': Act(t, SessionAction::UNDO); break;
  case 'U': Act(t, SessionAction::REDO); break;
  case 'r': Act(t, SessionAction::CLEAR); break;
  case ' ':
    if (R3MeshVertex *vertex = PickAtPointer(t)) {
      t.centre = vertex->position;
      t.state.Say("Centre at vertex " + std::to_string(vertex->id));
    }
    break;
  case 's': Act(t, SessionAction::SAVE); break;
  case 27: Escape(t); break;
  case '~': {
    while (Exists("i" + std::to_string(t.imageCounter) + ".jpg")) t.imageCounter++;
    t.options.imageName = "i" + std::to_string(t.imageCounter++) + ".jpg";
    t.state.Say("~: the next frame goes to " + t.options.imageName);
    break;
  }
  case 'h': t.help = !t.help; break;
  case 'f': FitView(t); break;
  case 'A': Toggle(t, t.switches.anchors, "A", "anchors"); break;
  case 'B': Toggle(t, t.switches.backFaces, "B", "back faces"); break;
  case 'E': Toggle(t, t.switches.edges, "E", "edges"); break;
  case 'F': Toggle(t, t.switches.faces, "F", "faces"); break;
  case 'P': Toggle(t, t.switches.paths, "P", "paths"); break;
  case 'S': Toggle(t, t.switches.segmentColours, "S", "segment colours"); break;
  case 'V': Toggle(t, t.switches.vertices, "V", "vertices"); break;
  default: glutPostRedisplay(); return;  // an unbound key only moves the pointer (and shows Caps Lock)
  }
  glutPostRedisplay();
}

void Special(int key, int x, int y)
{
  CutPainter &t = *tool;
  t.lastX = x;
  t.lastY = t.height - y;
  switch (key) {
  case GLUT_KEY_UP: Act(t, SessionAction::NEXT); break;
  case GLUT_KEY_DOWN: Act(t, SessionAction::PREVIOUS); break;
  case GLUT_KEY_INSERT: PickAndAct(t, SessionAction::ADD_ANCHOR); break;
  case GLUT_KEY_HOME: ResetView(t); break;
  case GLUT_KEY_F1: t.help = !t.help; break;
  default: return;  // other special keys, modifiers pressed alone among them
  }
  glutPostRedisplay();
}

// The wheel's buttons: each notch zooms towards the centre as a drag of a
// twentieth of the window's height does.
constexpr int WHEEL_UP = 3, WHEEL_DOWN = 4, WHEEL_LEFT = 5, WHEEL_RIGHT = 6;

void Mouse(int button, int state, int x, int y)
{
  CutPainter &t = *tool;
  t.lastX = x;
  t.lastY = t.height - y;
  if (button == WHEEL_UP || button == WHEEL_DOWN) {
    if (state == GLUT_DOWN) {
      const int dy = (button == WHEEL_UP ? 1 : -1) * std::max(1, t.height / 20);
      t.viewer->ZoomWithDrag(1.0, t.centre, x, t.lastY, 0, dy);
      glutPostRedisplay();
    }
    return;
  }
  if (button == WHEEL_LEFT || button == WHEEL_RIGHT) return;
  if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN && (glutGetModifiers() & GLUT_ACTIVE_SHIFT)) {
    PickAndAct(t, SessionAction::ADD_ANCHOR);
    glutPostRedisplay();
    return;
  }
  const int index = button == GLUT_LEFT_BUTTON ? 0 : button == GLUT_MIDDLE_BUTTON ? 1 : 2;
  t.buttons[index] = state == GLUT_DOWN;
  if (state != GLUT_DOWN) {
    t.pointerMoved = true;
    glutIdleFunc(Idle);
  }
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

void PassiveMotion(int x, int y)
{
  CutPainter &t = *tool;
  t.lastX = x;
  t.lastY = t.height - y;
  t.pointerMoved = true;
  glutIdleFunc(Idle);
}

// The pointer left the window: nothing is under it.
void Entry(int state)
{
  CutPainter &t = *tool;
  if (state != GLUT_LEFT) return;
  t.pointer = PointerInfo{};
  t.pointerMoved = false;
  glutPostRedisplay();
}

void OpenWindow(CutPainter &t, int *argc, char **argv)
{
  glutInit(argc, argv);
  glutInitWindowPosition(100, 100);
  glutInitWindowSize(t.width, t.height);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  // A window closed by the window manager ends the main loop, and the
  // session then ends as Esc ends it.
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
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
  glutPassiveMotionFunc(PassiveMotion);
  glutEntryFunc(Entry);
}

}  // namespace

int main(int argc, char **argv)
{
  static CutPainter instance;
  tool = &instance;
  CutPainter &t = instance;
  int status = 0;
  if (!ParseArguments(argc, argv, t.options, status)) return status;
  // Said before the mesh is read, which can take long; GLUT would end the
  // program with a line of its own only once the window was asked for.
  const char *display = std::getenv("DISPLAY");
  if (t.options.replayLog.empty() && (!display || !*display)) {
    std::fprintf(stderr, "cutPainter needs a display, and DISPLAY is not set: on a machine without one run it under "
                         "Xvfb (xvfb-run cutPainter ...), or run a session log without a window with -replay\n");
    return 1;
  }
  WarnOfUnusableThreadSetting();  // the face buffer is filled on MORA_THREADS threads
  t.state.reports = ConsoleReports(t.options.verbose);
  ConsoleReports &reports = t.state.reports;
  t.state.debug = t.options.debug;
  t.state.segmentPath = t.options.segmentPath;

  bool meshRead = false;
  const int loaded = LoadCutPainterMesh(t.state, t.options.meshPath.c_str(),
                                        t.options.startSegments.empty() ? nullptr : t.options.startSegments.c_str(),
                                        &meshRead);
  if (reports.Stopped()) return reports.StopStatus();
  if (loaded != 0) {
    // The reader has said why, except for a well-formed file without faces;
    // a segment file or segmentation that could not be had has been
    // reported already.
    if (!meshRead) std::fprintf(stderr, "Cannot read mesh %s\n", t.options.meshPath.c_str());
    return loaded == 255 ? -1 : loaded;
  }
  if (!t.options.replayLog.empty()) return Replay(t);

  t.viewer = CreateInitialViewer(*t.state.mesh, t.width, t.height, &t.centre);
  if (!t.viewer) return -1;
  t.startCamera = t.viewer->camera;
  t.startCentre = t.centre;
  t.imageCounter = FirstFreeImageNumber();
  ReportFilesFound(t);
  t.log = std::make_unique<SessionLog>(t.state, t.options.meshPath);

  OpenWindow(t, &argc, argv);
  glutMainLoop();
  // The window manager closed the window: the session ends as with Esc.
  const bool saved = SaveSegmentation(t.state);
  EndSession(t, saved, false);
}
