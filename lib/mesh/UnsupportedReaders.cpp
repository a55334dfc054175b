// Formats whose readers are not in this build yet: each read fails with a
// clear error report.
#include "MeshReaders.h"
#include "Report.h"

namespace {

int Unsupported(const char *path, const char *format)
{
  ReportError("Unable to read file %s (reading %s files is not supported yet)\n", path, format);
  return 0;
}

}  // namespace

int ReadObjFile(R3Mesh &, const char *path) { return Unsupported(path, "OBJ"); }
int ReadRayFile(R3Mesh &, const char *path) { return Unsupported(path, "RAY"); }
int ReadPlyFile(R3Mesh &, const char *path) { return Unsupported(path, "PLY"); }
int ReadCatFile(R3Mesh &, const char *path) { return Unsupported(path, "CAT"); }
int ReadIfsFile(R3Mesh &, const char *path) { return Unsupported(path, "IFS"); }
int ReadStlFile(R3Mesh &, const char *path) { return Unsupported(path, "STL"); }
int ReadWrlFile(R3Mesh &, const char *path) { return Unsupported(path, "VRML"); }
