#include "CutPainterState.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <mora/Report.h>

namespace mora {

void CutRecord::Empty()
{
  for (int i = 0; i < paths.NEntries(); i++) delete paths.Kth(i);
  paths.Empty();
  anchors.Empty();
}

void PrintDebug(const CutPainterState &state, const char *message)
{
  if (state.debug) std::printf("%s", message);
}

bool LoadCutPainterMesh(CutPainterState &state, const char *meshPath)
{
  state.segmentation.reset();
  state.mesh.reset(LoadMesh(meshPath));
  if (!state.mesh) return false;
  state.segmentation.reset(BuildSegmentation(state.mesh.get()));
  if (!state.segmentation) return false;
  RenumberSegments(*state.segmentation);
  return true;
}

void PrepareSearchAndCut(CutPainterState &state)
{
  state.search.Prepare(state.mesh.get());
  state.cutGraph.Build(*state.mesh);
}

void RenumberSegments(Segmentation &segmentation)
{
  for (int s = 0; s < segmentation.segments.NEntries(); s++) {
    Segment *segment = segmentation.segments.Kth(s);
    for (int i = 0; i < segment->faces.NEntries(); i++) segment->faces.Kth(i)->segment = segment->index;
  }
}

bool SaveSegmentation(const CutPainterState &state)
{
  const char *path = state.segmentPath.c_str();
  FILE *file = std::fopen(path, "w");
  bool written = file != nullptr;
  if (file) {
    const R3Mesh &mesh = *state.mesh;
    for (int i = 0; i < mesh.faces.NEntries(); i++) std::fprintf(file, "%d\n", mesh.faces.Kth(i)->segment);
    if (std::ferror(file)) written = false;
    if (std::fclose(file) != 0) written = false;
  }
  if (!written) ReportWarning("Unable to write segment file %s", path);
  return written;
}

}  // namespace mora
