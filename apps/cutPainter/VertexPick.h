// The parts of picking a vertex under the pointer that need no GL: the
// window bounds check, the choice among selection hits, and the corner of
// the picked face nearest to the pointer.
#pragma once

#include <mora/R2Point.h>
#include <mora/R3Mesh.h>

namespace mora {

// True when (x, y) lies in the width x height window; otherwise prints
// "Pick point outside viewport" on stdout and returns false.
bool PickPointInsideWindow(int x, int y, int width, int height);

// The name chosen among the nhits records of a selection buffer of
// bufferSize entries (each record: name count, minimum depth, maximum depth,
// names): the first hit is kept and a later one replaces it when its minimum
// depth is below half the kept one's minimum plus half its maximum. 0 when
// no hit carries a name or a record runs past the buffer.
unsigned int ChooseSelectionHit(const unsigned int *buffer, int bufferSize, int nhits);

// The face a selection name stands for (name i + 1 for face i); null for 0
// or a name beyond the faces.
R3MeshFace *PickedFace(const R3Mesh &mesh, unsigned int name);

// The corner of the face whose window position (corners[k] is where
// face->vertex[k] projects) is nearest to (x, y); the first wins ties.
R3MeshVertex *NearestCorner(R3MeshFace *face, const R2Point corners[3], double x, double y);

}  // namespace mora
