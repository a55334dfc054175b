/*
 * Names the statistics files, writes them and reports on standard error those cut short. A pair of
 * files goes through two calls: the first starts one task that selects and writes the records of
 * both and keeps only the outcome, the second waits for that outcome and does the printing.
 */
#include "StatsCommon.h"

#include <mora/JoinPath.h>

namespace mora {

std::string StatPath(const StatsOptions &options, const char *extension)
{
  return JoinPath(options.dirStat, options.modelId, extension);
}

void ReportCutShort(const std::string &path, bool removed)
{
  std::fprintf(stderr, "Cannot write %s in full%s\n", path.c_str(), removed ? ": the file is removed" : "");
}

void WriteSelectedRecords(OutputFile &out, const FormattedRecords &records,
                          const std::vector<std::vector<unsigned char>> &classes, unsigned char wanted)
{
  const int nparts = static_cast<int>(classes.size());
  // Sizes are summed before anything is written, so that each part's place is known; both passes
  // must select the same records. With record lengths 5, 7, 4, classes 1, 0, 1 and wanted 1, the
  // part takes 9 bytes.
  std::vector<size_t> sizes(nparts, 0);
  ParallelFor(nparts, [&](int i) {
    size_t size = 0;
    for (size_t k = 0; k < classes[i].size(); k++)
      if (classes[i][k] == wanted) size += records.Length(static_cast<int>(k));
    sizes[i] = size;
  });
  out.Parts(sizes, [&](int i, OutputFile::Part &part) {
    for (size_t k = 0; k < classes[i].size(); k++)
      if (classes[i][k] == wanted) part.Bytes(records.Text(static_cast<int>(k)), records.Length(static_cast<int>(k)));
  });
}

CutSplitFiles BeginCutSplitFiles(const StatsOptions &options, std::shared_ptr<const FormattedRecords> records,
                                 std::shared_ptr<const std::vector<std::vector<unsigned char>>> classes,
                                 const unsigned char wanted[2], const char *const extensions[2])
{
  CutSplitFiles files;
  for (int f = 0; f < 2; f++) files.paths[f] = StatPath(options, extensions[f]);
  // Copied because the task may run after the caller's array is gone; the captured shared pointers
  // likewise keep the records and classes alive.
  const std::array<unsigned char, 2> classes_wanted = {wanted[0], wanted[1]};
  files.closed = BeginWork([records, classes, classes_wanted, paths = files.paths]() {
    std::array<CutSplitFiles::Closed, 2> closed;
    for (int f = 0; f < 2; f++) {
      OutputFile out(paths[f]);
      WriteSelectedRecords(out, *records, *classes, classes_wanted[f]);
      closed[f].written = out.Close();
      closed[f].removed = out.Removed();
    }
    return closed;
  });
  return files;
}

void EndCutSplitFiles(const StatsOptions &options, CutSplitFiles &files, const char *const dumped[2])
{
  // The future gives its result once, so this is called once per pair; deferred work is done here.
  const std::array<CutSplitFiles::Closed, 2> closed = files.closed.get();
  for (int f = 0; f < 2; f++) {
    if (!closed[f].written) ReportCutShort(files.paths[f], closed[f].removed);
    if (options.verbose) std::printf("%s\n", dumped[f]);
  }
  if (options.verbose) std::fflush(stdout);
}

bool CloseReporting(OutputFile &out)
{
  if (out.Close()) return true;
  ReportCutShort(out.Path(), out.Removed());
  return false;
}

bool WriteNumberLines(const std::string &path, const std::vector<double> &values)
{
  OutputFile out(path);
  // Returns without a message here, whereas a file cut short is reported by CloseReporting.
  if (!out.IsOpen()) return false;
  for (double value : values) {
    out.Number(value);
    out.Char('\n');
  }
  return CloseReporting(out);
}

}  // namespace mora
