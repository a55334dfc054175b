#include <mora/FacePicture.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <GL/gl.h>

#include <mora/BlockMemory.h>
#include <mora/OffscreenContext.h>
#include <mora/Parallel.h>
#include <mora/R3Plane.h>

namespace mora {

bool NamedPictureView(const std::string &name, PictureView &view)
{
  const double c = 1 / std::sqrt(3.0);
  static const struct {
    const char *name;
    R3Vector towards, up;
  } views[] = {
    {"front", R3Vector(0, 0, -1), R3Vector(0, 1, 0)},  {"back", R3Vector(0, 0, 1), R3Vector(0, 1, 0)},
    {"side", R3Vector(-1, 0, 0), R3Vector(0, 1, 0)},   {"top", R3Vector(0, -1, 0), R3Vector(0, 0, -1)},
    {"bottom", R3Vector(0, 1, 0), R3Vector(0, 0, 1)},  {"iso", R3Vector(-c, -c, -c), R3Vector(0, 1, 0)},
  };
  for (const auto &named : views) {
    if (name == named.name) {
      view = {named.name, named.towards, named.up};
      return true;
    }
  }
  return false;
}

std::vector<PictureView> TurntableViews(int n)
{
  std::vector<PictureView> views;
  const double pi = 3.14159265358979323846;
  const double elevation = std::atan(1 / std::sqrt(2.0));  // that of the corner +x +y +z
  for (int k = 0; k < n; k++) {
    const double azimuth = pi / 4 + 2 * pi * k / n;
    const R3Vector from(std::sin(azimuth) * std::cos(elevation), std::sin(elevation),
                        std::cos(azimuth) * std::cos(elevation));
    views.push_back({"turntable " + std::to_string(k + 1) + " of " + std::to_string(n), -from, R3Vector(0, 1, 0)});
  }
  return views;
}

OrthoCamera FitOrthoCamera(const R3Box &box, const PictureView &view, double aspect)
{
  OrthoCamera camera;
  R3Vector towards = view.towards;
  towards.Normalize();
  R3Vector right = towards.Cross(view.up);
  if (right.Length() < 1e-9) right = towards.Cross(std::fabs(towards.y) < 0.9 ? R3Vector(0, 1, 0) : R3Vector(0, 0, 1));
  right.Normalize();
  R3Vector up = right.Cross(towards);
  up.Normalize();
  camera.right = right;
  camera.up = up;
  camera.back = -towards;
  camera.centre = R3Point((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2);

  // The box's corners lie symmetrically about its centre: the largest
  // coordinate of any corner along each axis is the half extent there.
  double extent[3] = {0, 0, 0};
  for (int octant = 0; octant < 8; octant++) {
    const R3Vector offset = box.CornerByOctant(octant) - camera.centre;
    extent[0] = std::max(extent[0], std::fabs(offset.Dot(right)));
    extent[1] = std::max(extent[1], std::fabs(offset.Dot(up)));
    extent[2] = std::max(extent[2], std::fabs(offset.Dot(towards)));
  }
  double halfWidth = std::max(extent[0], extent[1] * aspect) * 1.05;
  if (!(halfWidth > 0)) halfWidth = 1;  // a box of one point
  camera.halfWidth = halfWidth;
  camera.halfHeight = halfWidth / aspect;
  const double spare = 0.01 * std::max({extent[2], camera.halfWidth, camera.halfHeight});
  camera.near = -extent[2] - spare;
  camera.far = extent[2] + spare;
  return camera;
}

std::vector<PictureTile> PictureTiles(int nviews, int width, int height)
{
  std::vector<PictureTile> tiles;
  if (nviews < 1) return tiles;
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(nviews)) - 1e-9));
  const int rows = (nviews + columns - 1) / columns;
  for (int k = 0; k < nviews; k++) {
    const int column = k % columns, row = k / columns;
    PictureTile tile;
    tile.x = static_cast<int>(static_cast<long long>(column) * width / columns);
    tile.width = static_cast<int>(static_cast<long long>(column + 1) * width / columns) - tile.x;
    const int top = static_cast<int>(static_cast<long long>(row) * height / rows);
    const int bottom = static_cast<int>(static_cast<long long>(row + 1) * height / rows);
    tile.y = height - bottom;
    tile.height = bottom - top;
    tiles.push_back(tile);
  }
  return tiles;
}

