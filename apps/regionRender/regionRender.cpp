// regionRender: draws a segmentation of a mesh into a PNG picture without a
// display: one colour per segment (the colours cutPainter gives them), one
// or more views tiled, optionally the segment boundaries, the faces where a
// second segmentation disagrees, and a PLY file with the faces' colours and
// segment ids.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/FacePicture.h>
#include <mora/MeshGraph.h>
#include <mora/OffscreenContext.h>
#include <mora/Parallel.h>
#include <mora/PngFile.h>
#include <mora/SegmentColours.h>
#include <mora/SegmentMatching.h>
#include <mora/Segmentation.h>
#include <mora/StandardOptions.h>

using namespace mora;

namespace {

constexpr int MAX_VIEWS = 64;
constexpr int MAX_SIZE = 16384;

struct Options {
  const char *meshPath = nullptr;
  const char *segmentPath = nullptr;
  const char *picturePath = nullptr;
  std::vector<PictureView> views;
  int width = 1024, height = 768;
  const char *comparePath = nullptr;
  bool cuts = false;
  const char *plyPath = nullptr;
};

const char *const value_options[] = {"-views", "-size", "-compare", "-ply", nullptr};
const ProgramInfo program_info = {
    "regionRender",
    "Usage: regionRender mesh segfile out.png [-views N|front,side,top,iso] [-size WxH] [-compare other.seg] [-cuts] "
    "[-ply out.ply] [-v]\n"
    "Draws the segmentation of the mesh given by segfile (one segment id per face)\n"
    "into the PNG picture out.png, without a display: each segment in the suite's\n"
    "colours (cutPainter's 30, touching segments apart while they allow),\n"
    "both sides of every face lit from the viewer, on white, each view's camera\n"
    "fitted to the mesh's bounding box (orthographic, +y up, +z towards the front).\n"
    "  -views N       N views (1 to 64) around the +y axis from 35 degrees above,\n"
    "                 the first from the corner +x +y +z; or names separated by\n"
    "                 commas among front, back, side, top, bottom and iso; tiled in\n"
    "                 reading order in a grid of ceil(sqrt(N)) columns (default 1)\n"
    "  -size WxH      the picture's size in pixels, 1 to 16384 each (default 1024x768)\n"
    "  -compare other.seg  draw the faces where other.seg disagrees with segfile, after\n"
    "                 pairing their segments one to one for the most shared area, in\n"
    "                 red and the others in grey, and print the disagreeing share of\n"
    "                 the mesh's area on standard output\n"
    "  -cuts          draw the boundaries between segfile's segments as black lines\n"
    "  -ply out.ply   also write the mesh as binary PLY with the faces' colours (red,\n"
    "                 green, blue) and their segment ids (segment_id)\n"
    "  -v             progress reports on standard output\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "Exit status: 0 after a complete run; 1 for a wrong or missing argument or a\n"
    "segment file that cannot be opened; 255 when the mesh or a segment file cannot\n"
    "be read, the picture cannot be drawn, or an output file cannot be written in\n"
    "full (one cut short is removed).\n",
    value_options};

[[noreturn]] void InvalidArgument(const char *argument)
{
  std::fprintf(stderr, "Invalid program argument: %s\n", argument);
  std::exit(1);
}

[[noreturn]] void Refuse(const std::string &message)
{
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(1);
}

// A whole decimal number from 1 to max, or -1.
int ParseCount(const std::string &text, int max)
{
  if (text.empty() || text.size() > 6) return -1;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  const int value = std::atoi(text.c_str());
  return value >= 1 && value <= max ? value : -1;
}

std::vector<PictureView> ParseViews(const char *text)
{
  const std::string value = text;
  const int count = ParseCount(value, MAX_VIEWS);
  if (count > 0) return TurntableViews(count);
  std::vector<PictureView> views;
  size_t start = 0;
  for (;;) {
    const size_t end = value.find(',', start);
    PictureView view;
    if (views.size() == MAX_VIEWS || !NamedPictureView(value.substr(start, end - start), view))
      Refuse("Invalid views: " + value + " (a count from 1 to 64, or up to 64 of front, back, side, top, bottom and "
             "iso separated by commas)");
    views.push_back(view);
    if (end == std::string::npos) return views;
    start = end + 1;
  }
}

void ParseSize(const char *text, Options &options)
{
  const std::string value = text;
  const size_t x = value.find('x');
  const int width = x == std::string::npos ? -1 : ParseCount(value.substr(0, x), MAX_SIZE);
  const int height = x == std::string::npos ? -1 : ParseCount(value.substr(x + 1), MAX_SIZE);
  if (width < 0 || height < 0) Refuse("Invalid size: " + value + " (WIDTHxHEIGHT in pixels, each from 1 to 16384)");
  options.width = width;
  options.height = height;
}

bool HasExtension(const char *path, const char *extension)
{
  const size_t length = std::strlen(path), wanted = std::strlen(extension);
  if (length <= wanted) return false;
  for (size_t k = 0; k < wanted; k++)
    if (std::tolower(static_cast<unsigned char>(path[length - wanted + k])) != extension[k]) return false;
  return true;
}

// Whether the two names are one existing file.
bool SameFile(const char *a, const char *b)
{
  struct stat sa, sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Options ParseArguments(int argc, char **argv)
{
  Options options;
  const char **positional[] = {&options.meshPath, &options.segmentPath, &options.picturePath};
  int filled = 0;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg[0] == '-' && arg[1] != '\0') {
      if (!std::strcmp(arg, "-v")) print_verbose = 1;
      else if (!std::strcmp(arg, "-cuts")) options.cuts = true;
      else if (!std::strcmp(arg, "-views") && hasValue) options.views = ParseViews(argv[++i]);
      else if (!std::strcmp(arg, "-size") && hasValue) ParseSize(argv[++i], options);
      else if (!std::strcmp(arg, "-compare") && hasValue) options.comparePath = argv[++i];
      else if (!std::strcmp(arg, "-ply") && hasValue) options.plyPath = argv[++i];
      else InvalidArgument(arg);  // also an option without its value
    } else if (filled < 3) {
      *positional[filled++] = arg;
    } else {
      InvalidArgument(arg);
    }
  }
  if (filled < 3) {
    std::fprintf(stderr,
                 "Usage: regionRender mesh segfile out.png [-views N|front,side,top,iso] [-size WxH] "
                 "[-compare other.seg] [-cuts] [-ply out.ply] [-v]\n");
    std::exit(1);
  }
  if (options.views.empty()) options.views = TurntableViews(1);
  for (const PictureTile &tile : PictureTiles(static_cast<int>(options.views.size()), options.width, options.height)) {
    if (tile.width < 1 || tile.height < 1)
      Refuse(std::to_string(options.views.size()) + " views do not fit in " + std::to_string(options.width) + " x " +
             std::to_string(options.height) + " pixels");
  }
  if (!HasExtension(options.picturePath, ".png"))
    Refuse(std::string("The picture is a PNG file: its name ends in .png, not ") + options.picturePath);
  if (options.plyPath && !HasExtension(options.plyPath, ".ply"))
    Refuse(std::string("The -ply file's name ends in .ply, not ") + options.plyPath);
  // An output written over an input would destroy it before it is read.
  const char *inputs[] = {options.meshPath, options.segmentPath, options.comparePath};
  const char *outputs[] = {options.picturePath, options.plyPath};
  for (const char *output : outputs) {
    for (const char *input : inputs) {
      if (output && input && SameFile(output, input))
        Refuse(std::string("Will not write ") + output + " over the input file " + input);
    }
  }
  if (options.plyPath && (!std::strcmp(options.plyPath, options.picturePath) ||
                          SameFile(options.plyPath, options.picturePath)))
    Refuse(std::string("The picture and the -ply file are both ") + options.plyPath);
  return options;
}

