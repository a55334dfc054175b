// regionSplit: writes, for every segment of a segmented mesh, a text file
// listing the distinct vertices of its faces.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/JoinPath.h>
#include <mora/OutputFile.h>
#include <mora/Segmentation.h>

#include "CommandLine.h"
#include "ConsoleReports.h"

using namespace mora;

namespace {

// The command line.
struct Options {
  const char *meshPath = nullptr;
  const char *segmentPath = nullptr;
  const char *outputDirectory = nullptr;
  bool verbose = false;
};

// The options, or false when the program is to end (with status, after its
// message).
bool ParseArgs(int argc, char **argv, const ProgramInfo &info, Options &options, int &status)
{
  status = 0;
  CommandLine line;
  line.Flag("-v", options.verbose)
      .Value("-seg", [&options](const char *value) { options.segmentPath = value; }, CommandLine::MissingValue::IGNORED)
      .Positional([&options](const char *word) {
        if (!options.meshPath) options.meshPath = word;
        else if (!options.outputDirectory) options.outputDirectory = word;
        else return false;
        return true;
      });
  const CommandLine::Result result = line.Start(argc, argv, info, 3, "Usage: regionSplit fnMesh [-seg fnSeg] dirOutput [-v]\n");
  if (result.kind != CommandLine::Result::OK) {
    if (result.Refused()) status = 1;
    return false;
  }
  // An empty directory counts as missing: the "/" rule would otherwise
  // write into the file system's root.
  if (!options.meshPath || !options.outputDirectory || options.outputDirectory[0] == '\0') {
    std::fprintf(stderr, "Please specify the input and output file names!\n");
    status = -1;
    return false;
  }
  return true;
}

// Writes the file of every segment; false, after a message, when one
// cannot be created or written in full (one cut short leaves nothing).
bool WriteSegments(const char *directory, const R3Mesh &mesh, const SegmentLabels &segmentation)
{
  // listedIn[v]: the segment whose list last took vertex v, or -1.
  std::vector<int> listedIn(mesh.vertices.NEntries(), -1);
  std::vector<const R3MeshVertex *> listed;
  for (int s = 0; s < segmentation.NSegments(); s++) {
    listed.clear();
    for (int k = segmentation.segmentStart[s]; k < segmentation.segmentStart[s + 1]; k++) {
      for (const R3MeshVertex *vertex : mesh.faces.Kth(segmentation.segmentFaces[k])->vertex) {
        if (listedIn[vertex->id] != s) {
          listedIn[vertex->id] = s;
          listed.push_back(vertex);
        }
      }
    }

    OutputFile out(JoinPath(directory, std::to_string(s), ".segment"));
    const char *file_name = out.Path().c_str();
    if (!out.IsOpen()) {
      std::fprintf(stderr, "Cannot create file %s\n", file_name);
      return false;
    }
    out.Integer(static_cast<unsigned>(listed.size()));
    out.Char('\n');
    for (const R3MeshVertex *vertex : listed) {
      out.Number(vertex->position.x);
      out.Char('\t');
      out.Number(vertex->position.y);
      out.Char('\t');
      out.Number(vertex->position.z);
      out.Char('\n');
    }
    // A file that could not be completed (a full disk) leaves nothing
    // behind, so that no count line stays over fewer vertex lines.
    if (!out.Close()) {
      std::fprintf(stderr, "Cannot write file %s\n", file_name);
      // A device named as the file stays.
      if (out.Removed()) std::fprintf(stderr, "Removed the incomplete file %s\n", file_name);
      return false;
    }
  }
  return true;
}

const ProgramInfo program_info = {
    "regionSplit",
    "Usage: regionSplit fnMesh [-seg fnSeg] dirOutput [-v]\n"
    "Writes, for every segment of the mesh fnMesh in order of first appearance, the\n"
    "file dirOutput/<position>.segment: the number of distinct vertices of the\n"
    "segment's faces, then one line \"x<TAB>y<TAB>z\" per vertex in order of first use,\n"
    "six significant digits. dirOutput must exist.\n"
    "  -seg fnSeg   segment ids from fnSeg (otherwise from the mesh file, or all 0)\n"
    "  -v           progress reports on standard output\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the version and exit\n"
    "Exit status: 1 after a complete run, and for a wrong argument or a segment file\n"
    "that cannot be opened; 255 when the mesh or the output directory is not given,\n"
    "the mesh cannot be read (a PLY file that ends inside an element too), or an\n"
    "output file cannot be created or written in full (one cut short is removed,\n"
    "but a device named as the file stays).\n"};

}  // namespace

int main(int argc, char **argv)
{
  Options options;
  int status = 0;
  if (!ParseArgs(argc, argv, program_info, options, status)) return status;
  ConsoleReports reports(options.verbose);

  bool unopened = false, mesh_unread = !options.segmentPath;
  std::unique_ptr<R3Mesh> mesh =
      options.segmentPath ? LoadSegmentedMesh(options.meshPath, options.segmentPath, reports, &unopened, &mesh_unread)
                          : LoadMesh(options.meshPath, reports);
  if (reports.Stopped()) return reports.StopStatus();
  if (unopened) return 1;  // the loader has said why
  if (!mesh) {
    // A segment file that could not be read has been named by the loader.
    if (mesh_unread) std::fprintf(stderr, "Cannot read %s\n", options.meshPath);
    return -1;
  }
  std::unique_ptr<SegmentLabels> segmentation = BuildSegmentation(*mesh, reports);
  if (!segmentation) return -1;

  ElapsedTimer timer;
  if (!WriteSegments(options.outputDirectory, *mesh, *segmentation)) return -1;
  if (options.verbose) {
    std::printf("output segments ...\n");
    std::printf("  Time = %.2f seconds\n", timer.Elapsed());
    std::fflush(stdout);
  }
  return 1;
}
