// Helpers shared by the geometry tests: the fatal-report expectation and a
// drawing that records what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <mora/GeometryDrawing.h>
#include <mora/R3DirectedLine.h>
#include <mora/R3Matrix.h>

namespace mora {

// The statement ends the process through the fatal report with this message.
#define EXPECT_FATAL(statement, message) \
  EXPECT_DEATH(statement, "MORA FATAL ERROR\\.  ABORTING:(: [^\n]*)?\n" message "\n")

// A ray with the direction exactly as given (not renormalised).
inline R3DirectedLine Ray(const R3Point &start, const R3Vector &direction)
{
  R3DirectedLine ray;
  ray.point = start;
  ray.direction = direction;
  return ray;
}

// Records every call as one line, e.g. "box 1", "push", "front cw".
class RecordingDrawing : public GeometryDrawing {
public:
  std::vector<std::string> calls;
  R3Matrix lastMatrix;

  void DrawBox(const R3Box &, unsigned int flags) override { Record("box", flags); }
  void DrawSphere(const R3Sphere &, unsigned int flags) override { Record("sphere", flags); }
  void DrawCylinder(const R3Cylinder &, unsigned int flags) override { Record("cylinder", flags); }
  void DrawCircle(const R3Circle &, unsigned int flags) override { Record("circle", flags); }
  void DrawTriangle(const R3Triangle &, unsigned int flags) override { Record("triangle", flags); }
  void DrawBox(const R2Box &, unsigned int flags) override { Record("box2", flags); }
  void DrawCircle(const R2Circle &, unsigned int flags) override { Record("circle2", flags); }
  void DrawArc(const R2Arc &, unsigned int flags) override { Record("arc2", flags); }
  void LoadMatrix(const R3Matrix &m) override { lastMatrix = m; calls.push_back("load"); }
  void MultiplyMatrix(const R3Matrix &m) override { lastMatrix = m; calls.push_back("multiply"); }
  void PushMatrix() override { calls.push_back("push"); }
  void PopMatrix() override { calls.push_back("pop"); }
  void SetFrontFace(bool clockwise) override { calls.push_back(clockwise ? "front cw" : "front ccw"); }

private:
  void Record(const char *what, unsigned int flags) { calls.push_back(std::string(what) + " " + std::to_string(flags)); }
};

// Installs a RecordingDrawing for the lifetime of the object.
class InstalledRecordingDrawing {
public:
  RecordingDrawing drawing;
  InstalledRecordingDrawing() { InstallGeometryDrawing(&drawing); }
  ~InstalledRecordingDrawing() { InstallGeometryDrawing(nullptr); }
};

}  // namespace mora
