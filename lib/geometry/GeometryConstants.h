// The constants every geometric test is written against.
#pragma once

namespace mora {

// The largest single-precision value, held as a double: the library's infinity.
constexpr double R3_INFINITY = 3.4028234663852886e38;

// A length or coordinate difference within this (inclusive) counts as zero.
constexpr double R3_EPSILON = 1e-6;

// A determinant within this (inclusive) counts as zero.
constexpr double R3_DETERMINANT_EPSILON = 1e-8;

// Coordinates and radii strictly inside (-R3_RANGE_LIMIT, R3_RANGE_LIMIT) are
// bounded; anything beyond counts as unbounded.
constexpr double R3_RANGE_LIMIT = 1e6;

constexpr double R3_PI = 3.141592653589793;
constexpr double R3_TWO_PI = 6.283185307179586;

// x within [-R3_EPSILON, R3_EPSILON].
inline bool IsZeroWithinEpsilon(double x) { return x >= -R3_EPSILON && x <= R3_EPSILON; }
// x strictly inside (-R3_RANGE_LIMIT, R3_RANGE_LIMIT).
inline bool IsBounded(double x) { return x > -R3_RANGE_LIMIT && x < R3_RANGE_LIMIT; }

}  // namespace mora
