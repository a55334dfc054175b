// The interactive tool on a big mesh, under a real GL context (run it on an
// X server; bench/run_cutpainter.sh starts a private Xvfb):
//   cutpainter_bench ply <mesh.off> <segments.seg> <out.ply>
//     writes the mesh with its segment ids as a binary PLY face property;
//   cutpainter_bench run <mesh.ply> <cutPainter>
//     prints one line of figures (seconds unless named otherwise):
//       load startup frame floor immediate first pick anchor cut undo pixels_equal floor_equal split freshload
//       vertices_first vertices_frame vertices_bytes status_frame plain_frame
//       new_status_frame empty_frame status_alone new_status_alone autosave
//     load: LoadMesh + BuildSegmentation of the file in this process (best
//       of 3); freshload: the same, each in a process of its own (best of 3);
//     startup: cutPainter started until its first frame is written (-image;
//       best of 3);
//     frame: one frame of all faces in segment colours as the tool draws
//       it (its face buffer); floor: the same triangles from one vertex
//       buffer with glDrawArrays, the same state, written here on its own;
//       immediate: the faces drawn with RenderFace, call by call (medians of
//       9 and 3 frames, interleaved); first: the tool's first frame, which
//       builds its buffer;
//     pick: one PickVertex at the window's centre; anchor: adding an anchor
//       to a loop of 4 (4 searches); cut, undo: one CutSegment and one
//       UndoCut (medians of 5);
//     pixels_equal: the tool's frame, the RenderFace frame and a frame of
//       one GL_POLYGON per face have identical pixels (1/0); floor_equal: the same for the floor's frame; split: the
//       loop cut its segment (1/0);
//     vertices_first: the first frame with the vertex spheres on (V), which
//       makes their buffers and shader; vertices_frame: a later one (median
//       of 5); vertices_bytes: what the process's resident memory grew by
//       over those frames, per vertex;
//     status_frame: a frame with the status line drawn over it (median of 9,
//       interleaved with the frames without it, plain_frame); the same
//       lines as the frame before, as most frames show them, come from the
//       band's pixels kept; new_status_frame: a frame whose lines differ
//       from the frame before's (the pointer's vertex), drawn anew (medians
//       of 15); empty_frame, status_alone, new_status_alone: a frame of no
//       faces, without and with the status line (medians of 41);
//     autosave: the autosave written after the cut (median of 5).
#define GL_GLEXT_PROTOTYPES 1
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <mora/GLDrawing.h>
#include <mora/R3Viewer.h>
#include <mora/SegmentColours.h>
#include <mora/Segmentation.h>

#include "Anchors.h"
#include "CutPainterState.h"
#include "CutSegment.h"
#include "Overlay.h"
#include "PickVertex.h"
#include "SegmentDrawing.h"
#include "StatusLine.h"

#include "ConsoleReports.h"

using namespace mora;

namespace {

// The library's reports, printed as the programs print them.
ConsoleReports reports;

}  // namespace

extern char **environ;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int WritePly(const char *meshPath, const char *segPath, const char *outPath)
{
  std::unique_ptr<R3Mesh> mesh = LoadSegmentedMesh(meshPath, segPath, reports);
  if (!mesh) return 1;
  std::ofstream out(outPath, std::ios::binary);
  out << "ply\nformat binary_little_endian 1.0\nelement vertex " << mesh->vertices.NEntries()
      << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << mesh->faces.NEntries()
      << "\nproperty list uchar int vertex_indices\nproperty int segment_id\nend_header\n";
  for (int i = 0; i < mesh->vertices.NEntries(); i++) {
    const R3Point &p = mesh->vertices.Kth(i)->position;
    const float xyz[3] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    out.write(reinterpret_cast<const char *>(xyz), sizeof xyz);
  }
  for (int i = 0; i < mesh->faces.NEntries(); i++) {
    const R3MeshFace *f = mesh->faces.Kth(i);
    const unsigned char n = 3;
    const int32_t values[4] = {f->vertex[0]->id, f->vertex[1]->id, f->vertex[2]->id, f->segment};
    out.write(reinterpret_cast<const char *>(&n), 1);
    out.write(reinterpret_cast<const char *>(values), sizeof values);
  }
  return out ? 0 : 1;
}

