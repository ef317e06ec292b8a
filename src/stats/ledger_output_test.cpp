#include "stats/ledger_output.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/stored_record.h"
namespace vintrel {
namespace {

TransferRecord Record(const char* kind, const char* user, const char* date, const char* file) {
  return StoredRecord(kind, user, date, "1200", file);
}

struct Board {
  StatsSummary summary;
  Board() {
    const TransferRecord records[] = {Record("U", "=cmd|' /C calc'!A0", "03012021", "-2+3.ZIP"),
                                      Record("D", "AMY", "03022021", "-2+3.ZIP"),
                                      Record("D", "AMY", "03032021", "B,\"Q\".ZIP")};
    CountRecords(summary, records, std::size(records));
  }
  LedgerReport Report(bool exact = false) {
    return {"TALVEX.DAT", {}, &summary, LedgerSort::kName, 0, false, exact};
  }
};

// Names callers chose go into the CSV guarded against formulas, or as stored with --csv-exact;
// a name holding a comma or a quote is quoted either way.
TEST(LedgerOutput, CsvTextsGuardedOrExact) {
  Board board;
  EXPECT_EQ(UserLedgerCsv(board.Report()),
            "user,uploads,downloads,ratio,first_date,last_date,days,bytes,average_speed\r\n"
            "'=CMD|' /C CALC'!A0,1,0,0.00,2021-03-01,2021-03-01,1,0,\r\n"
            "AMY,0,2,,2021-03-02,2021-03-03,2,0,\r\n");
  EXPECT_EQ(FileLedgerCsv(board.Report(true)),
            "file,uploads,downloads,downloads_since_upload,ratio,first_upload_date,uploader,"
            "last_download_date,bytes\r\n"
            "-2+3.ZIP,1,1,1,1.00,2021-03-01,=CMD|' /C CALC'!A0,2021-03-02,0\r\n"
            "\"B,\"\"Q\"\".ZIP\",0,1,0,,,,2021-03-03,0\r\n");
  EXPECT_NE(FileLedgerCsv(board.Report()).find("\r\n'-2+3.ZIP,1,1,1,1.00,2021-03-01,'=CMD"),
            std::string::npos);
}

// Text columns line up whatever the name: the counts end in the same column on every row, and
// "-" stands for what is not there.
TEST(LedgerOutput, TextColumnsAndAbsentValues) {
  Board board;
  std::string text = FileLedgerText(board.Report());
  std::size_t heading = text.find("   #  File");
  ASSERT_NE(heading, std::string::npos) << text;
  std::string rest = text.substr(heading);
  std::size_t end = rest.find('\n');
  std::size_t downloadsEnd = rest.find("Downloads") + std::string("Downloads").size();
  for (std::size_t start = end + 1; start < rest.size(); start = rest.find('\n', start) + 1) {
    std::string line = rest.substr(start, rest.find('\n', start) - start);
    ASSERT_GT(line.size(), downloadsEnd) << line;
    EXPECT_NE(line[downloadsEnd - 1], ' ') << line;
    EXPECT_EQ(line[downloadsEnd], ' ') << line;
  }
  EXPECT_NE(text.find("B,\"Q\".ZIP           0          1             0        -  -"),
            std::string::npos)
      << text;
  EXPECT_NE(UserLedgerText(board.Report()).find("Shown                 2, by name"),
            std::string::npos);
}

}  // namespace
}  // namespace vintrel
