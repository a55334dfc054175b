// Small meshes and helpers shared by the regionStats end-to-end tests.
#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"

namespace mora {

// A regular octahedron around the origin; faces 0-3 above the equator,
// 4-7 below, all pointing outwards.
extern const char *const octahedron_off;

// A torus of m x n quads (major radius 2, minor 1), each split into the
// triangles (a, b, c), (a, c, d); the cell (i, j) is faces 2(i n + j) and
// 2(i n + j) + 1, listed in cell order.
std::string TorusOff(int m, int n);

// One segment id per line.
std::string SegFile(const std::vector<int> &ids);

// Runs regionStats in dir with the segment files dir/segs/<id>_<i>.seg and
// the statistics in dir/stats; the extra words follow.
ProgramResult RunStats(const ScratchDir &dir, const std::string &mesh, const std::string &id, int nfiles,
                       const std::vector<std::string> &extra);

// Writes the segment files <id>_0.seg, <id>_1.seg, ... into dir/segs.
void WriteSegmentations(const ScratchDir &dir, const std::string &id, const std::vector<std::vector<int>> &ids);


std::vector<std::string> Lines(const std::string &text);

}  // namespace mora
