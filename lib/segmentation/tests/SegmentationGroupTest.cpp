#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <mora/SegmentationGroup.h>

#include "ConsoleReports.h"
#include "TestSupport.h"

using namespace mora;

namespace {

// The reports printed as the programs print them.
ConsoleReports printed;

}  // namespace

namespace {

void ExpectSameLabels(const SegmentLabels &expected, const SegmentLabels &actual, const std::string &name)
{
  EXPECT_EQ(actual.faceSegment, expected.faceSegment) << name;
  EXPECT_EQ(actual.segmentId, expected.segmentId) << name;
  EXPECT_EQ(actual.segmentFaceCount, expected.segmentFaceCount) << name;
  EXPECT_EQ(actual.segmentArea, expected.segmentArea) << name;
  EXPECT_EQ(actual.segmentFaces, expected.segmentFaces) << name;
  EXPECT_EQ(actual.segmentStart, expected.segmentStart) << name;
  EXPECT_EQ(actual.area, expected.area) << name;
}

}  // namespace

TEST(SegmentLabels, IdsGroupLikeBuildSegmentation)
{
  auto mesh = std::make_unique<R3Mesh>();
  ASSERT_TRUE(mesh->LoadFile(DataPath("spot.off").c_str(), printed));
  const int nfaces = mesh->faces.NEntries();
  const std::vector<double> areas = FaceAreas(*mesh);
  std::vector<std::pair<std::string, std::vector<int>>> cases;
  for (const char *seg : {"spot_0.seg", "spot_1.seg", "spot_2.seg"}) {
    std::vector<int> ids;
    ASSERT_EQ(ReadSegmentIdList(DataPath(seg).c_str(), nfaces, ids).status, SegmentIdsRead::OK);
    cases.push_back({seg, ids});
  }
  // Negative ids each of their own, and ids at and past the clamp together.
  std::vector<int> odd(nfaces);
  for (int f = 0; f < nfaces; f++) odd[f] = (f % 5 == 0) ? -1 - f % 3 : (f % 7 == 0 ? 1048575 + f % 4 : f % 11);
  cases.push_back({"negative and clamped ids", odd});
  cases.push_back({"one segment", std::vector<int>(nfaces, 0)});

  for (const auto &c : cases) {
    for (int f = 0; f < nfaces; f++) mesh->faces.Kth(f)->segment = c.second[f];
    std::unique_ptr<SegmentLabels> segmentation = BuildSegmentation(*mesh, printed);
    ExpectSameLabels(*segmentation, MakeSegmentLabels(areas, c.second), c.first);
  }
}

TEST(SegmentLabels, SegmentIdListReadsOneIdPerFaceAndTellsWhatItFound)
{
  ScratchDir dir;
  const struct {
    const char *text;
    SegmentIdsRead::Status status;
    int idsRead;
    bool ended, moreIds, clamped;
    std::vector<int> ids;
  } cases[] = {
      {"3 -4\n+5\n", SegmentIdsRead::OK, 3, false, false, false, {3, -4, 5}},
      {"3\n4\n5\n6 7\n", SegmentIdsRead::OK, 3, false, true, false, {3, 4, 5}},
      {"3\n1048576\n5", SegmentIdsRead::OK, 3, false, false, true, {3, 1048576, 5}},
      {"3\n4.5\n6\n", SegmentIdsRead::INPUT_ERROR, 1, false, false, false, {}},
      {"3\n4\n", SegmentIdsRead::INPUT_ERROR, 2, true, false, false, {}},
  };
  for (const auto &c : cases) {
    WriteFile(dir / "ids.seg", c.text);
    std::vector<int> ids;
    const SegmentIdsRead read = ReadSegmentIdList((dir / "ids.seg").c_str(), 3, ids);
    EXPECT_EQ(read.status, c.status) << c.text;
    EXPECT_EQ(read.idsRead, c.idsRead) << c.text;
    EXPECT_EQ(read.ended, c.ended) << c.text;
    EXPECT_EQ(read.moreIds, c.moreIds) << c.text;
    EXPECT_EQ(read.clamped, c.clamped) << c.text;
    if (c.status == SegmentIdsRead::OK) {
      EXPECT_EQ(ids, c.ids) << c.text;
    }
  }
  std::vector<int> ids;
  EXPECT_EQ(ReadSegmentIdList((dir / "missing.seg").c_str(), 3, ids).status, SegmentIdsRead::CANNOT_OPEN);
}

#ifndef __SANITIZE_ADDRESS__  // the sanitizer reserves address space of its own
TEST(SegmentationGroup, FilesAfterAPipeAreReadOnceThePipeHasEnded)
{
  // The writer of a pipe may make the files after it while it writes: they
  // are read once the pipe has ended, as when the files are read one after
  // another. The writer's ids are followed by more than a pipe holds, so
  // that the third file is made after the pipe was opened.
  ScratchDir dir;
  WriteFile(dir / "m.off", "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 0 2 3\n");
  WriteFile(dir / "m_0.seg", "0\n1\n");
  const std::string pipe = dir / "m_1.seg";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    const int fd = open(pipe.c_str(), O_WRONLY);
    if (fd < 0) return;
    const std::string ids = "1\n1\n" + std::string(1 << 20, '\n');
    for (size_t done = 0; done < ids.size();) {
      const ssize_t n = write(fd, ids.data() + done, ids.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    WriteFile(dir / "m_2.seg.new", "1\n0\n");
    std::rename((dir / "m_2.seg.new").c_str(), (dir / "m_2.seg").c_str());
    close(fd);
  });
  ThreadsSetting setting("8");
  testing::internal::CaptureStdout();
  const SegmentationGroup group = LoadSegmentationGroup((dir / "m.off").c_str(), dir.path(), "m", 3, printed);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // A reader that never opened the pipe leaves the writer waiting in open.
  const int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd >= 0) close(fd);
  writer.join();
  EXPECT_EQ(group.failure, SegmentationGroup::NONE);
  ASSERT_EQ(group.segmentations.size(), 3u);
  EXPECT_EQ(group.segmentations[2].segmentId, (std::vector<int>{1, 0}));
}

TEST(SegmentationGroupDeathTest, NoMemoryToGroupAFileFailsItAsASegmentationThatCannotBeBuilt)
{
  // A mesh of two faces is read in little memory; grouping its ids takes a
  // table of 4 MB, more than is left.
  ScratchDir dir;
  WriteFile(dir / "m.off", "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 0 2 3\n");
  WriteFile(dir / "m_0.seg", "0\n1\n");
  WriteFile(dir / "m_1.seg", "1\n1\n");
  ThreadsSetting setting("1");
  EXPECT_EXIT(
      {
        LimitAddressSpace(2 << 20);
        // Whatever the heaps of the process still hold free is taken too,
        // but for the last two megabytes.
        TakeFreeMemory(2 << 20);
        const SegmentationGroup group = LoadSegmentationGroup((dir / "m.off").c_str(), dir.path(), "m", 2, printed);
        const bool failed = group.mesh && group.failure == SegmentationGroup::NO_SEGMENTATION &&
                            group.segmentations.empty() && group.paths == std::vector<std::string>{dir / "m_0.seg"};
        std::fflush(stdout);
        std::_Exit(failed ? 3 : 4);
      },
      testing::ExitedWithCode(3), "");
}
#endif
