// regionRender: draws a segmentation of a mesh into a PNG picture without a
// display: one colour per segment (the suite's colour rule), one or more
// views tiled, optionally the segment boundaries, the faces where a second
// segmentation disagrees, and a PLY file with the faces' colours and segment
// ids. With -jobs it makes many such pictures in one run, reading each mesh
// and setting the renderer up once.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
#include <mora/OutputFile.h>
#include <mora/Parallel.h>
#include <mora/PngFile.h>
#include <mora/Report.h>
#include <mora/SegmentColours.h>
#include <mora/SegmentMatching.h>
#include <mora/Segmentation.h>

#include "CommandLine.h"
#include "ConsoleReports.h"

using namespace mora;

namespace {

constexpr int MAX_VIEWS = 64;
constexpr int MAX_SIZE = 16384;

const char USAGE[] =
  "Usage: regionRender mesh segfile out.png [-views N|front,side,top,iso] [-size WxH] [-compare other.seg] [-cuts] "
  "[-ply out.ply] [-v]\n";

struct Options {
  std::string meshPath, segmentPath, picturePath;
  std::string viewsText = "1";  // as given: turntable views, or names
  std::vector<PictureView> views = TurntableViews(1);
  int width = 1024, height = 768;
  std::string comparePath;
  bool cuts = false;
  std::string plyPath;
  std::string jobsPath;  // the list of runs (-jobs), on the command line only
  bool verbose = false;
};

const ProgramInfo program_info = {
    "regionRender",
    "Usage: regionRender mesh segfile out.png [-views N|front,side,top,iso] [-size WxH] [-compare other.seg] [-cuts] "
    "[-ply out.ply] [-v]\n"
    "       regionRender -jobs list.txt [options]\n"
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
    "  -jobs list.txt  make the pictures of every line of list.txt: the words of a\n"
    "                 command line separated by tabs (mesh, segfile, out.png and\n"
    "                 options), after the options given here; a mesh is read once\n"
    "                 for the lines in a row that name it. Each -compare prints its\n"
    "                 share, a tab and the picture's name\n"
    "  -v             progress reports on standard output\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "Exit status: 0 after a complete run; 1 for a wrong or missing argument or a\n"
    "segment file that cannot be opened; 255 when the mesh or a segment file cannot\n"
    "be read, the picture cannot be drawn, or an output file cannot be written in\n"
    "full (one cut short is removed). With -jobs, every line is tried and the\n"
    "status is the highest of the lines'.\n"};

// Ends the current run with a status, after its message (when there is one)
// on standard error.
struct RunFailed {
  int status;
};

[[noreturn]] void Fail(int status, const std::string &message = "")
{
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  throw RunFailed{status};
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

std::vector<PictureView> ParseViews(const std::string &value)
{
  const int count = ParseCount(value, MAX_VIEWS);
  if (count > 0) return TurntableViews(count);
  std::vector<PictureView> views;
  size_t start = 0;
  for (;;) {
    const size_t end = value.find(',', start);
    PictureView view;
    if (views.size() == MAX_VIEWS || !NamedPictureView(value.substr(start, end - start), view))
      Fail(1, "Invalid views: " + value + " (a count from 1 to 64, or up to 64 of front, back, side, top, bottom and "
              "iso separated by commas)");
    views.push_back(view);
    if (end == std::string::npos) return views;
    start = end + 1;
  }
}

void ParseSize(const std::string &value, Options &options)
{
  const size_t x = value.find('x');
  const int width = x == std::string::npos ? -1 : ParseCount(value.substr(0, x), MAX_SIZE);
  const int height = x == std::string::npos ? -1 : ParseCount(value.substr(x + 1), MAX_SIZE);
  if (width < 0 || height < 0) Fail(1, "Invalid size: " + value + " (WIDTHxHEIGHT in pixels, each from 1 to 16384)");
  options.width = width;
  options.height = height;
}

bool HasExtension(const std::string &path, const char *extension)
{
  const size_t wanted = std::strlen(extension);
  if (path.size() <= wanted) return false;
  for (size_t k = 0; k < wanted; k++)
    if (std::tolower(static_cast<unsigned char>(path[path.size() - wanted + k])) != extension[k]) return false;
  return true;
}

// Whether the two names are one existing file.
bool SameFile(const std::string &a, const std::string &b)
{
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The options of the words, a command line's or a line of the -jobs list's.
Options ParseArguments(const std::vector<std::string> &words, bool commandLine)
{
  Options options;
  std::string *positional[] = {&options.meshPath, &options.segmentPath, &options.picturePath};
  int filled = 0;
  CommandLine line;
  line.Flag("-v", options.verbose)
      .Flag("-cuts", options.cuts)
      .Value("-views", [&options](const char *value) { options.views = ParseViews(options.viewsText = value); })
      .Value("-size", [&options](const char *value) { ParseSize(value, options); })
      .Value("-compare", [&options](const char *value) { options.comparePath = value; })
      .Value("-ply", [&options](const char *value) { options.plyPath = value; })
      .Positional([&](const char *word) {
        if (filled == 3) return false;
        *positional[filled++] = word;
        return true;
      });
  if (commandLine) line.Value("-jobs", [&options](const char *value) { options.jobsPath = value; });
  std::vector<char *> argv = {const_cast<char *>("regionRender")};
  for (const std::string &word : words) argv.push_back(const_cast<char *>(word.c_str()));
  const CommandLine::Result result = line.Parse(static_cast<int>(argv.size()), argv.data());
  // Help and version are answered before: in a line of the list they are
  // words out of place.
  if (result.kind != CommandLine::Result::OK) Fail(1, std::string("Invalid program argument: ") + result.word);
  if (!options.jobsPath.empty()) {
    if (filled > 0) Fail(1, "With -jobs the meshes, segment files and pictures come from " + options.jobsPath);
    return options;
  }
  if (filled < 3) {
    std::fputs(USAGE, stderr);
    Fail(1);
  }
  for (const PictureTile &tile : PictureTiles(static_cast<int>(options.views.size()), options.width, options.height)) {
    if (tile.width < 1 || tile.height < 1)
      Fail(1, std::to_string(options.views.size()) + " views do not fit in " + std::to_string(options.width) + " x " +
              std::to_string(options.height) + " pixels");
  }
  if (!HasExtension(options.picturePath, ".png"))
    Fail(1, "The picture is a PNG file: its name ends in .png, not " + options.picturePath);
  if (!options.plyPath.empty() && !HasExtension(options.plyPath, ".ply"))
    Fail(1, "The -ply file's name ends in .ply, not " + options.plyPath);
  // An output written over an input would destroy it before it is read.
  for (const std::string *output : {&options.picturePath, &options.plyPath}) {
    for (const std::string *input : {&options.meshPath, &options.segmentPath, &options.comparePath}) {
      if (!output->empty() && !input->empty() && SameFile(*output, *input))
        Fail(1, "Will not write " + *output + " over the input file " + *input);
    }
  }
  if (!options.plyPath.empty() &&
      (options.plyPath == options.picturePath || SameFile(options.plyPath, options.picturePath)))
    Fail(1, "The picture and the -ply file are both " + options.plyPath);
  return options;
}

// Writes the bytes as the file's whole content, or nothing (the output
// writer leaves nothing of a file cut short); false after a message.
bool WriteWholeFile(const std::string &path, const std::vector<unsigned char> &bytes)
{
  OutputFile out(path);
  if (!out.IsOpen()) {
    std::fprintf(stderr, "Cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  out.Bytes(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  if (!out.Close()) {
    std::fprintf(stderr, "Cannot write %s in full: the file is removed\n", path.c_str());
    return false;
  }
  return true;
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
  std::vector<Rgb> segmentColour(labels.NSegments());
  for (int s = 0; s < labels.NSegments(); s++) segmentColour[s] = TableColour(colours[s]);
  std::vector<Rgb> faceColour(labels.NFaces());
  for (int f = 0; f < labels.NFaces(); f++) faceColour[f] = segmentColour[labels.faceSegment[f]];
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

// Copies the bytes to at, and returns the place after them.
unsigned char *Put(unsigned char *at, const void *data, size_t size)
{
  std::memcpy(at, data, size);
  return at + size;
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
  std::vector<unsigned char> bytes(header.size() + static_cast<size_t>(nvertices) * 12 +
                                   static_cast<size_t>(nfaces) * 20);
  unsigned char *at = Put(bytes.data(), header.data(), header.size());
  for (int v = 0; v < nvertices; v++) {
    const R3Point &p = mesh.vertices.Kth(v)->position;
    const float xyz[3] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    at = Put(at, xyz, sizeof(xyz));
  }
  for (int f = 0; f < nfaces; f++) {
    const R3MeshFace *face = mesh.faces.Kth(f);
    const unsigned char corners = 3;
    const int ids[3] = {face->vertex[0]->id, face->vertex[1]->id, face->vertex[2]->id};
    const int segment = labels.FaceId(f);
    at = Put(at, &corners, 1);
    at = Put(at, ids, sizeof(ids));
    at = Put(at, faceColour[f].data(), 3);
    at = Put(at, &segment, sizeof(segment));
  }
  return bytes;
}

void ReportStep(ReportSink &reports, const std::string &what, const ElapsedTimer &timer)
{
  if (reports.Verbose())
    PrintMessage(reports, ReportStream::output, "%s ...\n  Time = %.2f seconds\n", what.c_str(), timer.Elapsed());
}

// What one picture's style is, from its options.
PictureStyle StyleOf(const Options &options)
{
  PictureStyle style;
  if (options.cuts) {
    style.lines = true;
    const PictureTile tile = PictureTiles(static_cast<int>(options.views.size()), options.width, options.height)[0];
    style.lineWidth = std::max(1.0f, std::round(std::min(tile.width, tile.height) / 400.0f));
  }
  return style;
}

// Work begun on a thread of its own, or left for the calling thread when the
// run has one thread (or none can be had).
class Task {
public:
  explicit Task(std::function<void()> work)
  {
    if (ThreadCount() > 1) {
      try {
        thread = std::thread(work);
        return;
      } catch (const std::system_error &) {
      }
    }
    this->work = std::move(work);
  }
  ~Task() { Wait(); }
  Task(const Task &) = delete;
  Task &operator=(const Task &) = delete;
  void Wait()
  {
    if (thread.joinable()) thread.join();
    if (work) work();
    work = nullptr;
  }

private:
  std::thread thread;
  std::function<void()> work;
};

// What the runs of one program share: the painter, prepared for the layout
// of the last picture (preparing compiles the renderer's drawing,
// which takes about as long as reading a mesh of a hundred thousand faces,
// so it is done while the mesh is read), and the last mesh with its graph,
// laid out for drawing while the colours are worked out.
class Session {
public:
  ~Session() { Wait(); }

  // Starts preparing the painter for the options' pictures, unless it is.
  void Prepare(const Options &options)
  {
    // The style changes nothing of what is prepared: the painter draws in any.
    const std::string layout = options.viewsText + " " + std::to_string(options.width) + "x" +
                               std::to_string(options.height);
    if (layout == preparedLayout) return;
    Wait();
    preparedLayout = layout;
    prepared = false;
    const std::vector<PictureView> views = options.views;
    const int width = options.width, height = options.height;
    const PictureStyle style = StyleOf(options);
    preparing = std::make_unique<Task>([this, views, width, height, style] {
      prepared = painter.Prepare(views, width, height, style, prepareError);
    });
  }

  // The mesh of the path, read unless it is the last one; its graph with
  // edges and face areas. Fails after the reader's message (with the status
  // the reader stops the programs with, when it does).
  const R3Mesh &Mesh(const std::string &path, ConsoleReports &reports)
  {
    if (mesh && path == meshPath) return *mesh;
    Wait();
    mesh.reset();
    graph.reset();
    laidOut = false;
    meshPath.clear();
    mesh = LoadMesh(path.c_str(), reports);
    if (reports.Stopped()) {
      mesh.reset();
      Fail(reports.StopStatus());
    }
    if (!mesh) Fail(-1);  // the reader has said why
    meshPath = path;
    const R3Mesh *read = mesh.get();
    layingOut = std::make_unique<Task>([this, read] { laidOut = painter.SetMesh(*read, layOutError); });
    graph = std::make_unique<MeshGraph>(*mesh, MeshGraph::EDGES | MeshGraph::FACE_AREAS);
    return *mesh;
  }
  const MeshGraph &Graph() const { return *graph; }

  // The painter, prepared and given the mesh; fails after the message when
  // it cannot be.
  FacePicturePainter &Painter()
  {
    Wait();
    if (!prepared || !laidOut)
      Fail(-1, "Cannot draw the picture: " + (prepared ? layOutError : prepareError));
    return painter;
  }

  // Waits for the threads, so that the program can end or go on.
  void Wait()
  {
    if (preparing) preparing->Wait();
    if (layingOut) layingOut->Wait();
  }

private:
  FacePicturePainter painter;
  std::string preparedLayout, prepareError, layOutError;
  bool prepared = false, laidOut = false;
  std::unique_ptr<Task> preparing, layingOut;
  std::string meshPath;
  std::unique_ptr<R3Mesh> mesh;
  std::unique_ptr<MeshGraph> graph;
};

// Reads the segment file's ids for the mesh, as LoadSegmentedMesh reads
// them; fails after its messages.
std::vector<int> ReadIds(const std::string &meshPath, const std::string &segmentPath, int nfaces,
                         ReportSink &reports)
{
  ElapsedTimer timer;
  std::vector<int> ids;
  const SegmentIdsRead read = ReadSegmentIdList(segmentPath.c_str(), nfaces, ids);
  if (!ReportSegmentIdsRead(read, meshPath.c_str(), segmentPath.c_str(), nfaces, reports))
    Fail(read.status == SegmentIdsRead::CANNOT_OPEN ? 1 : -1);
  if (reports.Verbose()) ReportSegmentedMeshRead(meshPath.c_str(), segmentPath.c_str(), timer.Elapsed(), reports);
  return ids;
}

// One picture (and PLY file) of the options; the disagreeing share goes to
// standard output, alone or, for a line of a list, before a tab and the
// picture's name.
void Run(const Options &options, Session &session, bool listed)
{
  ConsoleReports reports(options.verbose);
  session.Prepare(options);
  const R3Mesh &mesh = session.Mesh(options.meshPath, reports);
  const int nfaces = mesh.faces.NEntries();
  const MeshGraph &graph = session.Graph();
  // The segments BuildSegmentation groups, from the face areas the graph
  // already holds.
  ElapsedTimer timer;
  const std::unique_ptr<SegmentLabels> labels =
    std::make_unique<SegmentLabels>(MakeSegmentLabels(graph.faceArea,
                                                      ReadIds(options.meshPath, options.segmentPath, nfaces, reports)));
  if (reports.Verbose()) {
    std::string report;
    AppendSegmentationReport(report, timer.Elapsed(), *labels);
    reports.Message(ReportStream::output, report);
  }

  timer.Start();
  FacePictureScene scene;
  scene.mesh = &mesh;
  double share = 0;
  if (!options.comparePath.empty()) {
    const SegmentLabels other =
      MakeSegmentLabels(graph.faceArea, ReadIds(options.meshPath, options.comparePath, nfaces, reports));
    const std::vector<unsigned char> disagreeing =
      DisagreeingFaces(*labels, other, MatchSegments(graph.faceArea, *labels, other));
    share = DisagreeingShare(graph.faceArea, disagreeing);
    scene.faceColour.resize(nfaces);
    for (int f = 0; f < nfaces; f++) scene.faceColour[f] = disagreeing[f] ? DISAGREEING : AGREEING;
    ReportStep(reports, "Compared with " + options.comparePath, timer);
  } else {
    scene.faceColour = SegmentFaceColours(graph, *labels);
  }
  if (options.cuts) scene.lineEdges = BoundaryEdges(graph, *labels);

  FacePicturePainter &painter = session.Painter();
  timer.Start();
  R2Raster picture;
  std::string error;
  if (!painter.Draw(scene, StyleOf(options), picture, error)) Fail(-1, "Cannot draw the picture: " + error);
  ReportStep(reports, "Drew " + std::to_string(options.views.size()) + (options.views.size() == 1 ? " view" : " views"),
             timer);

  timer.Start();
  std::vector<unsigned char> png;
  if (!EncodePng(picture, png, error)) Fail(-1, "Cannot make the PNG picture: " + error);
  if (!WriteWholeFile(options.picturePath, png)) Fail(-1);
  ReportStep(reports, "Wrote " + options.picturePath, timer);

  if (!options.plyPath.empty()) {
    timer.Start();
    if (!WriteWholeFile(options.plyPath, PlyBytes(mesh, scene.faceColour, *labels))) Fail(-1);
    ReportStep(reports, "Wrote " + options.plyPath, timer);
  }
  if (!options.comparePath.empty()) {
    if (listed) std::printf("%g\t%s\n", share, options.picturePath.c_str());
    else std::printf("%g\n", share);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
      Fail(-1, "Cannot write the disagreeing share on standard output");
  }
}

// The runs of the -jobs list: every line tried, in order. The highest
// status of the lines.
int RunList(const std::vector<std::string> &commandLine, const std::string &listPath, Session &session)
{
  std::ifstream list(listPath);
  if (!list) {
    std::fprintf(stderr, "Cannot read the list %s: %s\n", listPath.c_str(), std::strerror(errno));
    return 1;
  }
  // The command line's options come first: a line's own follow them and so
  // override them.
  std::vector<std::string> defaults;
  for (size_t i = 0; i < commandLine.size(); i++) {
    if (commandLine[i] == "-jobs") i++;
    else defaults.push_back(commandLine[i]);
  }
  int status = 0, runs = 0, failed = 0;
  std::string line;
  while (std::getline(list, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> words = defaults;
    for (size_t start = 0;;) {
      const size_t tab = line.find('\t', start);
      words.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    runs++;
    try {
      Run(ParseArguments(words, false), session, true);
    } catch (const RunFailed &failure) {
      failed++;
      const int lineStatus = failure.status & 0xff;
      status = std::max(status, lineStatus);
    }
  }
  if (failed) std::fprintf(stderr, "regionRender: %d of the %d lines of %s failed\n", failed, runs, listPath.c_str());
  return status;
}

// The end of a complete run. Every file is written and closed, so what is
// left is memory, which the system takes back at once: freeing a mesh of
// millions of faces record by record, and the renderer's threads and code,
// would only make the run end later. Builds with a leak checker return and
// free everything, so that it can tell what was not freed.
void EndQuickly(int status)
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
#else
  (void)status;
#endif
}

}  // namespace

int main(int argc, char **argv)
{
  // Help and version before anything else; "-compare --help" names a file.
  CommandLine valued;
  for (const char *word : {"-views", "-size", "-compare", "-ply", "-jobs"}) valued.Value(word, [](const char *) {});
  if (AnswerHelpOrVersion(valued.FindHelpOrVersion(argc, argv), program_info)) return 0;
  const std::vector<std::string> words(argv + 1, argv + argc);
  // Mesa's renderer learns its thread count before any thread starts.
  OffscreenContext::ChooseRendererThreads();
  Session session;
  int status = 0;
  try {
    const Options options = ParseArguments(words, true);
    WarnOfUnusableThreadSetting();  // once, also for a list of runs
    if (options.jobsPath.empty()) Run(options, session, false);
    else status = RunList(words, options.jobsPath, session);
  } catch (const RunFailed &failure) {
    status = failure.status & 0xff;
  }
  std::fflush(stdout);
  session.Wait();
  EndQuickly(status);
  return status;
}
