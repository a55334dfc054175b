#include "CutPainterState.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <mora/OutputFile.h>
#include <mora/Report.h>
#include <mora/Segmentation.h>

namespace mora {

void CutRecord::Empty()
{
  paths.clear();
  anchors.Empty();
}

const MeshGraph &CutPainterState::Graph()
{
  if (!graph)
    graph = std::make_unique<MeshGraph>(*mesh, MeshGraph::FACE_AREAS | MeshGraph::VERTEX_EDGES |
                                                   MeshGraph::FACE_NEIGHBOURS);
  return *graph;
}

ShortestPathSearch &CutPainterState::Search()
{
  if (!search) search = std::make_unique<ShortestPathSearch>(Graph());
  return *search;
}

void PrintDebug(const CutPainterState &state, const char *message)
{
  if (state.debug) std::printf("%s", message);
}

bool LoadCutPainterMesh(CutPainterState &state, const char *meshPath)
{
  state.mesh = LoadMesh(meshPath, state.reports);
  if (!state.mesh) return false;
  std::unique_ptr<SegmentLabels> segmentation = BuildSegmentation(*state.mesh, state.reports);
  if (!segmentation) return false;
  state.segmentation = std::move(*segmentation);
  // From here on a segment's number is its position, whatever its id was.
  for (int s = 0; s < state.segmentation.NSegments(); s++) state.segmentation.segmentId[s] = s;
  state.parents.assign(state.segmentation.NSegments(), -1);
  state.faceMark.assign(state.mesh->faces.NEntries(), 0);
  state.edgeMark.assign(state.mesh->edges.NEntries(), 0);
  return true;
}

void PrepareSearchAndCut(CutPainterState &state) { state.Search().Prepare(); }

bool SaveSegmentation(CutPainterState &state)
{
  OutputFile out(state.segmentPath);
  const bool opened = out.IsOpen();
  for (int segment : state.segmentation.faceSegment) {
    out.Integer(segment);
    out.Char('\n');
  }
  if (opened && out.Close()) return true;
  ReportWarning(state.reports, "Unable to write segment file %s", state.segmentPath.c_str());
  return false;
}

}  // namespace mora
