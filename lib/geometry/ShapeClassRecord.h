// The record every shape class owns: an id (1, 2, 3, ... in order of
// creation at program start, so meaningful within one run only) and the
// class name.
#pragma once

namespace mora {

struct ShapeClassRecord {
  int id;
  const char *name;
};

extern const ShapeClassRecord R3BoxClassRecord;
extern const ShapeClassRecord R3SphereClassRecord;
extern const ShapeClassRecord R3CylinderClassRecord;
extern const ShapeClassRecord R3ShapeClassRecord;
extern const ShapeClassRecord R3CircleClassRecord;
extern const ShapeClassRecord R3TriangleClassRecord;

}  // namespace mora
