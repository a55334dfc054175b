// Distances between the primitive operand types. All are non-negative unless
// signed; separations up to R3_EPSILON count as touching (distance 0).
#pragma once

#include <mora/R3DirectedLine.h>
#include <mora/R3LineSegment.h>
#include <mora/R3Plane.h>

namespace mora {

class R3Box;
class R3Sphere;

// |direction x (p - point)|
double PointLineDistance(const R3Point &p, const R3DirectedLine &line);
// The start is nearest when p lies behind it by more than R3_EPSILON.
double PointRayDistance(const R3Point &p, const R3DirectedLine &ray);
// The nearer end when p lies beyond it by more than R3_EPSILON, else to the line.
double PointSegmentDistance(const R3Point &p, const R3LineSegment &segment);
double PointBoxDistance(const R3Point &p, const R3Box &box);
double BoxBoxDistance(const R3Box &a, const R3Box &b);
// max(0, distance of the center from the line - radius)
double LineSphereDistance(const R3DirectedLine &line, const R3Sphere &sphere);
double SphereSphereDistance(const R3Sphere &a, const R3Sphere &b);
// 0 when the sphere touches or crosses the plane, else the signed gap.
double SignedPlaneSphereDistance(const R3Plane &plane, const R3Sphere &sphere);
// 0 when the box meets the plane within R3_EPSILON, else the signed gap of
// the nearest corner.
double SignedPlaneBoxDistance(const R3Plane &plane, const R3Box &box);

}  // namespace mora