// Writes the bytes as the file's whole content. A file that cannot be
// opened, or not be written in full (a full disk), is said so on standard
// error; one cut short is removed, so that no partial picture or mesh stays.
bool WriteWholeFile(const char *path, const std::vector<unsigned char> &bytes)
{
  FILE *file = std::fopen(path, "wb");
  if (!file) {
    std::fprintf(stderr, "Cannot write %s: %s\n", path, std::strerror(errno));
    return false;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "Cannot write %s in full: the file is removed\n", path);
    std::remove(path);
  }
  return written;
}

Rgb TableColour(int entry)
{
  const float *c = SEGMENT_COLOUR_TABLE[entry];
  return {static_cast<unsigned char>(std::lround(c[0] * 255)), static_cast<unsigned char>(std::lround(c[1] * 255)),
          static_cast<unsigned char>(std::lround(c[2] * 255))};
}

std::vector<Rgb> SegmentFaceColours(const MeshGraph &graph, const SegmentLabels &labels)
{
  const std::vector<int> colours =
    AssignSegmentColours(TouchingSegments(graph, labels.faceSegment, labels.NSegments()));
  std::vector<Rgb> faceColour(labels.NFaces());
  for (int f = 0; f < labels.NFaces(); f++) faceColour[f] = TableColour(colours[labels.faceSegment[f]]);
  return faceColour;
}

