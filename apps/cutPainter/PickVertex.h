// Picking the mesh vertex under the pointer through GL's selection buffer.
#pragma once

#include "R3Mesh.h"
#include "R3Viewer.h"

// The corner nearest to (x, y) (window pixels, y from the bottom) of the face
// nearest to the viewer under that pixel; null when the pixel is outside the
// width x height window ("Pick point outside viewport" on stdout) or no face
// lies under it. Leaves the viewport at the window and the projection with
// the pick matrix in it: the next frame loads its camera afresh.
R3MeshVertex *PickVertex(R3Mesh &mesh, const R3Viewer &viewer, int x, int y, int width, int height);
