// Helpers shared by the measures.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ElapsedTimer.h"
#include "Segmentation.h"

// The position of a face's segment in its segmentation. Per-segment tables
// are indexed by it, never by the ids read from the file, which need not be
// 0 to k-1.
inline int SegmentIndex(const R3MeshFace *face) { return static_cast<const Segment *>(face->data)->index; }

// One cell of the contingency table of A and B that holds faces: its segment
// positions, its face count and the area of its faces (taken from A's mesh).
struct ContingencyCell {
  int a, b;
  int count;
  double area;
};

// The cells that hold faces, row by row and by ascending column within a row;
// within a cell the face areas are added in face order. Cells without faces
// add nothing to any sum or maximum of the measures, so keeping only these
// gives the numbers of the full nA x nB table in at most F cells.
inline std::vector<ContingencyCell> ContingencyCells(const Segmentation &A, const Segmentation &B, bool withAreas)
{
  const int nb = B.segments.NEntries();
  const PtrArray<R3MeshFace> &faces_b = B.mesh->faces;
  std::vector<int> row_of(nb, -1), cell_of(nb);
  std::vector<ContingencyCell> cells;
  for (int a = 0; a < A.segments.NEntries(); a++) {
    // A segment lists its faces in face order.
    const PtrArray<R3MeshFace> &faces = A.segments.Kth(a)->faces;
    size_t row_start = cells.size();
    for (int k = 0; k < faces.NEntries(); k++) {
      const R3MeshFace *face = faces.Kth(k);
      int b = SegmentIndex(faces_b.Kth(face->id));
      if (row_of[b] != a) {
        row_of[b] = a;
        cell_of[b] = static_cast<int>(cells.size() - row_start);
        cells.push_back({a, b, 0, 0.0});
      }
      ContingencyCell &cell = cells[row_start + cell_of[b]];
      cell.count++;
      if (withAreas) cell.area += FaceArea(face);
    }
    // Put the row's cells in column order.
    std::sort(cells.begin() + row_start, cells.end(),
              [](const ContingencyCell &x, const ContingencyCell &y) { return x.b < y.b; });
  }
  return cells;
}

inline void PrintTime(const ElapsedTimer &timer)
{
  std::printf("  Time = %.2f seconds\n", timer.Elapsed());
  std::fflush(stdout);
}