namespace {

// What GL reads for each corner of a face.
struct Corner {
  GLfloat normal[3];
  GLfloat position[3];
  GLubyte colour[4];
};

// The corners of all faces, in memory of the library's large blocks: the
// pages of a buffer of millions of corners come in large steps, ahead of
// the writes.
class CornerBuffer {
public:
  explicit CornerBuffer(size_t count)
      : count(count), corners(static_cast<Corner *>(AllocateBlock(count * sizeof(Corner))))
  {
  }
  ~CornerBuffer() { FreeBlock(corners, count * sizeof(Corner)); }
  CornerBuffer(const CornerBuffer &) = delete;
  CornerBuffer &operator=(const CornerBuffer &) = delete;
  Corner *Data() const { return corners; }
  size_t Size() const { return count; }

private:
  size_t count;
  Corner *corners;
};

// Positions are sent as floats relative to the box's centre, so that a mesh
// far from the origin keeps its detail.
void SetPosition(GLfloat *out, const R3Point &p, const R3Point &origin)
{
  out[0] = static_cast<GLfloat>(p.x - origin.x);
  out[1] = static_cast<GLfloat>(p.y - origin.y);
  out[2] = static_cast<GLfloat>(p.z - origin.z);
}

// Every face's corners in the order GL draws a polygon of three corners
// (1, 2, 0), each with the face's unit normal; their colours come later.
void FillCorners(const R3Mesh &mesh, const R3Point &origin, Corner *corners)
{
  const int nfaces = mesh.faces.NEntries();
  const int chunk = 1 << 14;
  ParallelFor((nfaces + chunk - 1) / chunk, [&](int c) {
    for (int f = c * chunk; f < nfaces && f < (c + 1) * chunk; f++) {
      const R3MeshFace *face = mesh.faces.Kth(f);
      const R3Plane plane(face->vertex[0]->position, face->vertex[1]->position, face->vertex[2]->position);
      Corner *out = &corners[static_cast<size_t>(f) * 3];
      for (int corner : {1, 2, 0}) {
        out->normal[0] = static_cast<GLfloat>(plane.a);
        out->normal[1] = static_cast<GLfloat>(plane.b);
        out->normal[2] = static_cast<GLfloat>(plane.c);
        SetPosition(out->position, face->vertex[corner]->position, origin);
        out->colour[3] = 255;
        out++;
      }
    }
  });
}

void FillColours(const std::vector<Rgb> &faceColour, Corner *corners)
{
  const int nfaces = static_cast<int>(faceColour.size());
  const int chunk = 1 << 16;
  ParallelFor((nfaces + chunk - 1) / chunk, [&](int c) {
    for (int f = c * chunk; f < nfaces && f < (c + 1) * chunk; f++) {
      Corner *out = &corners[static_cast<size_t>(f) * 3];
      for (int k = 0; k < 3; k++) std::copy(faceColour[f].begin(), faceColour[f].end(), out[k].colour);
    }
  });
}

std::vector<GLfloat> LineEnds(const FacePictureScene &scene, const R3Point &origin)
{
  std::vector<GLfloat> ends(scene.lineEdges.size() * 6);
  for (size_t k = 0; k < scene.lineEdges.size(); k++) {
    const R3MeshEdge *edge = scene.mesh->edges.Kth(scene.lineEdges[k]);
    SetPosition(&ends[k * 6], edge->vertex[0]->position, origin);
    SetPosition(&ends[k * 6 + 3], edge->vertex[1]->position, origin);
  }
  return ends;
}

void SetUpLighting()
{
  // The light is placed while the model-view matrix is the identity: it
  // shines along the view, from the viewer.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLfloat none[4] = {0, 0, 0, 1};
  const GLfloat ambient[4] = {PICTURE_AMBIENT, PICTURE_AMBIENT, PICTURE_AMBIENT, 1};
  const GLfloat diffuse[4] = {PICTURE_DIFFUSE, PICTURE_DIFFUSE, PICTURE_DIFFUSE, 1};
  const GLfloat direction[4] = {0, 0, 1, 0};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glLightfv(GL_LIGHT0, GL_AMBIENT, none);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, none);
  glLightfv(GL_LIGHT0, GL_POSITION, direction);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
}

// The state every view is drawn in, set once per context.
void SetUpStyle(const PictureStyle &style, int width, int height)
{
  glViewport(0, 0, width, height);
  glClearColor(style.background[0] / 255.0f, style.background[1] / 255.0f, style.background[2] / 255.0f, 1);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  // Every corner of a face has its colour and normal: flat shading draws
  // exactly the colour lighting gives the last one.
  glShadeModel(GL_FLAT);
  if (style.lighting) SetUpLighting();
  else glDisable(GL_LIGHTING);
  glLineWidth(style.lineWidth);
  // The faces are pushed back a little, so that lines on them win the depth
  // test wherever the faces are seen.
  glPolygonOffset(1, 1);
}

