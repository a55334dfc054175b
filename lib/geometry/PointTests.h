// Whether a point lies on or in a primitive, within R3_EPSILON (inclusive).
#pragma once

#include <mora/R3DirectedLine.h>
#include <mora/R3LineSegment.h>
#include <mora/R3Plane.h>

namespace mora {

class R3Box;
class R3Sphere;
class R3Triangle;

// q - p within R3_EPSILON on every axis.
bool PointsCoincide(const R3Point &p, const R3Point &q);
bool PointOnLine(const R3Point &p, const R3DirectedLine &line);
bool PointOnRay(const R3Point &p, const R3DirectedLine &ray);
// A segment of length exactly 0 is its start point.
bool PointOnSegment(const R3Point &p, const R3LineSegment &segment);
bool PointOnPlane(const R3Point &p, const R3Plane &plane);
bool PointInHalfspace(const R3Point &p, const R3Halfspace &halfspace);
// Never in an empty box.
bool PointInBox(const R3Point &p, const R3Box &box);
// |p - center|^2 - r^2 <= R3_EPSILON
bool PointInSphere(const R3Point &p, const R3Sphere &sphere);
// In the triangle's box and plane, and in front of (or up to R3_EPSILON
// behind) the three inward edge planes of the counter-clockwise triangle.
bool PointInTriangle(const R3Point &p, const R3Triangle &triangle);

}  // namespace mora
