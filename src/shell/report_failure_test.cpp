#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_faults.h"
#include "shell/program.h"
#include "testing/disk_errors.h"
#include "testing/fault_points.h"
#include "testing/report_test_fixture.h"

// Every file operation of every report fails once in turn, with each error a disk gives: the
// run ends with the error's message on row 8 and its code as the exit status, the database is
// never touched, and the report's output keeps all it held before and gains at most the start
// of the report. A report that succeeds in spite of the fault has written all of it.

namespace vintrel {
namespace {

struct ReportCase {
  const char* name;
  std::string tail;  // the command tail; empty for the menu
  std::string keys;
  const char* output;
  bool printer = false;
};

const ReportCase kReports[] = {
    {"upload", "/U JOHN SMITH", "", "Talvex.txt"},
    {"download", "/D JOHN SMITH", "", "Talvex.txt"},
    {"today", "/T", "", "Talvex.txt"},
    {"month", "/M 3", "", "Talvex.txt"},
    {"file name today", "/FT ABC.ZIP", "", "Talvex.txt"},
    {"file name in a month", "/FM 03ABC.ZIP", "", "Talvex.txt"},
    {"file name anywhere", "/A ABC.ZIP", "", "Talvex.txt"},
    {"upload to the printer, from the menu", "", "22john smith\r9", ReportBench::kPrinterFile,
     true},
    {"download to a file, from the menu", "", "33john smith\rout.txt\r9", "out.txt"},
};

// On the printer an error means it is not there (68) or broke down (25); a full one is out of
// paper (27).
std::vector<int> CodesFor(const DiskError& disk, bool printer) {
  std::vector<int> codes = disk.codes;
  if (!printer) return codes;
  if (disk.error == ENOSPC) {
    codes.push_back(kOutOfPaper);
  } else {
    codes.push_back(kDeviceUnavailable);
    codes.push_back(kDeviceFault);
  }
  return codes;
}

const std::string kEarlier = "an earlier report\r\n";

struct Outcome {
  int status;
  std::string row8;
  long long operations;
};

Outcome RunReportOnce(ReportBench& bench, const ReportCase& c, long long faultAt, int error) {
  bench.WriteDatabase(SampleDatabase());
  WriteWholeFile(bench.directory.path / c.output, kEarlier);
  ScriptedConsole session;
  session.Type(c.keys);
  InjectFileFault(faultAt, error);
  int status = RunProgram(session.console, c.tail);
  long long operations = FileOperationCount();
  InjectFileFault(0, 0);
  return {status, session.Rows()[7], operations};
}

TEST(ReportFailures, AFailureAtAnyFileOperationOfAnyReport) {
  for (const ReportCase& c : kReports) {
    SCOPED_TRACE(c.name);
    ReportBench bench;
    Outcome clean = RunReportOnce(bench, c, 0, 0);
    ASSERT_EQ(clean.status, 0);
    const std::string whole = bench.Contents(c.output);
    ASSERT_GT(whole.size(), kEarlier.size() + 100);
    const std::set<std::string> files = bench.Files();

    for (const DiskError& disk : kDiskErrors) {
      const std::vector<int> codes = CodesFor(disk, c.printer);
      for (long long nth : FaultPoints(1, clean.operations)) {
        std::string context =
            "errno " + std::to_string(disk.error) + ", operation " + std::to_string(nth);
        Outcome faulted = RunReportOnce(bench, c, nth, disk.error);
        std::string output = bench.Contents(c.output);
        if (faulted.status == 0) {
          EXPECT_EQ(output, whole) << context;
        } else {
          EXPECT_NE(std::find(codes.begin(), codes.end(), faulted.status), codes.end())
              << context << ": status " << faulted.status;
          EXPECT_EQ(faulted.row8, MessageFor(faulted.status)) << context;
          EXPECT_EQ(whole.compare(0, output.size(), output), 0)
              << context << ": not the start of the report";
          EXPECT_GE(output.size(), kEarlier.size()) << context;
        }
        EXPECT_EQ(bench.Contents("TALVEX.DAT"), SampleDatabase()) << context;
        EXPECT_EQ(bench.Files(), files) << context;
      }
    }
  }
}

}  // namespace
}  // namespace vintrel