void LoadCamera(const OrthoCamera &camera, const R3Point &origin)
{
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-camera.halfWidth, camera.halfWidth, -camera.halfHeight, camera.halfHeight, camera.near, camera.far);
  // Eye coordinates of a position sent relative to origin: the rows right,
  // up and back applied to (p - origin) + (origin - centre).
  const R3Vector shift = origin - camera.centre;
  const R3Vector *axes[3] = {&camera.right, &camera.up, &camera.back};
  GLdouble matrix[16] = {0};
  for (int row = 0; row < 3; row++) {
    matrix[0 * 4 + row] = axes[row]->x;
    matrix[1 * 4 + row] = axes[row]->y;
    matrix[2 * 4 + row] = axes[row]->z;
    matrix[3 * 4 + row] = axes[row]->Dot(shift);
  }
  matrix[15] = 1;
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(matrix);
}

// The faces of a view that GL is given, in chunks of consecutive faces:
// for each chunk, the corners (3 f, 3 f + 1, 3 f + 2) of its faces that
// can show, in face order.
constexpr int KEEP_CHUNK = 1 << 16;
using KeptCorners = std::vector<std::vector<GLuint>>;

// Whether the point (x, y) lies in the triangle widened by spare: within
// spare of the inner side of each edge, the triangle taken either way round
// (so a triangle of no area keeps the points within spare of it). An edge of
// no length constrains nothing.
bool InWidenedTriangle(const double (&px)[3], const double (&py)[3], double x, double y, double spare)
{
  bool inside[2] = {true, true};
  for (int k = 0; k < 3; k++) {
    const int next = (k + 1) % 3;
    const double ex = px[next] - px[k], ey = py[next] - py[k];
    const double length = std::sqrt(ex * ex + ey * ey);
    if (!(length > 0)) continue;
    const double side = (ex * (y - py[k]) - ey * (x - px[k])) / length;
    inside[0] = inside[0] && side >= -spare;
    inside[1] = inside[1] && side <= spare;
  }
  return inside[0] || inside[1];
}

// GL draws a fragment of a triangle only at a pixel centre (x + 0.5,
// y + 0.5) of the viewport inside it, so a face with no pixel centre inside
// draws nothing at all, and leaving it out changes no pixel. On a mesh of
// millions of faces most faces are that small, and GL's work goes with the
// faces it is given. The test is widened by an eighth of a pixel, far more
// than GL's float arithmetic and its snapping of corners to 1/256 pixel can
// move a corner, so no face that GL would draw is ever left out; a face
// whose box holds more than 16 pixel centres is kept untested.
void KeepCoveringFaces(const Corner *corners, int begin, int end, const OrthoCamera &camera, const R3Point &origin,
                       int width, int height, std::vector<GLuint> &kept)
{
  const double spare = 0.125;
  const R3Vector shift = origin - camera.centre;
  const double sx = width / (2 * camera.halfWidth), sy = height / (2 * camera.halfHeight);
  const double x0 = camera.right.Dot(shift) * sx + width / 2.0, y0 = camera.up.Dot(shift) * sy + height / 2.0;
  const R3Vector rx = camera.right * sx, ry = camera.up * sy;
  for (int f = begin; f < end; f++) {
    const Corner *c = corners + static_cast<size_t>(f) * 3;
    double px[3], py[3];
    for (int k = 0; k < 3; k++) {
      px[k] = x0 + rx.x * c[k].position[0] + rx.y * c[k].position[1] + rx.z * c[k].position[2];
      py[k] = y0 + ry.x * c[k].position[0] + ry.y * c[k].position[1] + ry.z * c[k].position[2];
    }
    const double xmin = std::min({px[0], px[1], px[2]}), xmax = std::max({px[0], px[1], px[2]});
    const double ymin = std::min({py[0], py[1], py[2]}), ymax = std::max({py[0], py[1], py[2]});
    // The first and last pixel centres within the widened box, in the
    // viewport. A corner that is not a number keeps its face, for GL to
    // judge.
    const double left = std::max(std::ceil(xmin - spare - 0.5), 0.0);
    const double right = std::min(std::floor(xmax + spare - 0.5), width - 1.0);
    const double bottom = std::max(std::ceil(ymin - spare - 0.5), 0.0);
    const double top = std::min(std::floor(ymax + spare - 0.5), height - 1.0);
    if (left > right || bottom > top) continue;
    bool covers = (right - left + 1) * (top - bottom + 1) > 16;
    for (double y = bottom; !covers && y <= top; y++)
      for (double x = left; !covers && x <= right; x++) covers = InWidenedTriangle(px, py, x + 0.5, y + 0.5, spare);
    if (!covers) continue;
    const GLuint first = static_cast<GLuint>(f) * 3;
    kept.insert(kept.end(), {first, first + 1, first + 2});
  }
}

