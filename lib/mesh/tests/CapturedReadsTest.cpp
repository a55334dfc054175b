// A caller that keeps the reports (an interpreter that must go on) gets
// every failure of the readers back, with the messages the programs print,
// also where a program ends.
#include <gtest/gtest.h>

#include <string>

#include <mora/R3Mesh.h>
#include <mora/Report.h>

#include "TestSupport.h"

using namespace mora;

TEST(CapturedReads, FailuresComeBackWithTheirMessagesAndNothingIsPrinted)
{
  ScratchDir dir;
  // The file ends inside the vertex element: the PLY module would end the
  // program here.
  WriteFile(dir / "cut.ply",
            "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
            "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n");
  WriteFile(dir / "bad.off", "OFF\n3 1 0\n0 0 0\n1 0\n");
  struct Case {
    std::string path, first_message;
  } cases[] = {
      {dir / "cut.ply", "ply_get_element: unexpected end of file"},
      {dir / "bad.off", "Syntax error with vertex coordinates on line 4 in file " + (dir / "bad.off")},
      {dir / "missing.off", "Unable to open file " + (dir / "missing.off")},
      {dir / "mesh", "Filename " + (dir / "mesh") + " has no extension (e.g., .ply)"},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CapturedReports capture;
    R3Mesh mesh;
    EXPECT_EQ(mesh.LoadFile(c.path.c_str(), capture), 0) << c.path;
    EXPECT_EQ(capture.Messages().substr(0, capture.Messages().find('\n')), c.first_message);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.path;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.path;
  }
}