const Rgb AGREEING{204, 204, 204};
const Rgb DISAGREEING{230, 25, 25};

// The edges between two segments of the labels.
std::vector<int> BoundaryEdges(const MeshGraph &graph, const SegmentLabels &labels)
{
  std::vector<int> edges;
  for (int e = 0; e < graph.NEdges(); e++) {
    const MeshGraph::Edge &edge = graph.edges[e];
    if (edge.Inner() && labels.faceSegment[edge.face[0]] != labels.faceSegment[edge.face[1]]) edges.push_back(e);
  }
  return edges;
}

void Put(std::vector<unsigned char> &bytes, const void *data, size_t size)
{
  const unsigned char *p = static_cast<const unsigned char *>(data);
  bytes.insert(bytes.end(), p, p + size);
}

// Little-endian, as the header says (the machines we build for are).
static_assert(sizeof(float) == 4 && sizeof(int) == 4, "PLY floats and ints are 4 bytes");

// The mesh as binary PLY: every vertex (float x, y, z) and every face (its
// corners, its colour, the id of its segment), in the mesh's order.
std::vector<unsigned char> PlyBytes(const R3Mesh &mesh, const std::vector<Rgb> &faceColour,
                                    const SegmentLabels &labels)
{
  const int nvertices = mesh.vertices.NEntries(), nfaces = mesh.faces.NEntries();
  const std::string header = "ply\nformat binary_little_endian 1.0\ncomment written by regionRender\nelement vertex " +
                             std::to_string(nvertices) +
                             "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                             std::to_string(nfaces) +
                             "\nproperty list uchar int vertex_indices\nproperty uchar red\nproperty uchar green\n"
                             "property uchar blue\nproperty int segment_id\nend_header\n";
  std::vector<unsigned char> bytes;
  bytes.reserve(header.size() + static_cast<size_t>(nvertices) * 12 + static_cast<size_t>(nfaces) * 20);
  Put(bytes, header.data(), header.size());
  for (int v = 0; v < nvertices; v++) {
    const R3Point &p = mesh.vertices.Kth(v)->position;
    const float xyz[3] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    Put(bytes, xyz, sizeof(xyz));
  }
  for (int f = 0; f < nfaces; f++) {
    const R3MeshFace *face = mesh.faces.Kth(f);
    const unsigned char corners = 3;
    const int ids[3] = {face->vertex[0]->id, face->vertex[1]->id, face->vertex[2]->id};
    const int segment = labels.FaceId(f);
    Put(bytes, &corners, 1);
    Put(bytes, ids, sizeof(ids));
    Put(bytes, faceColour[f].data(), 3);
    Put(bytes, &segment, sizeof(segment));
  }
  return bytes;
}

void ReportStep(const char *what, const ElapsedTimer &timer)
{
  if (!print_verbose) return;
  std::printf("%s ...\n", what);
  std::printf("  Time = %.2f seconds\n", timer.Elapsed());
  std::fflush(stdout);
}

// The picture's painter, prepared on a thread of its own while the mesh
// is read (preparing compiles the renderer's drawing, which takes about as
// long as reading a mesh of a hundred thousand faces), and given the mesh
// on another while the colours are worked out; on the calling thread when
// the run has one thread.
class Preparation {
public:
  Preparation(const Options &options, const PictureStyle &style) : options(options), style(style)
  {
    OffscreenContext::ChooseRendererThreads();
    Start(preparing, [this] { prepared = painter.Prepare(this->options.views, this->options.width,
                                                         this->options.height, this->style, prepareError); });
  }
  ~Preparation() { Wait(); }
  Preparation(const Preparation &) = delete;
  Preparation &operator=(const Preparation &) = delete;

  void LayOut(const R3Mesh &mesh)
  {
    this->mesh = &mesh;
    Start(layingOut, [this] { laidOut = painter.SetMesh(*this->mesh, layOutError); });
  }
  // The painter once prepared and given the mesh; null, after the message,
  // when it cannot be.
  FacePicturePainter *Painter()
  {
    Wait();
    if (!prepared || !laidOut) {
      std::fprintf(stderr, "Cannot draw the picture: %s\n", (prepared ? layOutError : prepareError).c_str());
      return nullptr;
    }
    return &painter;
  }
  // Waits for the threads, so that the program can end.
  void Wait()
  {
    for (Task *task : {&preparing, &layingOut}) {
      if (task->thread.joinable()) task->thread.join();
      if (task->work) task->work();  // no thread could be had
      task->work = nullptr;
    }
  }

private:
  struct Task {
    std::thread thread;
    std::function<void()> work;  // still to do on the calling thread
  };
  static void Start(Task &task, std::function<void()> work)
  {
    if (ThreadCount() > 1) {
      try {
        task.thread = std::thread(work);
        return;
      } catch (const std::system_error &) {
      }
    }
    task.work = std::move(work);
  }