// Draws the faces (all corners, or the kept ones) as triangles and then the
// line ends as lines, in the camera already loaded.
void DrawCornersAndLines(const PictureStyle &style, const Corner *corners, size_t ncorners, const KeptCorners *kept,
                         const GLfloat *lineEnds, size_t nends)
{
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (style.lines) glEnable(GL_POLYGON_OFFSET_FILL);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glNormalPointer(GL_FLOAT, sizeof(Corner), corners->normal);
  glVertexPointer(3, GL_FLOAT, sizeof(Corner), corners->position);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Corner), corners->colour);
  // In batches, so that no count passes what a GLsizei holds; the faces
  // still go in order.
  const size_t batch = size_t(1) << 24;
  if (kept) {
    for (const std::vector<GLuint> &chunk : *kept)
      if (!chunk.empty()) glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(chunk.size()), GL_UNSIGNED_INT, chunk.data());
  } else {
    for (size_t first = 0; first < ncorners; first += batch)
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(std::min(batch, ncorners - first)));
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (style.lines && nends > 0) {
    const GLboolean lit = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    glColor3ub(style.lineColour[0], style.lineColour[1], style.lineColour[2]);
    glVertexPointer(3, GL_FLOAT, 0, lineEnds);
    for (size_t first = 0; first < nends; first += batch)
      glDrawArrays(GL_LINES, static_cast<GLint>(first), static_cast<GLsizei>(std::min(batch, nends - first)));
    if (lit) glEnable(GL_LIGHTING);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glFinish();
}

}  // namespace

struct FacePicturePainter::Faces {
  const R3Mesh *mesh;
  R3Point origin;  // the box's centre, which positions are sent relative to
  CornerBuffer corners;
  // The faces each view of the layout numbered keptLayout is given: they
  // depend on the positions and the cameras only, so the pictures of one
  // mesh in one layout (its segmentations, their disagreement) share them.
  std::vector<KeptCorners> kept;
  int keptLayout = 0;
  Faces(const R3Mesh &mesh, const R3Point &origin)
      : mesh(&mesh), origin(origin), corners(static_cast<size_t>(mesh.faces.NEntries()) * 3)
  {
  }
};

struct FacePicturePainter::Prepared {
  int layout = 0;  // a number of its own among the painter's preparations
  std::vector<PictureView> views;
  std::vector<PictureTile> tiles;
  int width = 0, height = 0;
  std::vector<std::unique_ptr<OffscreenContext>> contexts;
};

FacePicturePainter::FacePicturePainter() = default;
FacePicturePainter::~FacePicturePainter() = default;

bool FacePicturePainter::Prepare(const std::vector<PictureView> &views, int width, int height,
                                 const PictureStyle &style, std::string &error)
{
  prepared.reset();
  auto made = std::make_unique<Prepared>();
  made->layout = ++layouts;
  made->views = views;
  made->width = width;
  made->height = height;
  made->tiles = PictureTiles(static_cast<int>(views.size()), width, height);
  if (made->tiles.empty()) {
    error = "a picture has at least one view";
    return false;
  }
  for (const PictureTile &tile : made->tiles) {
    if (tile.width < 1 || tile.height < 1) {
      error = std::to_string(views.size()) + " views do not fit in " + std::to_string(width) + " x " +
              std::to_string(height) + " pixels";
      return false;
    }
  }
  // A triangle and a line drawn once in each context, in its state: the
  // renderer compiles what it draws with on first use.
  Corner triangle[3] = {};
  const GLfloat corners[3][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}};
  for (int k = 0; k < 3; k++) {
    triangle[k].position[0] = corners[k][0];
    triangle[k].position[1] = corners[k][1];
    triangle[k].normal[2] = 1;
    triangle[k].colour[3] = 255;
  }
  const GLfloat line[6] = {-0.5f, 0, 0, 0.5f, 0, 0};
  // Drawn as Draw draws faces, by their corners' indices.
  const KeptCorners warmUp = {{0, 1, 2}};
  for (const PictureTile &tile : made->tiles) {
    made->contexts.push_back(OffscreenContext::Create(tile.width, tile.height, error));
    OffscreenContext *context = made->contexts.back().get();
    if (!context || !context->MakeCurrent(error)) return false;
    SetUpStyle(style, tile.width, tile.height);
    OrthoCamera unit;
    unit.right = R3Vector(1, 0, 0);
    unit.up = R3Vector(0, 1, 0);
    unit.back = R3Vector(0, 0, 1);
    LoadCamera(unit, unit.centre);
    DrawCornersAndLines(style, triangle, 3, &warmUp, line, 2);
    OffscreenContext::Release();
  }
  prepared = std::move(made);
  return true;
}

