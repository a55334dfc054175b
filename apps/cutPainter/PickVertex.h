// Picking the mesh vertex under the pointer through GL's selection buffer.
#pragma once

#include <mora/R3Mesh.h>
#include <mora/R3Viewer.h>

namespace mora {

// The corner nearest to (x, y) (window pixels, y from the bottom) of the face
// nearest to the viewer under that pixel; null when the pixel is outside the
// width x height window ("Pick point outside viewport" on stdout) or no face
// lies under it. Leaves the viewport at the window and the projection with
// the pick matrix in it: the next frame loads its camera afresh. pickedFace,
// when given, receives the face (null with the vertex).
R3MeshVertex *PickVertex(R3Mesh &mesh, const R3Viewer &viewer, int x, int y, int width, int height,
                         R3MeshFace **pickedFace = nullptr);

// Selection mode over the pixel (x, y) of the width x height window: the
// buffer of bufferSize entries, an empty name stack under name 0, the pick
// matrix times the camera's projection, the camera's model-view, the window's
// viewport (read back into viewport), colour and depth cleared.
void StartPickSelection(unsigned int *buffer, int bufferSize, const R3Viewer &viewer, int x, int y, int width,
                        int height, int viewport[4]);

// The corner of the face whose window position, through the viewer's camera
// without a pick matrix and the given viewport, is nearest to (x, y); the
// first wins ties. Loads the camera into GL.
R3MeshVertex *CornerNearestOnScreen(R3MeshFace *face, const R3Viewer &viewer, const int viewport[4], int x, int y);

}  // namespace mora
