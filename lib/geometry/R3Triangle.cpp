/*
 * Keeps a triangle as three vertex pointers plus a plane, a bounding box and draw flags worked out
 * from them, and answers geometric tests with these. RefreshTriangle rebuilds the derived values
 * and has to run after a vertex is replaced or moved; the changing methods here call it, except
 * FlipSide, which adjusts the plane itself. Tests against lines, segments and rays first meet the
 * triangle's plane and then check the result against the triangle's extent. Vertices are changed
 * through their pointers, so another holder of the same vertex sees the change.
 */
#include <mora/R3Triangle.h>

#include <cfloat>
#include <utility>

#include <mora/GeometryDrawing.h>
#include <mora/PlaneMeets.h>
#include <mora/PointTests.h>
#include <mora/PrimitiveDistances.h>
#include <mora/R3Sphere.h>
#include <mora/R3Transformation.h>
#include <mora/Report.h>

namespace mora {

R3Triangle::R3Triangle(R3TriangleVertex *v0, R3TriangleVertex *v1, R3TriangleVertex *v2)
{
  vertex[0] = v0;
  vertex[1] = v1;
  vertex[2] = v2;
  RefreshTriangle();
}

bool R3Triangle::DegeneratesToPoint() const
{
  return ApproximatelyEqual(Position(1), Position(0)) && ApproximatelyEqual(Position(2), Position(0));
}

bool R3Triangle::DegeneratesToLine() const
{
  return IsZeroWithinEpsilon(PointLineDistance(Position(2), R3DirectedLine(Position(0), Position(1) - Position(0))));
}

double R3Triangle::PerimeterLength() const
{
  return R3Distance(Position(0), Position(1)) + R3Distance(Position(1), Position(2)) +
         R3Distance(Position(2), Position(0));
}

double R3Triangle::SurfaceArea() const
{
  // The cross product's length is the area of the parallelogram on two edges, twice that of the
  // triangle.
  return 0.5 * (Position(1) - Position(0)).Cross(Position(2) - Position(0)).Length();
}

R3Point R3Triangle::CenterPoint() const
{
  const R3Point &p0 = Position(0), &p1 = Position(1), &p2 = Position(2);
  return R3Point((p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, (p0.z + p1.z + p2.z) / 3);
}

R3Sphere R3Triangle::BoundingSphere() const
{
  R3Point center = CenterPoint();
  return R3Sphere(center, R3Distance(center, Position(0)));
}

void R3Triangle::ApplyTransformation(const R3Transformation &t, ReportSink *)
{
  for (R3TriangleVertex *v : vertex) {
    t.TransformPoint(v->position);
    t.TransformNormal(v->normal);
  }
  // The plane and box still describe the old positions until this call.
  RefreshTriangle();
}

void R3Triangle::Render(unsigned int drawFlags) const { RequireGeometryDrawing().DrawTriangle(*this, drawFlags); }

double R3Triangle::SignedDistanceToPlane(const R3Plane &other) const
{
  // Tracks the extremes of the corner distances. Distances 2, 5 and 3 return 2; -4, -1 and -2
  // return -1, the one nearest zero; -1 and 2 lie on both sides, so the answer is 0 at once.
  double low = FLT_MAX, high = -FLT_MAX;
  for (int k = 0; k < 3; k++) {
    double s = other.SignedDistance(Position(k));
    if (s < low) low = s;
    if (s > high) high = s;
    if (low < 0 && high > 0) return 0;
  }
  if (low > 0) return low;
  if (high < 0) return high;
  return 0;
}

int R3Triangle::EnclosesSphere(const R3Sphere &sphere) const
{
  return sphere.DegeneratesToPoint() && PointInTriangle(sphere.center, *this);
}

int R3Triangle::EnclosesBox(const R3Box &other) const
{
  return other.LiesInPlane() && PointInTriangle(other.min, *this) && PointInTriangle(other.max, *this);
}

int R3Triangle::EnclosesSegment(const R3LineSegment &segment) const
{
  return PointInTriangle(segment.start, *this) && PointInTriangle(segment.end, *this);
}

int R3Triangle::EnclosesPoint(const R3Point &point) const { return PointInTriangle(point, *this); }

int R3Triangle::LiesWithinShape(const R3Shape &shape) const { return shape.EnclosesShape(*this); }

int R3Triangle::LiesWithinHalfspace(const R3Halfspace &halfspace) const
{
  // A quick accept only: when the box fails, the triangle may still fit, so the corners decide.
  if (box.R3Box::LiesWithinHalfspace(halfspace)) return 1;
  for (int k = 0; k < 3; k++) {
    if (!PointInHalfspace(Position(k), halfspace)) return 0;
  }
  return 1;
}

int R3Triangle::LiesWithinPlane(const R3Plane &other) const
{
  return ApproximatelyEqual(plane.Normal(), other.Normal()) && IsZeroWithinEpsilon(plane.d - other.d);
}

// Clips the triangle against the six box faces in turn, the three min faces first, each pass
// reading one buffer and writing the other. Returns the number of points written to out, 0 when
// nothing is left. Three corners plus at most one more per face make 9, the size of the arrays.
int ClipTriangleToBox(const R3Point &p0, const R3Point &p1, const R3Point &p2, const R3Box &box, R3Point out[9])
{
  R3Point buffer[2][9];
  R3Point *polygon = buffer[0], *clipped = buffer[1];
  polygon[0] = p0;
  polygon[1] = p1;
  polygon[2] = p2;
  int count = 3;
  for (int face = 0; face < 6 && count > 0; face++) {
    int axis = face % 3;
    bool minFace = face < 3;
    double bound = minFace ? box.min[axis] : box.max[axis];
    // How far inside the face a point lies.
    auto depth = [&](const R3Point &p) { return minFace ? p[axis] - bound : bound - p[axis]; };
    int kept = 0;
    for (int i = 0; i < count; i++) {
      const R3Point &from = polygon[(i + count - 1) % count];
      const R3Point &to = polygon[i];
      double fromDepth = depth(from), toDepth = depth(to);
      // Only an edge with its ends strictly on both sides crosses the face; a
      // point on the face stays as itself, so a triangle touching the box in
      // one point or along a piece of edge leaves one or two points. Two
      // points are a single edge, not two: its crossing is inserted once.
      bool closingEdgeOfTwo = count == 2 && i == 0;
      if (!closingEdgeOfTwo && ((fromDepth < 0 && toDepth > 0) || (fromDepth > 0 && toDepth < 0))) {
        // The ends lie strictly on opposite sides, so the divisor is not zero. From x = 0 to x = 4
        // with bound 1, s is 0.25.
        double s = (bound - from[axis]) / (to[axis] - from[axis]);
        R3Point crossing = from + (to - from) * s;
        // Puts the point exactly on the face, since rounding in the interpolation could leave it
        // slightly off.
        crossing[axis] = bound;
        // A convex polygon gains at most one point per clip.
        if (kept < 9) clipped[kept++] = crossing;
      }
      if (toDepth >= 0 && kept < 9) clipped[kept++] = to;
    }
    std::swap(polygon, clipped);
    count = kept;
  }
  // After the swaps the result may be in either local buffer, so it is copied out.
  for (int i = 0; i < count; i++) out[i] = polygon[i];
  return count;
}

int R3Triangle::IntersectBox(const R3Box &other) const
{
  // The two cheaper tests, box against box and plane against box, reject most distant pairs before
  // the clipping.
  if (!box.R3Box::IntersectBox(other)) return 0;
  if (!other.R3Box::IntersectPlane(plane)) return 0;
  R3Point polygon[9];
  int count = ClipTriangleToBox(Position(0), Position(1), Position(2), other, polygon);
  if (count == 0) return 0;
  if (count == 1) return 1;
  if (count == 2) return 4;
  return 6;
}

int R3Triangle::IntersectHalfspace(const R3Halfspace &halfspace) const
{
  bool behind = false, inFront = false;
  for (int k = 0; k < 3 && !(behind && inFront); k++) {
    double s = halfspace.SignedDistance(Position(k));
    if (s < -R3_EPSILON) behind = true;
    if (s > R3_EPSILON) inFront = true;
  }
  // Corners within R3_EPSILON of the boundary set neither flag, so a triangle lying in the
  // boundary plane gives -1.
  return (behind && !inFront) ? 0 : -1;
}

R3Plane R3Triangle::EdgePlane(int k) const
{
  const R3Point &from = Position(k);
  const R3Point &to = Position((k + 1) % 3);
  // Normal cross edge points into the triangle, given that the plane's normal follows the corner
  // order. For (0,0,0), (1,0,0), (0,1,0) the normal is +z and edge 0 runs along +x, so m is +y,
  // towards the third corner.
  R3Vector m = plane.Normal().Cross(to - from);
  m.Normalize();
  return R3Plane(to, m);
}

int R3Triangle::IntersectSegment(const R3LineSegment &segment) const
{
  R3Point point;
  switch (SegmentPlaneMeet(segment, plane, &point)) {
  case 0:
    return 0;
  case 1:
    return PointInTriangle(point, *this) ? 1 : 0;
  case 4: {
    // In the triangle's plane: keep the part inside all three edges.
    R3LineSegment piece = segment;
    for (int k : {2, 0, 1}) {
      int clip = ClipSegmentByPlane(piece, EdgePlane(k));
      if (clip == 0) return 0;
      if (clip == 1) return 1;
    }
    return 4;
  }
  default:
    ReportFatal("Invalid intersection result");
  }
}

int R3Triangle::IntersectRay(const R3DirectedLine &ray, R3Point *hitPoint, R3Vector *hitNormal, double *hitT) const
{
  R3Point point;
  double t = 0;
  switch (RayPlaneMeet(ray, plane, &point, &t)) {
  case 0:
  case 3:
    // A result of 3 counts as a miss, so a reported hit is a single point and the outputs are
    // written only then.
    return 0;
  case 1:
    if (!PointInTriangle(point, *this)) return 0;
    if (hitPoint) *hitPoint = point;
    // This is the plane's own normal, whichever side the ray comes from.
    if (hitNormal) *hitNormal = plane.Normal();
    if (hitT) *hitT = t;
    return 1;
  default:
    ReportFatal("Invalid intersection result");
  }
}

int R3Triangle::IntersectLine(const R3DirectedLine &line) const
{
  R3Point point;
  switch (LinePlaneMeet(line, plane, &point)) {
  case 0:
    return 0;
  case 1:
    return PointInTriangle(point, *this) ? 1 : 0;
  case 2: {
    // In the triangle's plane: it meets the triangle unless all three
    // vertices lie on one side of it by more than R3_EPSILON.
    R3Vector across = plane.Normal().Cross(line.direction);
    across.Normalize();
    int before = 0, after = 0;
    for (int k = 0; k < 3; k++) {
      double s = across.Dot(Position(k) - line.point);
      if (s > R3_EPSILON) before++;
      if (s < -R3_EPSILON) after++;
    }
    return (before == 3 || after == 3) ? 0 : 4;
  }
  default:
    ReportFatal("Invalid intersection result");
  }
}

int R3Triangle::IntersectPoint(const R3Point &point) const { return PointInTriangle(point, *this); }

void R3Triangle::FlipSide()
{
  // Reversing the corner order turns the computed normal round, so the plane is flipped to match.
  // The box and flags do not depend on the order and stay valid.
  std::swap(vertex[0], vertex[2]);
  plane.Flip();
}

void R3Triangle::MirrorAcrossPlane(const R3Plane &mirror)
{
  R3Vector n = mirror.Normal();
  for (R3TriangleVertex *v : vertex) {
    // Stepping back twice the signed distance lands on the mirror image, which needs a unit mirror
    // normal: height 3 becomes 3 - 6 = -3.
    v->position -= n * (2 * mirror.SignedDistance(v->position));
    v->normal -= n * (2 * n.Dot(v->normal));
  }
  // Reflection reverses the winding. Swapping two corners before the refresh makes the rebuilt
  // normal the mirror image of the old one.
  std::swap(vertex[0], vertex[2]);
  RefreshTriangle();
}

void R3Triangle::SetVertexArray(R3TriangleVertex *const vertices[3])
{
  SetVertices(vertices[0], vertices[1], vertices[2]);
}

void R3Triangle::SetVertices(R3TriangleVertex *v0, R3TriangleVertex *v1, R3TriangleVertex *v2)
{
  vertex[0] = v0;
  vertex[1] = v1;
  vertex[2] = v2;
  RefreshTriangle();
}

void R3Triangle::RefreshTriangle()
{
  plane = R3Plane(Position(0), Position(1), Position(2));
  // Starts from a fresh box so that no earlier corner positions remain in it.
  box = R3Box();
  for (int k = 0; k < 3; k++) box.GrowToPoint(Position(k));
  // Starts with all six draw flags set; one vertex without a normal or texture coordinates clears
  // that flag for the whole triangle, for example 0x333 to 0x233 for a missing normal.
  flags = 0x333;
  for (const R3TriangleVertex *v : vertex) {
    if (!(v->flags & R3TriangleVertex::HAS_NORMAL_FLAG)) flags &= ~R3_VERTEX_NORMALS_DRAW_FLAG;
    if (!(v->flags & R3TriangleVertex::HAS_TEXCOORD_FLAG)) flags &= ~R3_VERTEX_TEXTURE_DRAW_FLAG;
  }
}

}  // namespace mora
