/*
 * Starts a thread through BeginThread at each of four priorities and lets it write what it sees of
 * itself into a report on the test's stack. The report's event orders the two threads: the fields
 * are read only after the wait on it succeeds.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/thread_win.h"
#include "platform/unique_win.h"

namespace {

struct Report {
  unique_handle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  void* param = nullptr;
  DWORD threadId = 0;
  // Matches none of the priorities asked for, so an unwritten field fails the test.
  int priority = -1000;
};

unsigned RecordAndSignal(void* param) {
  auto* report = static_cast<Report*>(param);
  report->param = param;
  report->threadId = GetCurrentThreadId();
  report->priority = GetThreadPriority(GetCurrentThread());
  SetEvent(report->done.get());
  return 0;
}

TEST(BeginThreadTest, RunsOnANewThreadWithParamAndPriority) {
  for (int priority : {THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_LOWEST,
                       THREAD_PRIORITY_ABOVE_NORMAL}) {
    SCOPED_TRACE(priority);
    Report report;
    ASSERT_TRUE(BeginThread(&RecordAndSignal, &report, priority));
    ASSERT_EQ(WaitForSingleObject(report.done.get(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(report.param, &report);
    EXPECT_NE(report.threadId, GetCurrentThreadId());
    EXPECT_EQ(report.priority, priority);
  }
}

TEST(BeginThreadTest, RefusesANullProcedure) {
  EXPECT_FALSE(BeginThread(nullptr, nullptr, THREAD_PRIORITY_NORMAL));
}

}  // namespace
