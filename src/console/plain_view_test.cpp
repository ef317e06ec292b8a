#include "console/plain_view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/failure.h"
#include "testing/failure_capture.h"
#include "testing/locale_scope.h"

namespace vintrel {
namespace {

class PlainViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(input_), 0);
    ASSERT_EQ(pipe(output_), 0);
    ASSERT_EQ(fcntl(output_[0], F_SETFL, O_NONBLOCK), 0);
    StartPlainView(console_, input_[0], output_[1]);
  }
  void TearDown() override {
    for (int fd : {input_[0], input_[1], output_[0], output_[1]}) {
      if (fd >= 0) close(fd);
    }
  }

  void Type(const std::string& bytes, bool thenEnd = true) {
    ASSERT_EQ(write(input_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (thenEnd) {
      close(input_[1]);
      input_[1] = -1;
    }
  }
  std::string Written() {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(output_[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    return text;
  }
  void Put(int row, int column, const std::string& bytes) {
    SetCursor(console_.screen, row, column);
    for (unsigned char byte : bytes) ScreenPutByte(console_.screen, byte);
  }
  int FailureOfWait() {
    return FailureOf([&] { console_.nextKey(true); });
  }

  Console console_;
  int input_[2] = {-1, -1};
  int output_[2] = {-1, -1};
};

TEST_F(PlainViewTest, ScreenIsWrittenAsTrimmedRowsAndAFormFeedLine) {
  Put(1, 1, "Menu   ");
  Put(3, 5, "x");
  Put(4, 1, std::string(80, 'y'));
  Put(10, 1, "   ");  // blank rows at the end are dropped
  console_.show(console_.screen, ShowReason::kBeforeWait);
  EXPECT_EQ(Written(), "Menu\n\n    x\n" + std::string(80, 'y') + "\n\f\n");
}

TEST_F(PlainViewTest, BlankScreenIsOnlyTheFormFeedLine) {
  console_.show(console_.screen, ShowReason::kFinal);
  EXPECT_EQ(Written(), "\f\n");
}

TEST_F(PlainViewTest, CellBytesAreWrittenAsTheirGlyphs) {
  // Control bytes, the box corner, the block and NUL must never reach the output as themselves.
  Put(1, 1, std::string("\x01\x1b[2J\x0d\x0a\xc9\xdb\x7f", 10) + std::string(1, '\0') + "z");
  Put(2, 1, std::string("a\0\0", 3));  // NUL shows as a blank, and so is trimmed
  console_.show(console_.screen, ShowReason::kBeforeWait);
  EXPECT_EQ(Written(),
            "\u263A\u2190[2J\u266A\u25D9\u2554\u2588\u2302 z\n"
            "a\n\f\n");
}

TEST_F(PlainViewTest, ShowsOnlyBeforeWaitsAndAtTheEndAndOnlyWhatChanged) {
  Put(1, 1, "one");
  console_.show(console_.screen, ShowReason::kProgress);
  EXPECT_EQ(Written(), "");
  console_.show(console_.screen, ShowReason::kBeforeWait);
  EXPECT_EQ(Written(), "one\n\f\n");
  console_.show(console_.screen, ShowReason::kBeforeWait);
  console_.show(console_.screen, ShowReason::kFinal);
  EXPECT_EQ(Written(), "");
  Put(1, 1, "two");
  console_.show(console_.screen, ShowReason::kFinal);
  EXPECT_EQ(Written(), "two\n\f\n");
}

TEST_F(PlainViewTest, KeysAreBytesAndEveryLineEndIsOneEnter) {
  Type(std::string("a\r\nb\nc\r\rd\n\n\x1b\0\xe9\r", 15));
  const char* expected[] = {"a", "\r", "b", "\r", "c", "\r", "\r", "d", "\r", "\r", "\x1b"};
  for (const char* key : expected) EXPECT_EQ(console_.nextKey(true), key);
  EXPECT_EQ(console_.nextKey(true), std::string(1, '\0'));
  EXPECT_EQ(console_.nextKey(true), "\xe9");
  EXPECT_EQ(console_.nextKey(true), "\r");
  EXPECT_EQ(FailureOfWait(), kInputPastEndOfFile);
}

TEST_F(PlainViewTest, CarriageReturnAndLineFeedInSeparateReadsStayOneEnter) {
  Type("x\r", false);
  EXPECT_EQ(console_.nextKey(true), "x");
  EXPECT_EQ(console_.nextKey(true), "\r");
  Type("\ny");
  EXPECT_EQ(console_.nextKey(true), "y");
}

TEST_F(PlainViewTest, PollSeesNoKeyAndLeavesTheInputAlone) {
  Type("k");
  EXPECT_EQ(console_.nextKey(false), "");
  EXPECT_EQ(console_.nextKey(true), "k");
  EXPECT_EQ(console_.nextKey(false), "");
}

TEST_F(PlainViewTest, KeysInTheLocalesCharacterSetBecomeCodePage437) {
  LocaleScope locale(kUtf8Locale);
  SKIP_WITHOUT_LOCALE(locale, kUtf8Locale);
  // An e acute, a byte that is not UTF-8, and a euro sign (no such glyph: its three bytes stay).
  Type("\xC3\xA9\xFFx\xE2\x82\xAC\r");
  const char* expected[] = {"\x82", "\xFF", "x", "\xE2", "\x82", "\xAC", "\r"};
  for (const char* key : expected) EXPECT_EQ(console_.nextKey(true), key);
}

// A pseudo-terminal stands in for the operator's terminal.
class PlainViewOnATerminal : public testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
  }
  void TearDown() override {
    if (terminal >= 0) close(terminal);
    if (master >= 0) close(master);
  }
  // The terminal passes the program's bytes as they are (no CR before each line end).
  void ExpectRawOutput() const {
    termios mode{};
    ASSERT_EQ(tcgetattr(terminal, &mode), 0);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ASSERT_EQ(tcsetattr(terminal, TCSANOW, &mode), 0);
  }
  // What the program wrote to the terminal since the last look.
  std::string Output() const {
    std::string text;
    char buffer[4096];
    pollfd ready{master, POLLIN, 0};
    while (poll(&ready, 1, 50) > 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }
  int master = -1;
  int terminal = -1;
};

TEST_F(PlainViewOnATerminal, ReadsSingleKeysUntilStopped) {
  termios before{};
  ASSERT_EQ(tcgetattr(terminal, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);

  Console console;
  StartPlainView(console, terminal, terminal);
  termios during{};
  ASSERT_EQ(tcgetattr(terminal, &during), 0);
  EXPECT_FALSE(during.c_lflag & ICANON) << "a key counts without Enter";
  EXPECT_FALSE(during.c_lflag & ECHO);
  EXPECT_TRUE(during.c_lflag & ISIG) << "Ctrl-C stays a signal";
  ASSERT_EQ(write(master, "2", 1), 1);
  EXPECT_EQ(console.nextKey(true), "2");

  StopPlainView();
  termios after{};
  ASSERT_EQ(tcgetattr(terminal, &after), 0);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
}

// On a terminal the keys are decoded as the terminal view decodes them: PuTTY's F1, an arrow and
// Alt+1 and an answer to a query read whole choose nothing and type nothing, and a byte the
// locale cannot decode costs only itself. On a pipe the same bytes stay keys of their own.
TEST_F(PlainViewOnATerminal, DecodesSequencesAndCharactersAsTheTerminalViewDoes) {
  LocaleScope locale("C");
  Console console;
  StartPlainView(console, terminal, terminal);
  const std::string typed =
      "\x1b[11~\x1b[A\x1b"
      "1\x1b]11;rgb:0/0/0\x1b\\AB\xC3\xA9"
      "CD\r";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  const std::string expected[] = {std::string("\0;", 2),
                                  std::string("\0H", 2),
                                  std::string("\0\0", 2),
                                  std::string("\0\0", 2),
                                  "A",
                                  "B",
                                  "C",
                                  "D",
                                  "\r"};
  for (const std::string& key : expected) EXPECT_EQ(console.nextKey(true), key);
  StopPlainView();
}

// On a terminal the view takes Ctrl-Z over while it runs (to give the terminal back for the stop),
// unless the program was started with Ctrl-Z ignored; either way the old action comes back.
TEST_F(PlainViewOnATerminal, TakesCtrlZOverOnlyWhereItWasNotIgnored) {
  for (auto before : {SIG_DFL, SIG_IGN}) {
    signal(SIGTSTP, before);
    Console console;
    StartPlainView(console, terminal, terminal);
    struct sigaction during {};
    sigaction(SIGTSTP, nullptr, &during);
    if (before == SIG_IGN) {
      EXPECT_EQ(during.sa_handler, SIG_IGN);
    } else {
      EXPECT_NE(during.sa_handler, SIG_DFL);
      EXPECT_NE(during.sa_handler, SIG_IGN);
    }
    StopPlainView();
    struct sigaction after {};
    sigaction(SIGTSTP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before);
  }
  signal(SIGTSTP, SIG_DFL);
}

// On a terminal a line asked for goes out once, up to the cursor, and what is typed into it is
// echoed there (a character that went, as "\b \b"); the next screen starts below it.
TEST_F(PlainViewOnATerminal, ALineTypedIsEchoedOnItsPromptLine) {
  ExpectRawOutput();
  Console console;
  StartPlainView(console, terminal, terminal);
  ASSERT_EQ(write(master, "JO\x7fHN\r", 6), 6);
  EXPECT_EQ(ReadLine(console, "Name -> ", false), "JHN");
  EXPECT_EQ(Output(), "Name -> JO\b \bHN");
  console.show(console.screen, ShowReason::kBeforeWait);
  EXPECT_EQ(Output(), "\nName -> JHN\n\f\n");
  StopPlainView();
}

// fg after Ctrl-Z: the terminal shows what the shell left, so the screen goes out again, a line's
// screen with what was typed so far; a key then reads as before.
TEST_F(PlainViewOnATerminal, AContinuedProgramWritesItsScreenAgain) {
  ExpectRawOutput();
  for (bool line : {false, true}) {
    SCOPED_TRACE(line ? "a line asked for" : "a key asked for");
    Console console;
    StartPlainView(console, terminal, terminal);
    PrintItem(console, "Choice: ", Join);
    console.screen.readingLine = line;
    console.show(console.screen, ShowReason::kBeforeWait);
    const std::string first = Output();
    EXPECT_EQ(first, line ? "Choice: " : "Choice:\n\f\n");
    raise(SIGCONT);
    ASSERT_EQ(write(master, "x", 1), 1);
    EXPECT_EQ(console.nextKey(true), "x");
    EXPECT_EQ(Output(), first);
    StopPlainView();
  }
}

// The terminal's line dropped: a wait ends as a hang-up does, not as the end of a pipe (below).
TEST_F(PlainViewOnATerminal, ALineThatDropsEndsTheWaitAsAHangUp) {
  Console console;
  StartPlainView(console, terminal, terminal);
  close(master);
  master = -1;
  const Failure failure = WholeFailureOf([&] { console.nextKey(true); });
  StopPlainView();
  EXPECT_EQ(failure.code, kSignalBase + SIGHUP);
  ASSERT_NE(failure.reason, nullptr);
  EXPECT_EQ(std::string(failure.reason), "terminal hung up");
}

TEST_F(PlainViewTest, EmptyInputEndsTheWaitWithFailure62) {
  Type("");
  EXPECT_EQ(FailureOfWait(), kInputPastEndOfFile);
}

}  // namespace
}  // namespace vintrel
