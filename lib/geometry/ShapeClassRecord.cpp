#include <mora/ShapeClassRecord.h>

namespace mora {

// Constant-initialised, so they exist before any code runs and their ids do
// not depend on the order in which the linker places the shape sources.
const ShapeClassRecord R3BoxClassRecord{1, "R3Box"};
const ShapeClassRecord R3SphereClassRecord{2, "R3Sphere"};
const ShapeClassRecord R3CylinderClassRecord{3, "R3Cylinder"};
const ShapeClassRecord R3ShapeClassRecord{4, "R3Shape"};
const ShapeClassRecord R3CircleClassRecord{5, "R3Circle"};
const ShapeClassRecord R3TriangleClassRecord{6, "R3Triangle"};

}  // namespace mora
