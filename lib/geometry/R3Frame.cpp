/*
 * Builds viewing axes from two directions, and the matrix taking world coordinates into a frame.
 */
#include <mora/R3Frame.h>

namespace mora {

R3Axes FrameFromTowardsUp(const R3Vector &towards, const R3Vector &up)
{
  R3Vector z = -towards;
  z.Normalize();
  R3Vector x = up.Cross(z);
  x.Normalize();
  return R3Axes(x, z.Cross(x), z);
}

R3Matrix WorldToFrameMatrix(const R3Frame &frame)
{
  const R3Axes &a = frame.axes;
  R3Matrix m(a.xAxis.x, a.xAxis.y, a.xAxis.z, 0,
             a.yAxis.x, a.yAxis.y, a.yAxis.z, 0,
             a.zAxis.x, a.zAxis.y, a.zAxis.z, 0,
             0, 0, 0, 1);
  // Post-multiplying makes the translation act first, so the frame's origin reaches zero before
  // the axis rows are applied.
  m.Translate(-frame.origin.Vector());
  return m;
}

}  // namespace mora
