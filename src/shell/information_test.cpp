/*
 * Checks the information requests at two levels: the functions called directly, for the exact
 * arguments and the text, and the built program run as a child process, for its output, its error
 * stream and its exit status.
 */
#include "shell/information.h"

#include <gtest/gtest.h>

#include "testing/program_runner.h"
#include "testing/temp_directory.h"

namespace vintrel {
namespace {

TEST(Information, OnlyTheExactFirstArguments) {
  for (const char* request : {"--help", "-h", "/?", "--version"})
    EXPECT_TRUE(IsInformationRequest(request)) << request;
  // Near misses: other case, a missing dash, a trailing space, extra letters, the empty string and
  // a real switch.
  for (const char* tail : {"", "/h", "-H", "--HELP", "-help", "/? ", "/?x", "--versions", "/I"})
    EXPECT_FALSE(IsInformationRequest(tail)) << tail;
}

TEST(Information, UsageAndVersion) {
  std::string usage = InformationText("--help");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(usage.rfind("usage: vintrel", 0), 0u);
  for (const char* part : {"/I dir", "/FM", "VINTREL_PRINTER", "exit status", "man vintrel",
                           "iconv -f CP437 -t UTF-8 Talvex.txt | tr -d '\\r'",
                           "VINTREL_PRINTER_CHARSET", "unknown switches are skipped"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  // Fits an 80-column terminal without wrapping.
  std::size_t start = 0;
  // Each pass measures one line without its newline, so 79 leaves the last of 80 columns free.
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
  EXPECT_EQ(InformationText("-h"), usage);
  EXPECT_EQ(InformationText("/?"), usage);
  EXPECT_EQ(InformationText("--version").rfind("vintrel 2.0 (build ", 0), 0u);
}

struct ProgramCase {
  const char* argument;
  const char* starts;
};

// The real program answers before it draws anything, and a switch run is not started: no file
// appears in the directory.
TEST(Information, TheProgramPrintsAndEndsWithZero) {
  for (ProgramCase c :
       {ProgramCase{"--help", "usage: vintrel"}, ProgramCase{"/?", "usage: vintrel"},
        ProgramCase{"--version", "vintrel 2.0 (build "}}) {
    // Made anew for each case, so no output of the run before can satisfy the checks.
    TempDirectory directory;
    EXPECT_EQ(Reap(StartProgram({c.argument}, "out", "errors")), 0) << c.argument;
    EXPECT_EQ(ReadWholeFile("out").rfind(c.starts, 0), 0u) << c.argument;
    EXPECT_EQ(ReadWholeFile("errors"), "") << c.argument;
  }
}

TEST(Information, AFailedWriteIsToldAndIsTheStatus) {
  TempDirectory directory;
  // Opening /dev/full succeeds but writing to it fails with ENOSPC, which takes the program
  // through its write-failure path; 61 has to appear both as the status and in the message.
  EXPECT_EQ(Reap(StartProgram({"--help"}, "/dev/full", "errors")), 61);
  EXPECT_EQ(ReadWholeFile("errors"),
            "vintrel: cannot write to standard output: No space left on device (failure 61)\n");
}

}  // namespace
}  // namespace vintrel
