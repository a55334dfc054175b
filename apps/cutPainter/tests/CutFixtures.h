// The small meshes of FixtureMeshes.h loaded the way the tool loads them,
// and checkers of the cut table's and the segmentation's invariants.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Anchors.h"
#include "CutPainterState.h"
#include "CutSegment.h"
#include "FixtureMeshes.h"
#include "TestSupport.h"

namespace mora {

// A tool state loaded from the mesh written into dir as name, with the
// segment file beside it.
inline bool LoadFixture(CutPainterState &state, const ScratchDir &dir, const FixtureMesh &mesh,
                        const std::string &name = "mesh.ply")
{
  WriteFile(dir / name, PlyText(mesh));
  state.segmentPath = dir / "out.seg";
  return LoadCutPainterMesh(state, (dir / name).c_str()) == 0;
}

inline std::vector<int> FaceSegments(const CutPainterState &state) { return FaceIds(state.segmentation); }

// Every record in use: n >= 2 anchors have n paths, path k joining anchors k
// and k + 1 mod n (in either direction) over mesh edges whose lengths add up
// to the path's length.
inline void ExpectCutTableConsistent(const CutPainterState &state)
{
  ASSERT_GE(state.ncuts, 1);
  ASSERT_LE(state.ncuts, MAX_CUTS);
  ASSERT_LT(state.currentCut, state.ncuts);
  for (int k = 0; k < state.ncuts; k++) {
    const CutRecord &cut = state.cuts[k];
    const int n = cut.anchors.NEntries();
    ASSERT_EQ(static_cast<int>(cut.paths.size()), n >= 2 ? n : 0) << "record " << k;
    for (int i = 0; i < static_cast<int>(cut.paths.size()); i++) {
      const VertexPath &path = *cut.paths[i].get();
      ASSERT_GE(path.vertices.NEntries(), 2);
      R3MeshVertex *a = cut.anchors.Kth(i), *b = cut.anchors.Kth((i + 1) % n);
      R3MeshVertex *head = path.vertices.Head(), *tail = path.vertices.Tail();
      EXPECT_TRUE((head == a && tail == b) || (head == b && tail == a)) << "record " << k << " path " << i;
      double length = 0;
      for (int j = 0; j + 1 < path.vertices.NEntries(); j++) {
        R3MeshEdge *edge = state.mesh->EdgeBetween(path.vertices.Kth(j), path.vertices.Kth(j + 1));
        ASSERT_TRUE(edge) << "path " << i << " leaves the edges at " << j;
        length += R3Distance(edge->vertex[0]->position, edge->vertex[1]->position);
      }
      EXPECT_NEAR(path.length, length, 1e-12 * (1 + length));
    }
  }
}

// Every face is listed once, in face order, in the segment its position
// names, the segments' ids differ, every segment's face count is the number
// of its faces and its area the sum of its faces' areas, and it has a
// parent record and a colour.
inline void ExpectSegmentationConsistent(const CutPainterState &state)
{
  const SegmentLabels &segmentation = state.segmentation;
  const int nsegments = segmentation.NSegments();
  ASSERT_EQ(static_cast<int>(state.parents.size()), nsegments);
  ASSERT_EQ(static_cast<int>(state.colours.size()), nsegments);
  std::vector<int> ids = segmentation.segmentId;
  std::sort(ids.begin(), ids.end());
  EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end());
  ASSERT_EQ(static_cast<int>(segmentation.segmentStart.size()), nsegments + 1);
  int listed = 0;
  for (int s = 0; s < nsegments; s++) {
    double area = 0;
    const int begin = segmentation.segmentStart[s], end = segmentation.segmentStart[s + 1];
    EXPECT_EQ(end - begin, segmentation.segmentFaceCount[s]) << "segment " << s;
    for (int i = begin; i < end; i++) {
      const int face = segmentation.segmentFaces[i];
      EXPECT_EQ(segmentation.faceSegment[face], s);
      if (i > begin) {
        EXPECT_LT(segmentation.segmentFaces[i - 1], face) << "segment " << s;
      }
      area += FaceArea(state.mesh->faces.Kth(face));
    }
    EXPECT_NEAR(segmentation.segmentArea[s], area, 1e-12 * (1 + area)) << "segment " << s;
    listed += end - begin;
  }
  EXPECT_EQ(listed, state.mesh->faces.NEntries());
}

}  // namespace mora
