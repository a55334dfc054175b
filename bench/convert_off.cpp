// Writes a triangle OFF file as binary little-endian PLY and as OBJ, with
// the same vertices and faces in the same order (OBJ keeps the coordinate
// text as the OFF file wrote it, PLY stores floats), and when asked as
// binary STL (the faces' corners as floats, normals left zero):
//   convert_off <input.off> <output.ply> <output.obj> [output.stl]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads on to the next line with content, leaving it in the buffer with its indentation; blank
// lines and lines starting with # are passed over. False means the end of the file or a read
// error.
bool NextLine(FILE *file, char *line, int size)
{
  while (std::fgets(line, size, file)) {
    char *p = line;
    while (*p == ' ' || *p == '\t') p++;
    if (*p != '#' && *p != '\n' && *p != '\r' && *p != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "Usage: convert_off <input.off> <output.ply> <output.obj> [output.stl]\n");
    return 1;
  }
  FILE *in = std::fopen(argv[1], "r");
  if (!in) {
    std::fprintf(stderr, "Unable to open %s\n", argv[1]);
    return 1;
  }
  char line[4096];
  long nvertices = 0, nfaces = 0;
  // The counts must stand on a line after the OFF line. A third number there, the edge count, is
  // not needed and not read.
  if (!NextLine(in, line, sizeof(line)) || std::strncmp(line, "OFF", 3) != 0 || !NextLine(in, line, sizeof(line)) ||
      std::sscanf(line, "%ld%ld", &nvertices, &nfaces) != 2) {
    std::fprintf(stderr, "%s is not a plain OFF file\n", argv[1]);
    return 1;
  }
  // The coordinates are kept twice: as text for the OBJ file, which loses no digits, and as floats
  // for the binary formats.
  std::vector<std::string> text(nvertices);
  std::vector<float> points(3 * nvertices);
  for (long i = 0; i < nvertices; i++) {
    char x[256], y[256], z[256];
    if (!NextLine(in, line, sizeof(line)) || std::sscanf(line, "%255s%255s%255s", x, y, z) != 3) return 1;
    text[i] = std::string(x) + " " + y + " " + z;
    points[3 * i] = std::strtof(x, nullptr);
    points[3 * i + 1] = std::strtof(y, nullptr);
    points[3 * i + 2] = std::strtof(z, nullptr);
  }
  std::vector<int32_t> faces(3 * nfaces);
  for (long i = 0; i < nfaces; i++) {
    int n;
    // A quad such as "4 0 1 2 3" also yields four numbers, so n is tested as well. Anything after
    // the third index, such as a colour, is ignored.
    if (!NextLine(in, line, sizeof(line)) ||
        std::sscanf(line, "%d%d%d%d", &n, &faces[3 * i], &faces[3 * i + 1], &faces[3 * i + 2]) != 4 || n != 3) {
      std::fprintf(stderr, "face %ld is not a triangle\n", i);
      return 1;
    }
  }
  std::fclose(in);

  FILE *ply = std::fopen(argv[2], "wb");
  if (!ply) return 1;
  std::fprintf(ply, "ply\nformat binary_little_endian 1.0\nelement vertex %ld\nproperty float x\nproperty float y\n"
                    "property float z\nelement face %ld\nproperty list uchar int vertex_indices\nend_header\n",
               nvertices, nfaces);
  std::fwrite(points.data(), sizeof(float), points.size(), ply);  // this machine is little-endian
  for (long i = 0; i < nfaces; i++) {
    // The header declares the list as uchar count and int indices, so each face takes 1 + 12 bytes
    // without padding.
    std::fputc(3, ply);
    std::fwrite(&faces[3 * i], sizeof(int32_t), 3, ply);
  }
  std::fclose(ply);

  FILE *obj = std::fopen(argv[3], "w");
  if (!obj) return 1;
  for (const std::string &coordinates : text) std::fprintf(obj, "v %s\n", coordinates.c_str());
  // OBJ counts vertices from 1, so the face 0 1 2 is written as 1 2 3.
  for (long i = 0; i < nfaces; i++) std::fprintf(obj, "f %d %d %d\n", faces[3 * i] + 1, faces[3 * i + 1] + 1, faces[3 * i + 2] + 1);
  std::fclose(obj);

  if (argc == 5) {
    FILE *stl = std::fopen(argv[4], "wb");
    if (!stl) return 1;
    // The header is exactly 80 bytes, the rest of the array being zero. It must not begin with
    // "solid", the word that opens a text STL.
    char header[80] = "binary STL written by convert_off";
    const uint32_t count = static_cast<uint32_t>(nfaces);
    std::fwrite(header, 1, sizeof(header), stl);
    std::fwrite(&count, sizeof(count), 1, stl);  // little-endian, as the floats
    for (long i = 0; i < nfaces; i++) {
      // Values 0 to 2 are the normal, left zero, and corner k starts at 3 + 3 * k: the y of the
      // last corner goes to facet[10].
      float facet[12] = {0, 0, 0};
      for (int k = 0; k < 3; k++)
        for (int axis = 0; axis < 3; axis++) facet[3 + 3 * k + axis] = points[3 * faces[3 * i + k] + axis];
      const uint16_t attributes = 0;
      std::fwrite(facet, sizeof(float), 12, stl);
      // Written apart from the floats, so that a facet takes 48 + 2 = 50 bytes, as the format
      // demands, with no struct padding.
      std::fwrite(&attributes, sizeof(attributes), 1, stl);
    }
    std::fclose(stl);
  }
  return 0;
}
