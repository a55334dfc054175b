/*
 * Fills one table of cosines and sines on the first lookup and serves both accessors from it by
 * reference. The index k is not range-checked.
 */
#include <mora/UnitCircle.h>

namespace mora {

namespace {

struct UnitCircleTable {
  R2Point point[UNIT_CIRCLE_POINTS];
  R2Point texCoord[UNIT_CIRCLE_POINTS];

  UnitCircleTable()
  {
    for (int k = 0; k < UNIT_CIRCLE_POINTS; k++) {
      double angle = R3_TWO_PI * k / UNIT_CIRCLE_POINTS;
      point[k] = R2Point(std::cos(angle), std::sin(angle));
      texCoord[k] = R2Point(0.5 + 0.5 * point[k].x, 0.5 + 0.5 * point[k].y);
    }
  }
};

const UnitCircleTable &Table()
{
  // Built on first use, so static initialisers elsewhere can already call the accessors.
  static const UnitCircleTable table;
  return table;
}

}  // namespace

const R2Point &UnitCirclePoint(int k) { return Table().point[k]; }
const R2Point &UnitCircleTexCoord(int k) { return Table().texCoord[k]; }

}  // namespace mora
