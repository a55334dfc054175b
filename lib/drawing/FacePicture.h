// Pictures of a mesh whose faces each have a colour, made offscreen
// (OffscreenContext): one or more views tiled in one image, the camera of
// each fitted to the mesh's bounding box, both sides of every face lit,
// and lines (segment boundaries) over the faces.
//
// Views are orthographic, so the box fits its tile exactly and the views
// of one mesh in pictures of the same size match pixel for pixel whatever
// the colours. The mesh's +y is up and +z faces the viewer of the front
// view. Lighting is one white light from the viewer, with flat shading: a
// face of colour c whose unit normal n makes the angle a with the view
// direction is drawn in c * (PICTURE_AMBIENT + PICTURE_DIFFUSE * |cos a|),
// from either side, so a face turned to the viewer shows c itself and a
// mesh whose faces point inwards is lit like any other.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <mora/R2Raster.h>
#include <mora/R3Box.h>
#include <mora/R3Mesh.h>
#include <mora/R3Vector.h>

namespace mora {

constexpr float PICTURE_AMBIENT = 0.3f;
constexpr float PICTURE_DIFFUSE = 0.7f;

// A direction to look at the mesh from.
struct PictureView {
  std::string name;
  R3Vector towards;  // the viewing direction (from the camera to the mesh)
  R3Vector up;       // the image's up, made perpendicular to towards
};

// "front" (looking along -z), "back" (+z), "side" (from +x, along -x),
// "top" (from +y, the front at the bottom of the image), "bottom", and
// "iso" (from the corner +x +y +z, up +y). False for any other name.
bool NamedPictureView(const std::string &name, PictureView &view);
// n views around the up axis (+y) from 35.26 degrees above, every
// 360 / n degrees, the first from the corner +x +z: the first is "iso".
std::vector<PictureView> TurntableViews(int n);

// An orthographic camera: right, up and back are orthonormal, back pointing
// to the viewer. The picture spans centre +- halfWidth along right and
// +- halfHeight along up, and the depths from near to far, measured from
// centre along the viewing direction (-back).
struct OrthoCamera {
  R3Point centre;
  R3Vector right, up, back;
  double halfWidth = 1, halfHeight = 1;
  double near = -1, far = 1;
};

// The camera of the view that fits the box (its eight corners, 5 % to
// spare across) in a tile of the given width / height.
OrthoCamera FitOrthoCamera(const R3Box &box, const PictureView &view, double aspect);

// Where view k of n lies in a picture of width x height: a grid of
// ceil(sqrt(n)) columns and as many rows as it takes, views in reading order
// (left to right, top to bottom). y counts from the bottom, as rasters do.
struct PictureTile {
  int x = 0, y = 0, width = 0, height = 0;
};
std::vector<PictureTile> PictureTiles(int nviews, int width, int height);

using Rgb = std::array<unsigned char, 3>;

// The colour that stands for face f in a picture of face ids: f + 1 as a
// 24-bit red, green, blue value (0 is no face).
inline Rgb FaceIdColour(int f)
{
  const unsigned v = static_cast<unsigned>(f) + 1;
  return {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

// How the faces of a picture are drawn, apart from their colours.
struct PictureStyle {
  bool lighting = true;  // off: every face in its colour as given
  Rgb background{255, 255, 255};
  bool lines = false;    // lines are drawn over the faces
  Rgb lineColour{0, 0, 0};
  float lineWidth = 1;   // in pixels
  // Off: faces with no pixel centre inside are left out before GL sees
  // them, which changes no pixel (they draw nothing) but spares GL most
  // faces of a big mesh. On: GL is given every face.
  bool allFaces = false;
};

struct FacePictureScene {
  const R3Mesh *mesh = nullptr;  // the painter's mesh (SetMesh)
  std::vector<Rgb> faceColour;   // one per face, in face order
  // With the style's lines: lines from vertex[0] to vertex[1] of these
  // edges (by id), drawn over the faces where they are not hidden.
  std::vector<int> lineEdges;
};

// Draws pictures of one mesh in one layout. Prepare makes the offscreen
// contexts of the tiles and has the renderer compile its drawing for a
// style, which takes a while and needs no mesh; SetMesh lays out the mesh's
// faces for drawing. The two may run at the same time on two threads, so
// that a program prepares while it reads the mesh and lays it out while it
// works out the colours. Draw then draws each view on a thread of its own
// (ThreadCount), faces in face order, the nearest one showing, with the same
// pixels at every thread count; in any style (one Prepare has not seen is
// compiled on its first use).
class FacePicturePainter {
public:
  FacePicturePainter();
  ~FacePicturePainter();
  FacePicturePainter(const FacePicturePainter &) = delete;
  FacePicturePainter &operator=(const FacePicturePainter &) = delete;

  // False, with why in error, when the offscreen renderer cannot draw the
  // views in a picture of width x height. The style is the one to compile.
  bool Prepare(const std::vector<PictureView> &views, int width, int height, const PictureStyle &style,
               std::string &error);
  // The mesh whose faces Draw draws; it must stay unchanged while the
  // painter draws it. False, with why in error, when its bounding box is not
  // finite.
  bool SetMesh(const R3Mesh &mesh, std::string &error);
  // Draws the views of the mesh, its faces in their colours, into a raster
  // of width x height x 3 components (row size 3 * width). False, with why
  // in error, when it cannot (nothing prepared or no mesh, a colour per
  // face missing).
  bool Draw(const FacePictureScene &scene, const PictureStyle &style, R2Raster &picture, std::string &error);

private:
  struct Prepared;
  struct Faces;
  std::unique_ptr<Prepared> prepared;
  std::unique_ptr<Faces> faces;
  int layouts = 0;  // the preparations made
};

// Prepare and Draw in one.
bool DrawFacePicture(const FacePictureScene &scene, const std::vector<PictureView> &views, int width, int height,
                     const PictureStyle &style, R2Raster &picture, std::string &error);

}  // namespace mora
