// The engine log: one formatted line per call, delivered whole to the sink in place, also
// when several threads log at once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "support/test_support.h"

namespace {

TEST(Log, EachCallIsOneFormattedLine) {
  testsupport::LogCapture log;
  eng::log("plain");
  eng::log("%s: %d of %.1f", "file.png", 3, 4.5);
  eng::log("%s", "");
  const std::vector<std::string> expected = {"plain", "file.png: 3 of 4.5", ""};
  EXPECT_EQ(log.lines, expected);
}

// Of the 10000 characters sent, more than 1000 but fewer than 10000 must arrive. Since the kept
// part holds nothing but 'x', the cut may add no ellipsis, newline or stray bytes.
TEST(Log, AnOverlongLineIsCutNotOverrun) {
  testsupport::LogCapture log;
  const std::string huge(10000, 'x');
  eng::log("%s", huge.c_str());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_GT(log.lines[0].size(), 1000u);
  EXPECT_LT(log.lines[0].size(), huge.size());
  EXPECT_EQ(log.lines[0].find_first_not_of('x'), std::string::npos);
}

TEST(Log, SinksNestAndHandBackThePreviousOne) {
  std::vector<std::string> outer, inner;
  // setLogSink returns the sink it replaces, which is how the nesting unwinds. The lambdas hold
  // references to the local vectors, so the original sink has to be back before the test returns.
  const eng::LogSink original = eng::setLogSink([&](const std::string& l) { outer.push_back(l); });
  eng::log("one");
  eng::LogSink previous = eng::setLogSink([&](const std::string& l) { inner.push_back(l); });
  eng::log("two");
  eng::setLogSink(previous);
  eng::log("three");
  eng::setLogSink(original);
  EXPECT_EQ(outer, (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(inner, (std::vector<std::string>{"two"}));
}

TEST(Log, LinesFromManyThreadsArriveWholeAndOnce) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  GTEST_SKIP() << "the browser build has no threads";
#endif
  constexpr int kThreads = 8, kLines = 200;
  testsupport::LogCapture log;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) eng::log("thread %d line %d", t, i);
    });
  }
  // Joining first means no thread is still logging while the lines are read.
  for (auto& th : threads) th.join();
  ASSERT_EQ(log.lines.size(), size_t(kThreads * kLines));
  const std::set<std::string> distinct(log.lines.begin(), log.lines.end());
  // The 8 * 200 = 1600 messages all differ in text, so the size check above catches lost lines and
  // this one catches repeated ones.
  EXPECT_EQ(distinct.size(), log.lines.size());
  EXPECT_EQ(distinct.count("thread 7 line 199"), 1u);
  EXPECT_EQ(distinct.count("thread 0 line 0"), 1u);
}

}  // namespace
