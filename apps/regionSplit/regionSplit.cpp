// regionSplit: writes, for every segment of a segmented mesh, a text file
// listing the distinct vertices of its faces.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/IncompleteOutput.h>
#include <mora/JoinPath.h>
#include <mora/Segmentation.h>
#include <mora/StandardOptions.h>

using namespace mora;

namespace {

const char *mesh_path = nullptr;
const char *segment_path = nullptr;
const char *output_directory = nullptr;

void ParseArgs(int argc, char **argv)
{
  if (argc < 3) {
    std::printf("Usage: regionSplit fnMesh [-seg fnSeg] dirOutput [-v]\n");
    std::exit(0);
  }
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (arg[0] == '-') {
      if (std::strcmp(arg, "-v") == 0) {
        print_verbose = 1;
      } else if (std::strcmp(arg, "-seg") == 0) {
        if (i + 1 < argc) segment_path = argv[++i];
      } else {
        std::fprintf(stderr, "Invalid program argument: %s", arg);
        std::exit(1);
      }
    } else if (!mesh_path) {
      mesh_path = arg;
    } else if (!output_directory) {
      output_directory = arg;
    } else {
      std::fprintf(stderr, "Invalid program argument: %s", arg);
      std::exit(1);
    }
  }
  // An empty directory counts as missing: the "/" rule would otherwise
  // write into the file system's root.
  if (!mesh_path || !output_directory || output_directory[0] == '\0') {
    std::fprintf(stderr, "Please specify the input and output file names!\n");
    std::exit(-1);
  }
}

std::string SegmentFileName(int index) { return JoinPath(output_directory, std::to_string(index), ".segment"); }

void WriteSegments(const R3Mesh &mesh, const SegmentLabels &segmentation)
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

    std::string file_name = SegmentFileName(s);
    std::ofstream out(file_name, std::ios::out | std::ios::trunc);
    if (!out) {
      std::fprintf(stderr, "Cannot create file %s\n", file_name.c_str());
      std::exit(-1);
    }
    out << static_cast<unsigned>(listed.size()) << "\n";
    for (const R3MeshVertex *vertex : listed)
      out << vertex->position.x << "\t" << vertex->position.y << "\t" << vertex->position.z << "\n";
    out.close();
    // Every write and the close are checked: a file that could not be
    // completed (a full disk) is removed, so that no count line stays over
    // fewer vertex lines.
    if (!out) {
      std::fprintf(stderr, "Cannot write file %s\n", file_name.c_str());
      if (RemoveIncompleteOutput(file_name))
        std::fprintf(stderr, "Removed the incomplete file %s\n", file_name.c_str());
      std::exit(-1);
    }
  }
}

const char *const value_options[] = {"-seg", nullptr};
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
    "output file cannot be created or written in full (one cut short is removed).\n",
    value_options};

}  // namespace

int main(int argc, char **argv)
{
  AnswerStandardOptions(argc, argv, program_info);
  ParseArgs(argc, argv);

  bool unopened = false;
  std::unique_ptr<R3Mesh> mesh(segment_path ? LoadSegmentedMesh(mesh_path, segment_path, &unopened)
                                            : LoadMesh(mesh_path));
  if (unopened) std::exit(1);  // the loader has said why
  if (!mesh) {
    std::fprintf(stderr, "Cannot read %s\n", mesh_path);
    std::exit(-1);
  }
  std::unique_ptr<SegmentLabels> segmentation = BuildSegmentation(*mesh);
  if (!segmentation) std::exit(-1);

  ElapsedTimer timer;
  WriteSegments(*mesh, *segmentation);
  if (print_verbose) {
    std::printf("output segments ...\n");
    std::printf("  Time = %.2f seconds\n", timer.Elapsed());
    std::fflush(stdout);
  }

  // The segmentation goes before its mesh (declared after it).
  return 1;
}