// Seconds from starting cutPainter on the mesh until its -image file of the
// first frame is complete.
double StartupRun(const std::string &cutPainter, const std::string &mesh)
{
  char dir[] = "/tmp/cutpainter-bench-XXXXXX";
  if (!mkdtemp(dir)) return -1;
  const std::string image = std::string(dir) + "/first.bmp", seg = std::string(dir) + "/out.seg";
  const size_t size = 54 + static_cast<size_t>(WIDTH) * 3 * HEIGHT;
  std::vector<std::string> words = {cutPainter, mesh, seg, "-image", image};
  std::vector<char *> argv;
  for (auto &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const double start = Now();
  pid_t pid;
  if (posix_spawn(&pid, cutPainter.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  double shown = -1;
  for (;;) {
    struct stat info;
    if (stat(image.c_str(), &info) == 0 && static_cast<size_t>(info.st_size) == size) {
      shown = Now() - start;
      break;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::remove(image.c_str());
  rmdir(dir);
  return shown;
}

// The best of three starts.
double StartupTime(const std::string &cutPainter, const std::string &mesh)
{
  double best = 1e30;
  for (int run = 0; run < 3; run++) {
    const double seconds = StartupRun(cutPainter, mesh);
    if (seconds < 0) return -1;
    best = std::min(best, seconds);
  }
  return best;
}

// One LoadMesh + BuildSegmentation of the file in this process: the time
// printed by the "load" mode.
int LoadOnce(const char *mesh)
{
  const double start = Now();
  std::unique_ptr<R3Mesh> loaded = LoadMesh(mesh, reports);
  std::unique_ptr<SegmentLabels> segmentation = loaded ? BuildSegmentation(*loaded, reports) : nullptr;
  if (!segmentation) return 1;
  std::printf("%.6f\n", Now() - start);
  std::fflush(stdout);
  std::_Exit(0);  // tearing down is not part of loading
}

// One LoadMesh + BuildSegmentation in a process of its own, as the tool pays
// it when it starts (best of three): a load repeated in one process reuses
// the memory the earlier ones freed, which no start of the tool can.
double FreshLoadTime(const char *mesh)
{
  double best = 1e30;
  for (int run = 0; run < 3; run++) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = "/proc/self/exe", mode = "load", path = mesh;
    char *argv[] = {self.data(), mode.data(), path.data(), nullptr};
    pid_t pid;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
      close(out[0]);
      return -1;
    }
    char text[64] = {0};
    size_t got = 0;
    for (ssize_t n; got + 1 < sizeof text && (n = read(out[0], text + got, sizeof text - 1 - got)) > 0;) got += n;
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    best = std::min(best, std::atof(text));
  }
  return best;
}

double LoadTime(const char *mesh)
{
  double best = 1e30;
  for (int run = 0; run < 3; run++) {
    const double start = Now();
    std::unique_ptr<R3Mesh> loaded = LoadMesh(mesh, reports);
    std::unique_ptr<SegmentLabels> segmentation = loaded ? BuildSegmentation(*loaded, reports) : nullptr;
    best = std::min(best, Now() - start);
    segmentation.reset();
  }
  return best;
}

// The same triangles as the tool draws, segment after segment, in one vertex
// buffer of positions and face normals.
struct FloorBuffer {
  GLuint buffer = 0;
  std::vector<GLint> first;
  std::vector<GLsizei> count;

  FloorBuffer(const R3Mesh &mesh, const SegmentLabels &segmentation)
  {
    std::vector<float> data;
    data.reserve(static_cast<size_t>(mesh.faces.NEntries()) * 18);
    for (int s = 0; s < segmentation.NSegments(); s++) {
      first.push_back(static_cast<GLint>(data.size() / 6));
      for (int k = segmentation.segmentStart[s]; k < segmentation.segmentStart[s + 1]; k++) {
        const R3MeshFace *face = mesh.faces.Kth(segmentation.segmentFaces[k]);
        const R3Plane plane = FacePlane(face);
        for (const R3MeshVertex *v : face->vertex) {
          data.insert(data.end(), {static_cast<float>(plane.a), static_cast<float>(plane.b),
                                   static_cast<float>(plane.c), static_cast<float>(v->position.x),
                                   static_cast<float>(v->position.y), static_cast<float>(v->position.z)});
        }
      }
      count.push_back(static_cast<GLsizei>(data.size() / 6) - first.back());
    }
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }

  void Draw() const
  {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glNormalPointer(GL_FLOAT, 6 * sizeof(float), nullptr);
    glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void *>(3 * sizeof(float)));
    for (size_t s = 0; s < first.size(); s++) {
      const GLfloat *c = SEGMENT_COLOUR_TABLE[s % 30];
      const GLfloat colour[4] = {c[0], c[1], c[2], 1};
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
      glDrawArrays(GL_TRIANGLES, first[s], count[s]);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
};

std::vector<unsigned char> ReadPixels()
{
  std::vector<unsigned char> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// One frame as the tool draws the faces (steps up to the faces), then
// glFinish so the time includes the rendering.
template <typename Draw> double Frame(const R3Viewer &viewer, Draw draw)
{
  const double start = Now();
  StartFrame(viewer.camera, true);
  StartFaces();
  draw();
  EndFaces();
  glFinish();
  return Now() - start;
}

// The process's resident memory, in bytes.
long long ResidentBytes()
{
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      long long kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
  return 0;
}

int Run(int argc, char **argv)
{
  const char *meshPath = argv[2];
  const std::string cutPainter = argv[3];
  const double load = LoadTime(meshPath);
  const double freshLoad = FreshLoadTime(meshPath);
  const double startup = StartupTime(cutPainter, meshPath);

  glutInit(&argc, argv);
  glutInitWindowPosition(100, 100);
  glutInitWindowSize(WIDTH, HEIGHT);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutCreateWindow("cutpainter_bench");
  InstallGLDrawing();
  SetUpToolGL();
  glViewport(0, 0, WIDTH, HEIGHT);
  glReadBuffer(GL_BACK);

  CutPainterState state;
  if (LoadCutPainterMesh(state, meshPath) != 0) return 1;
  R3Point centre;
  std::unique_ptr<R3Viewer> viewer = CreateInitialViewer(*state.mesh, WIDTH, HEIGHT, &centre);
  R3Mesh &mesh = *state.mesh;
  const SegmentLabels &segmentation = state.segmentation;

  // Colours by position, as the floor and the polygons draw them.
  std::vector<int> colours(static_cast<size_t>(segmentation.NSegments()));
  for (size_t s = 0; s < colours.size(); s++) colours[s] = static_cast<int>(s % 30);
  SegmentFaceBuffer faces;
  const auto ours = [&] { faces.Draw(mesh, segmentation, &colours); };
  const auto immediate = [&] { DrawSegmentFaces(mesh, segmentation, &colours); };
  // The faces as polygons, each with its plane normal: the drawing calls as
  // the mesh's face drawing is first described.
  const auto polygons = [&] {
    for (int s = 0; s < segmentation.NSegments(); s++) {
      const GLfloat *c = SEGMENT_COLOUR_TABLE[colours[s]];
      const GLfloat colour[4] = {c[0], c[1], c[2], 1};
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
      for (int k = segmentation.segmentStart[s]; k < segmentation.segmentStart[s + 1]; k++) {
        const R3MeshFace *f = mesh.faces.Kth(segmentation.segmentFaces[k]);
        const R3Plane plane = FacePlane(f);
        glBegin(GL_POLYGON);
        glNormal3d(plane.a, plane.b, plane.c);
        for (const R3MeshVertex *v : f->vertex) glVertex3d(v->position.x, v->position.y, v->position.z);
        glEnd();
      }
    }
  };
  FloorBuffer floorBuffer(mesh, segmentation);
  const auto floor = [&] { floorBuffer.Draw(); };

  const double firstFrame = Frame(*viewer, ours);  // builds the buffer
  const std::vector<unsigned char> ourPixels = ReadPixels();
  Frame(*viewer, immediate);
  const std::vector<unsigned char> immediatePixels = ReadPixels();
  Frame(*viewer, polygons);
  const std::vector<unsigned char> polygonPixels = ReadPixels();
  Frame(*viewer, floor);
  const std::vector<unsigned char> floorPixels = ReadPixels();
  std::vector<double> ourTimes, floorTimes, immediateTimes;
  for (int run = 0; run < 9; run++) {
    ourTimes.push_back(Frame(*viewer, ours));
    floorTimes.push_back(Frame(*viewer, floor));
    if (run < 3) immediateTimes.push_back(Frame(*viewer, immediate));
  }
  const double frame = Median(ourTimes);

  // The vertex spheres: the first frame with them, later ones, and the
  // memory they take.
  VertexSpheres spheres;
  const double radius = 0.002 * (mesh.bbox.max - mesh.bbox.min).Length();
  const auto withVertices = [&] {
    ours();
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, white);
    spheres.Draw(mesh, radius, viewer->camera, HEIGHT);
  };
  const long long before = ResidentBytes();
  const double verticesFirst = Frame(*viewer, withVertices);
  std::vector<double> vertexTimes;
  for (int run = 0; run < 5; run++) vertexTimes.push_back(Frame(*viewer, withVertices));
  const double vertexBytes = static_cast<double>(ResidentBytes() - before) / mesh.vertices.NEntries();

  // The status line over the frame, as the tool draws it.
  const DisplaySwitches switches;
  PointerInfo pointer;
  pointer.segment = 0;
  pointer.vertex = 12345;
  const auto withStatus = [&] {
    ours();
    DrawStatusLines(StatusLines(state, switches, pointer, false, "Segment is not split by cut"), WIDTH, HEIGHT);
  };
  // Lines that change from frame to frame (the pointer's vertex, as while
  // the pointer moves) are drawn anew, character by character.
  const auto withNewStatus = [&] {
    pointer.vertex++;
    withStatus();
  };
  std::vector<double> statusTimes, newStatusTimes, plainTimes;
  for (int run = 0; run < 15; run++) {
    statusTimes.push_back(Frame(*viewer, withStatus));
    plainTimes.push_back(Frame(*viewer, ours));
    newStatusTimes.push_back(Frame(*viewer, withNewStatus));
  }
  // The status line is drawn after the scene, over it, whatever the scene
  // holds: what it adds to a frame is also what it adds to a frame of no
  // faces, which is short enough to time well on a noisy machine (the
  // difference of two whole frames is within their noise).
  const auto statusAlone = [&] {
    DrawStatusLines(StatusLines(state, switches, pointer, false, "Segment is not split by cut"), WIDTH, HEIGHT);
  };
  const auto newStatusAlone = [&] {
    pointer.vertex++;
    statusAlone();
  };
  std::vector<double> emptyTimes, aloneTimes, newAloneTimes;
  for (int run = 0; run < 41; run++) {
    emptyTimes.push_back(Frame(*viewer, [] {}));
    aloneTimes.push_back(Frame(*viewer, statusAlone));
    newAloneTimes.push_back(Frame(*viewer, newStatusAlone));
  }
  PrepareSearchAndCut(state);

  std::vector<double> pickTimes;
  R3MeshVertex *picked = nullptr;
  for (int run = 0; run < 5; run++) {
    const double start = Now();
    picked = PickVertex(*state.mesh, *viewer, WIDTH / 2, HEIGHT / 2, WIDTH, HEIGHT);
    pickTimes.push_back(Now() - start);
  }
  if (!picked) {
    std::fprintf(stderr, "nothing picked at the window's centre\n");
    return 1;
  }

  // A loop of 4 anchors around the centre, then a fifth anchor.
  std::vector<double> anchorTimes, cutTimes, undoTimes, autosaveTimes;
  // The autosave the tool writes after every cut, into a folder of its own.
  char folder[] = "/tmp/cutpainter_bench-XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  state.segmentPath = std::string(folder) + "/out.seg";
  int split = 0;
  for (int run = 0; run < 5; run++) {
    ClearCuts(state);
    for (const auto &offset : {std::pair<int, int>{-120, -120}, {120, -120}, {120, 120}, {-120, 120}})
      AddAnchor(state, PickVertex(*state.mesh, *viewer, WIDTH / 2 + offset.first, HEIGHT / 2 + offset.second,
                                  WIDTH, HEIGHT));
    if (state.CurrentCut().anchors.NEntries() != 4) {
      std::fprintf(stderr, "the loop has %d anchors, not 4\n", state.CurrentCut().anchors.NEntries());
      return 1;
    }
    R3MeshVertex *fifth = PickVertex(*state.mesh, *viewer, WIDTH / 2, HEIGHT / 2 - 120, WIDTH, HEIGHT);
    double start = Now();
    AddAnchor(state, fifth);
    anchorTimes.push_back(Now() - start);
    start = Now();
    const bool cut = CutSegment(state);
    cutTimes.push_back(Now() - start);
    split = cut ? 1 : 0;
    if (cut) {
      start = Now();
      Autosave(state);
      autosaveTimes.push_back(Now() - start);
      start = Now();
      UndoCut(state);
      undoTimes.push_back(Now() - start);
    }
  }
  if (undoTimes.empty()) undoTimes.push_back(0);
  if (autosaveTimes.empty()) autosaveTimes.push_back(0);
  unlink(AutosavePath(state.segmentPath).c_str());
  rmdir(folder);

  std::printf("%.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %d %d %d %.6f %.6f %.6f %.1f %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", load,
              startup, frame, Median(floorTimes), Median(immediateTimes), firstFrame, Median(pickTimes),
              Median(anchorTimes), Median(cutTimes), Median(undoTimes),
              ourPixels == immediatePixels && ourPixels == polygonPixels ? 1 : 0, ourPixels == floorPixels ? 1 : 0,
              split, freshLoad, verticesFirst, Median(vertexTimes), vertexBytes, Median(statusTimes),
              Median(plainTimes), Median(newStatusTimes), Median(emptyTimes), Median(aloneTimes),
              Median(newAloneTimes), Median(autosaveTimes));
  return 0;
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc == 5 && !std::strcmp(argv[1], "ply")) return WritePly(argv[2], argv[3], argv[4]);
  if (argc == 4 && !std::strcmp(argv[1], "run")) return Run(argc, argv);
  if (argc == 3 && !std::strcmp(argv[1], "load")) return LoadOnce(argv[2]);
  std::fprintf(stderr, "Usage: cutpainter_bench ply mesh.off segments.seg out.ply | run mesh.ply cutPainter | load mesh\n");
  return 1;
}
