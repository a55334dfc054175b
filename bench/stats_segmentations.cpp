// Writes the inputs of the statistics benchmark for a triangle OFF mesh:
// N seeded region-grown segmentations (<id>_<i>.seg, about `segments`
// segments each) and a curvature file of six numbers per vertex.
//   stats_segmentations <mesh.off> <out dir> <id> <N> <segments> <curvature file>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

// Reads the mesh, links faces that share an edge, floods the faces from random seeds once per
// segment file, and ends with the curvature file. Vertex coordinates are parsed only to get past
// them; later steps need just the vertex count. Each segment file has a generator seeded from its
// own index, so its contents do not depend on how many files are asked for.
int main(int argc, char **argv)
{
  if (argc != 7) {
    std::fprintf(stderr, "Usage: stats_segmentations <mesh.off> <out dir> <id> <N> <segments> <curvature file>\n");
    return 1;
  }
  FILE *in = std::fopen(argv[1], "r");
  int nvertices = 0, nfaces = 0, nedges = 0;
  if (!in || std::fscanf(in, "OFF %d %d %d", &nvertices, &nfaces, &nedges) != 3) {
    std::fprintf(stderr, "Cannot read %s\n", argv[1]);
    return 1;
  }
  for (int v = 0; v < nvertices; v++) {
    double x, y, z;
    if (std::fscanf(in, "%lf %lf %lf", &x, &y, &z) != 3) return 1;
  }
  std::vector<int> corners(3 * static_cast<size_t>(nfaces));
  for (int f = 0; f < nfaces; f++) {
    int n;
    if (std::fscanf(in, "%d %d %d %d", &n, &corners[3 * f], &corners[3 * f + 1], &corners[3 * f + 2]) != 4 || n != 3)
      return 1;
  }
  std::fclose(in);

  // Faces beside each face, through shared edges.
  std::vector<std::vector<int>> neighbours(nfaces);
  std::unordered_map<long long, int> first_face;
  first_face.reserve(3 * static_cast<size_t>(nfaces));
  for (int f = 0; f < nfaces; f++) {
    for (int k = 0; k < 3; k++) {
      long long a = corners[3 * f + k], b = corners[3 * f + (k + 1) % 3];
      // One number per undirected edge, unique while indices stay below nvertices: with 100
      // vertices, 3-7 and 7-3 both give 307.
      long long key = std::min(a, b) * nvertices + std::max(a, b);
      // The map keeps the first face seen on an edge. Where three faces meet, the second and third
      // are each linked to the first but not to one another.
      auto found = first_face.emplace(key, f);
      if (!found.second) {
        neighbours[f].push_back(found.first->second);
        neighbours[found.first->second].push_back(f);
      }
    }
  }

  const int count = std::atoi(argv[4]), nsegments = std::atoi(argv[5]);
  for (int i = 0; i < count; i++) {
    std::mt19937 random(1000 + i);
    std::vector<int> ids(nfaces, -1);
    std::deque<int> queue;
    for (int s = 0; s < nsegments; s++) {
      int seed = static_cast<int>(random() % nfaces);
      // A face drawn twice keeps its first id, and the later id goes unused, so a file can hold
      // fewer than nsegments segments.
      if (ids[seed] >= 0) continue;
      ids[seed] = s;
      queue.push_back(seed);
    }
    // Grow all regions together, a random neighbour order keeping the
    // fronts ragged.
    while (!queue.empty()) {
      int f = queue.front();
      queue.pop_front();
      // Shuffling a copy leaves the shared lists in their order; otherwise each file would depend
      // on those made before it.
      std::vector<int> around = neighbours[f];
      std::shuffle(around.begin(), around.end(), random);
      for (int g : around) {
        if (ids[g] >= 0) continue;
        // Labelling a face as it is queued, not when it is taken out, lets it enter the queue only
        // once.
        ids[g] = ids[f];
        queue.push_back(g);
      }
    }
    std::string path = std::string(argv[2]) + "/" + argv[3] + "_" + std::to_string(i) + ".seg";
    FILE *out = std::fopen(path.c_str(), "w");
    if (!out) return 1;
    // Faces in a part of the mesh that no seed landed in are still -1 and are written as segment
    // 0.
    for (int id : ids) std::fprintf(out, "%d\n", id < 0 ? 0 : id);
    std::fclose(out);
  }

  FILE *out = std::fopen(argv[6], "w");
  if (!out) return 1;
  // A separate generator keeps the curvature numbers independent of the segment count and the
  // number of files.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> number(-2, 2);
  for (int v = 0; v < nvertices; v++)
    std::fprintf(out, "%.6g %.6g %.6g %.6g %.6g %.6g\n", number(random), number(random), number(random),
                 number(random), number(random), number(random));
  return std::fclose(out) == 0 ? 0 : 1;
}