bool FacePicturePainter::SetMesh(const R3Mesh &mesh, std::string &error)
{
  faces.reset();
  const R3Box &box = mesh.bbox;
  for (double value : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}) {
    if (!std::isfinite(value)) {
      error = "the mesh's bounding box is not finite";
      return false;
    }
  }
  const R3Point origin((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2);
  faces = std::make_unique<Faces>(mesh, origin);
  FillCorners(mesh, origin, faces->corners.Data());
  return true;
}

bool FacePicturePainter::Draw(const FacePictureScene &scene, const PictureStyle &style, R2Raster &picture,
                              std::string &error)
{
  if (!prepared || !faces || faces->mesh != scene.mesh) {
    error = prepared ? "the picture's mesh was not laid out" : "the picture was not prepared";
    return false;
  }
  const Prepared &p = *prepared;
  const R3Mesh &mesh = *scene.mesh;
  if (static_cast<int>(scene.faceColour.size()) != mesh.faces.NEntries()) {
    error = "the picture has " + std::to_string(scene.faceColour.size()) + " face colours for " +
            std::to_string(mesh.faces.NEntries()) + " faces";
    return false;
  }
  const CornerBuffer &corners = faces->corners;
  FillColours(scene.faceColour, corners.Data());
  const std::vector<GLfloat> lineEnds = style.lines ? LineEnds(scene, faces->origin) : std::vector<GLfloat>();
  // The background shows where no tile lies too (the grid's last row may
  // be short).
  picture = R2Raster(p.width, p.height, 3, p.width * 3);
  for (size_t k = 0; k < picture.pixels.size(); k += 3)
    std::copy(style.background.begin(), style.background.end(), picture.pixels.begin() + k);
  const int nviews = static_cast<int>(p.views.size()), nfaces = mesh.faces.NEntries();
  std::vector<OrthoCamera> cameras;
  for (int v = 0; v < nviews; v++)
    cameras.push_back(FitOrthoCamera(mesh.bbox, p.views[v], static_cast<double>(p.tiles[v].width) / p.tiles[v].height));
  // The faces each view is given, worked out on all threads once for the
  // mesh and the layout.
  std::vector<KeptCorners> &kept = faces->kept;
  if (!style.allFaces && faces->keptLayout != p.layout) {
    const int nchunks = (nfaces + KEEP_CHUNK - 1) / KEEP_CHUNK;
    kept.assign(nviews, KeptCorners(nchunks));
    ParallelFor(nviews * nchunks, [&](int k) {
      const int v = k / nchunks, c = k % nchunks;
      KeepCoveringFaces(corners.Data(), c * KEEP_CHUNK, std::min(nfaces, (c + 1) * KEEP_CHUNK), cameras[v],
                        faces->origin, p.tiles[v].width, p.tiles[v].height, kept[v][c]);
    });
    faces->keptLayout = p.layout;
  }
  std::vector<std::string> errors(p.views.size());
  ParallelFor(nviews, [&](int v) {
    OffscreenContext &context = *p.contexts[v];
    if (!context.MakeCurrent(errors[v])) return;
    const PictureTile &tile = p.tiles[v];
    SetUpStyle(style, tile.width, tile.height);
    LoadCamera(cameras[v], faces->origin);
    DrawCornersAndLines(style, corners.Data(), corners.Size(), style.allFaces ? nullptr : &kept[v],
                        lineEnds.data(), lineEnds.size() / 3);
    for (int row = 0; row < tile.height; row++) {
      const unsigned char *in = context.Pixels() + static_cast<size_t>(row) * tile.width * 4;
      unsigned char *out = picture.Row(tile.y + row) + static_cast<size_t>(tile.x) * 3;
      for (int x = 0; x < tile.width; x++, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
    }
    OffscreenContext::Release();
  });
  for (const std::string &failure : errors) {
    if (!failure.empty()) {
      error = failure;
      return false;
    }
  }
  return true;
}

bool DrawFacePicture(const FacePictureScene &scene, const std::vector<PictureView> &views, int width, int height,
                     const PictureStyle &style, R2Raster &picture, std::string &error)
{
  FacePicturePainter painter;
  return painter.Prepare(views, width, height, style, error) && painter.SetMesh(*scene.mesh, error) &&
         painter.Draw(scene, style, picture, error);
}

}  // namespace mora
