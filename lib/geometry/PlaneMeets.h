// Where rays, lines and segments meet a plane, and clipping a segment by one.
#pragma once

#include <mora/R3DirectedLine.h>
#include <mora/R3LineSegment.h>
#include <mora/R3Plane.h>

namespace mora {

// A ray meets a plane only from its front side. 0: no meeting (travelling
// towards the plane's back, u.n > R3_EPSILON; parallel off the plane; or the
// plane behind the start by more than R3_EPSILON); 1: one point, reported
// with its ray parameter; 3: parallel and lying in the plane (nothing reported).
int RayPlaneMeet(const R3DirectedLine &ray, const R3Plane &plane, R3Point *hitPoint = nullptr,
                 double *hitT = nullptr);

// 0: parallel off the plane; 1: one point, reported; 2: the line lies in the plane.
int LinePlaneMeet(const R3DirectedLine &line, const R3Plane &plane, R3Point *hitPoint = nullptr);

// 0: both ends more than R3_EPSILON on one side; 1: one point, reported with
// its parameter along the segment (0 at the start, length at the end); an end
// within R3_EPSILON of the plane is itself the point; 4: both ends within
// R3_EPSILON of the plane (nothing reported).
int SegmentPlaneMeet(const R3LineSegment &segment, const R3Plane &plane, R3Point *hitPoint = nullptr,
                     double *hitT = nullptr);

// Keeps the part of the segment in front of the plane. 0: nothing in front
// (the segment becomes its start point); 1: a single point left (the segment
// becomes it); 4: a piece left (the segment becomes it).
int ClipSegmentByPlane(R3LineSegment &segment, const R3Plane &plane);

}  // namespace mora