  const Options &options;
  PictureStyle style;
  const R3Mesh *mesh = nullptr;
  FacePicturePainter painter;
  std::string prepareError, layOutError;
  bool prepared = false, laidOut = false;
  Task preparing, layingOut;
};

// The end of a complete run. Every file is written and closed, so what is
// left is memory, which the system takes back at once: freeing a mesh of
// millions of faces record by record, and the renderer's threads and code,
// would only make the run end later. Builds with a leak checker return and
// free everything, so that it can tell what was not freed.
void EndQuickly()
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  std::_Exit(0);
#endif
}

}  // namespace

int main(int argc, char **argv)
{
  AnswerStandardOptions(argc, argv, program_info);
  const Options options = ParseArguments(argc, argv);
  PictureStyle style;
  if (options.cuts) {
    style.lines = true;
    const PictureTile tile = PictureTiles(static_cast<int>(options.views.size()), options.width, options.height)[0];
    style.lineWidth = std::max(1.0f, std::round(std::min(tile.width, tile.height) / 400.0f));
  }
  Preparation preparation(options, style);
  // Every end of the run waits for the preparing thread first.
  auto fail = [&preparation](int status) {
    preparation.Wait();
    std::exit(status);
  };

  bool unopened = false;
  std::unique_ptr<R3Mesh> mesh(LoadSegmentedMesh(options.meshPath, options.segmentPath, &unopened));
  if (unopened) fail(1);  // the loader has said why
  if (!mesh) fail(-1);
  preparation.LayOut(*mesh);
  std::unique_ptr<SegmentLabels> labels = BuildSegmentation(*mesh);
  if (!labels) fail(-1);
  const int nfaces = mesh->faces.NEntries();

  ElapsedTimer timer;
  const MeshGraph graph(*mesh, MeshGraph::EDGES | MeshGraph::FACE_AREAS);
  FacePictureScene scene;
  scene.mesh = mesh.get();
  double share = 0;
  if (options.comparePath) {
    std::vector<int> ids;
    const SegmentIdsRead read = ReadSegmentIdList(options.comparePath, nfaces, ids);
    if (!ReportSegmentIdsRead(read, options.meshPath, options.comparePath, nfaces))
      fail(read.status == SegmentIdsRead::CANNOT_OPEN ? 1 : -1);
    const SegmentLabels other = MakeSegmentLabels(graph.faceArea, ids);
    const std::vector<unsigned char> disagreeing =
      DisagreeingFaces(*labels, other, MatchSegments(graph.faceArea, *labels, other));
    share = DisagreeingShare(graph.faceArea, disagreeing);
    scene.faceColour.resize(nfaces);
    for (int f = 0; f < nfaces; f++) scene.faceColour[f] = disagreeing[f] ? DISAGREEING : AGREEING;
    ReportStep((std::string("Compared with ") + options.comparePath).c_str(), timer);
  } else {
    scene.faceColour = SegmentFaceColours(graph, *labels);
  }
  if (options.cuts) scene.lineEdges = BoundaryEdges(graph, *labels);

  FacePicturePainter *painter = preparation.Painter();
  if (!painter) fail(-1);
  timer.Start();
  R2Raster picture;
  std::string error;
  if (!painter->Draw(scene, picture, error)) {
    std::fprintf(stderr, "Cannot draw the picture: %s\n", error.c_str());
    fail(-1);
  }
  ReportStep(("Drew " + std::to_string(options.views.size()) + " views").c_str(), timer);

  timer.Start();
  std::vector<unsigned char> png;
  if (!EncodePng(picture, png, error)) {
    std::fprintf(stderr, "Cannot make the PNG picture: %s\n", error.c_str());
    fail(-1);
  }
  if (!WriteWholeFile(options.picturePath, png)) fail(-1);
  ReportStep((std::string("Wrote ") + options.picturePath).c_str(), timer);

  if (options.plyPath) {
    timer.Start();
    if (!WriteWholeFile(options.plyPath, PlyBytes(*mesh, scene.faceColour, *labels))) fail(-1);
    ReportStep((std::string("Wrote ") + options.plyPath).c_str(), timer);
  }
  if (options.comparePath) {
    std::printf("%g\n", share);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "Cannot write the disagreeing share on standard output\n");
      fail(-1);
    }
  }
  std::fflush(stdout);
  preparation.Wait();
  EndQuickly();
  return 0;
}
