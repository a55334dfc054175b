/*
 * Checks loading a mesh with a text file of segment ids, one per face, and grouping the faces into
 * segments by those ids. The fixture writes a mesh of four triangles to a scratch directory before
 * each of its tests; a test then writes an id file, loads the pair and, where grouping matters,
 * hands the mesh to BuildSegmentation. Reports are mostly printed, so tests capture stdout or
 * stderr around the call and compare the text. A refused file shows as a null mesh with a message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <mora/Report.h>
#include <mora/Segmentation.h>
#include <mora/TextScan.h>

#include "ConsoleReports.h"
#include "TestSupport.h"

using namespace mora;

namespace {

// Four triangles of a strip, the last of zero area when flat is false.
std::string FourFaces(bool flat = true)
{
  // Each triangle is half a unit square, so with the default last point every face has area 0.5
  // and the mesh 2, the figures the printed statistics rest on.
  return std::string("OFF\n6 4 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 2 0\n") + (flat ? "1 2 0\n" : "0 3 0\n") +
         "3 0 1 2\n3 1 3 2\n3 2 3 4\n3 3 5 4\n";
}

struct SegmentFiles : testing::Test {
  ScratchDir dir;
  std::string mesh_path = dir / "four.off";
  void SetUp() override { WriteFile(mesh_path, FourFaces()); }
  ConsoleReports printed;
  // Overwrites the one ids.seg on each call, so a test can try many id lists on the same mesh.
  std::unique_ptr<R3Mesh> Load(const std::string &ids)
  {
    WriteFile(dir / "ids.seg", ids);
    return LoadSegmentedMesh(mesh_path.c_str(), (dir / "ids.seg").c_str(), printed);
  }
};

}  // namespace

TEST_F(SegmentFiles, SegmentsComeInOrderOfFirstAppearance)
{
  // Id 5 stands on faces 0 and 2 and becomes segment 0 with two faces; 2 and 0 follow as segments
  // 1 and 2. Sorting by id would fail here.
  std::unique_ptr<R3Mesh> mesh = Load("5\n2\n5\n0\n");
  ASSERT_TRUE(mesh);
  ConsoleReports verbose(true);
  testing::internal::CaptureStdout();
  std::unique_ptr<SegmentLabels> segmentation = BuildSegmentation(*mesh, verbose);
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(segmentation->NSegments(), 3);
  const int ids[] = {5, 2, 0}, counts[] = {2, 1, 1};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(segmentation->segmentId[i], ids[i]);
    EXPECT_EQ(segmentation->segmentFaceCount[i], counts[i]);
    // segmentStart has an entry past the last segment: for i = 2 the faces run from
    // segmentStart[2] up to segmentStart[3].
    for (int k = segmentation->segmentStart[i]; k < segmentation->segmentStart[i + 1]; k++)
      EXPECT_EQ(segmentation->faceSegment[segmentation->segmentFaces[k]], i);
  }
  EXPECT_DOUBLE_EQ(segmentation->area, 2.0);
  // The comparison starts at the area because the text before it holds a time, which differs
  // between runs. Segment 0 has 2 of 4 faces and area 1 of 2, hence 50% twice.
  EXPECT_EQ(out.substr(out.find("  Area")), "  Area = 2\n  # Segments = 3\n"
                                             "    0 : 2 (50.00%) 1 (50.00%)\n"
                                             "    1 : 1 (25.00%) 0.5 (25.00%)\n"
                                             "    2 : 1 (25.00%) 0.5 (25.00%)\n");
  EXPECT_EQ(out.substr(0, out.find("  Time")), "Created segmentation ...\n");
}

TEST_F(SegmentFiles, AcceptedAndRejectedFilesWithTheirMessages)
{
  // SEG and MESH stand for the paths of the segment file and the mesh.
  const std::string too_few = "Input error!\nSegment file SEG holds 3 ids, but the mesh MESH has 4 faces\n";
  const std::string extra =
      "MORA WARNING\nSegment file SEG holds more ids than the 4 faces of the mesh MESH: the rest is ignored\n";
  const std::string clamped =
      "MORA WARNING\nSegment file SEG holds ids of 1048576 and above: they are all read as 1048575\n";
  // Text after the fourth id only warns, even when it is no number, as in "1 2 3 4 junk"; "1 2 3
  // 4," is refused because the comma belongs to the fourth token. With surplus and clamped ids
  // together, the surplus warning comes first.
  const struct {
    const char *ids;
    bool accepted;
    std::string err;
  } cases[] = {
      {"1 2 3 4", true, ""},
      {"1 2 3 4\n", true, ""},
      {"+1 -2 3 4", true, ""},
      {"1\n2\n3\n4\n5\n6\n", true, extra},
      {"1 2 3 4 junk", true, extra},
      {"1 2 3 4 \n\n  ", true, ""},
      {"1 2 3 1048576", true, clamped},
      {"1048576 2 3 2000000000 7", true, extra + clamped},
      {"1 2 3\n", false, too_few},
      {"1 2 3", false, too_few},
      {"", false, "Input error!\nSegment file SEG holds 0 ids, but the mesh MESH has 4 faces\n"},
      {"3 4.5 6 7", false, "Input error!\n"},
      {"1 2 x 4", false, "Input error!\n"},
      {"1 2 3 99999999999", false, "Input error!\n"},
      // A token that is not an int as a whole is refused wherever it stands,
      // the last one too.
      {"1 2 3 1e3", false, "Input error!\n"},
      {"1 2 3 0x10", false, "Input error!\n"},
      {"1 2 3 2.5", false, "Input error!\n"},
      {"1e3 2 3 4", false, "Input error!\n"},
      {"1 2 3 4,", false, "Input error!\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ids);
    testing::internal::CaptureStderr();
    std::unique_ptr<R3Mesh> mesh = Load(c.ids);
    std::string err = testing::internal::GetCapturedStderr();
    std::string expected = c.err;
    // Each search resumes behind the path just put in, so a path that itself contains the
    // placeholder cannot make the loop run for ever.
    for (const auto &[from, to] : {std::pair<std::string, std::string>{"SEG", dir / "ids.seg"}, {"MESH", mesh_path}})
      for (size_t at = expected.find(from); at != std::string::npos; at = expected.find(from, at + to.size()))
        expected.replace(at, from.size(), to);
    EXPECT_EQ(err, expected);
    EXPECT_EQ(mesh != nullptr, c.accepted);
  }
}

TEST_F(SegmentFiles, ADecimalPointIsRefusedWhereItStands)
{
  // 3 then 4.5: the second id is not an int, whatever follows it.
  testing::internal::CaptureStderr();
  // Two tokens are also too few for four faces, yet the bare message is expected: the bad token is
  // met before the count matters.
  EXPECT_EQ(Load("3 4.5"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Input error!\n");
}

TEST_F(SegmentFiles, EndlessInputIsReadUpToTheBound)
{
  // Four ids, then white space without end through a pipe.
  std::string pipe = dir / "ids-pipe.seg";
  PipeFeeder feeder(pipe, "0 1 2", 1);
  testing::internal::CaptureStderr();
  std::unique_ptr<R3Mesh> mesh = LoadSegmentedMesh(mesh_path.c_str(), pipe.c_str(), printed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Input error!\nSegment file " + pipe + " holds 3 ids, but the mesh " + mesh_path + " has 4 faces\n");
  EXPECT_EQ(mesh, nullptr);

  std::string blanks = dir / "blanks.seg";
  PipeFeeder endless(blanks, "      \n", 1 << 20);
  // Blanks never complete the list of ids, so the byte limit has to stop the read: 1 << 20 is the
  // 1048576 of the message.
  SetUnknownSizeInputLimit(1 << 20);
  testing::internal::CaptureStderr();
  mesh = LoadSegmentedMesh(mesh_path.c_str(), blanks.c_str(), printed);
  // The limit outlasts the load, so it is raised before other tests read input of unknown size.
  SetUnknownSizeInputLimit(1ll << 30);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Input error!\nSegment file " + blanks + " goes past 1048576 bytes of input of unknown size: reading stopped\n");
  EXPECT_EQ(mesh, nullptr);
}

TEST_F(SegmentFiles, LargeIdsShareTheLastTableEntryAndNegativeIdsGetTheirOwn)
{
  // 1048575, 1048576 and 2000000000 end up together as segment 0, three faces in all; -3 appears
  // later and becomes segment 1.
  std::unique_ptr<R3Mesh> mesh = Load("1048575 1048576 -3 2000000000");
  ASSERT_TRUE(mesh);
  std::unique_ptr<SegmentLabels> segmentation = BuildSegmentation(*mesh, printed);
  ASSERT_EQ(segmentation->NSegments(), 2);
  EXPECT_EQ(segmentation->segmentId[0], 1048575);
  EXPECT_EQ(segmentation->segmentFaceCount[0], 3);
  EXPECT_EQ(segmentation->segmentId[1], -3);
  EXPECT_EQ(mesh->faces[1]->segment, 1048576);  // faces keep their own value
  EXPECT_EQ(mesh->faces[3]->segment, 2000000000);
}

TEST_F(SegmentFiles, AnUnopenableSegmentFileFailsTheLoadingWithoutEndingTheProgram)
{
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadSegmentedMesh(mesh_path.c_str(), (dir / "missing.seg").c_str(), printed), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot read seg info from " + (dir / "missing.seg") + "\n");
}

TEST(BuildSegmentation, DefaultIdsGiveOneSegmentAndZeroAreaPrintsZeroPercent)
{
  ScratchDir dir;
  // All four points lie on the x axis, so the mesh has area 0 and a segment's share of it would be
  // 0 divided by 0; 0.00% is expected instead.
  WriteFile(dir / "flat.off", "OFF\n4 2 0\n0 0 0\n1 0 0\n2 0 0\n3 0 0\n3 0 1 2\n3 1 3 2\n");
  ConsoleReports verbose(true);
  testing::internal::CaptureStdout();
  std::unique_ptr<R3Mesh> mesh = LoadMesh((dir / "flat.off").c_str(), verbose);
  ASSERT_TRUE(mesh);
  std::unique_ptr<SegmentLabels> segmentation = BuildSegmentation(*mesh, verbose);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(segmentation->NSegments(), 1);
  EXPECT_NE(out.find("Read mesh from " + (dir / "flat.off") + " ...\n"), std::string::npos);
  EXPECT_NE(out.find("  # Faces = 2\n  # Edges = 5\n  # Vertices = 4\n"), std::string::npos);
  EXPECT_NE(out.find("  Area = 0\n  # Segments = 1\n    0 : 2 (100.00%) 0 (0.00%)\n"), std::string::npos);
}

TEST_F(SegmentFiles, AskedForItTheLoadingReturnsTheFailureInsteadOfEndingTheProgram)
{
  bool unopened = false;
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadSegmentedMesh(mesh_path.c_str(), (dir / "missing.seg").c_str(), printed, &unopened), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot read seg info from " + (dir / "missing.seg") + "\n");
  EXPECT_TRUE(unopened);

  // A short file is no open failure.
  WriteFile(dir / "ids.seg", "1 2 3");
  testing::internal::CaptureStderr();
  // unopened is still true from the load before, so the check below also shows that the call sets
  // it back to false.
  EXPECT_EQ(LoadSegmentedMesh(mesh_path.c_str(), (dir / "ids.seg").c_str(), printed, &unopened), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Input error!\n", 0), 0u);
  EXPECT_FALSE(unopened);
}

TEST_F(SegmentFiles, ReportsOfSegmentFileReadsCanBeCapturedAndNeverEndTheProgram)
{
  std::vector<int> ids;
  CapturedReports capture;
  const std::string missing = dir / "missing.seg";
  // Reading and reporting are separate steps: the read returns its outcome, and the report turns
  // that into text and a yes or no. m.off is only a name for the text; no such file is written.
  EXPECT_FALSE(ReportSegmentIdsRead(ReadSegmentIdList(missing.c_str(), 4, ids), "m.off", missing.c_str(), 4, capture));
  WriteFile(dir / "ids.seg", "5 -2 5 0 7");
  const std::string path = dir / "ids.seg";
  EXPECT_TRUE(ReportSegmentIdsRead(ReadSegmentIdList(path.c_str(), 4, ids), "m.off", path.c_str(), 4, capture));
  EXPECT_EQ(ids, (std::vector<int>{5, -2, 5, 0}));
  // The capture gathers both reports: the failure is among the messages, the surplus ids among the
  // warnings, without the heading the console prints.
  EXPECT_EQ(capture.Messages(), "Cannot read seg info from " + missing);
  EXPECT_EQ(capture.Warnings(), std::vector<std::string>{"Segment file " + path +
                                                         " holds more ids than the 4 faces of the mesh m.off: the "
                                                         "rest is ignored"});
}
