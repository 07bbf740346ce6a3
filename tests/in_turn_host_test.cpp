// The host as a folder walk speaks to it: what it is told waits for the entries pending before
// it, in walk order; questions go straight through.
#include "drop/in_turn_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "drop/pending.h"
#include "support/recording_host.h"

namespace zandrel {
namespace {

using testing::RecordingHost;

// Commits the front step as the ordered commit does: its effects take place now.
void CommitFront(Pending& pending) {
  PendingStep step = std::move(pending.steps.front());
  pending.steps.pop_front();
  pending.committing = true;
  for (const std::function<void()>& effect : step.effects) effect();
  pending.committing = false;
}

TEST(InTurnHost, WhatItIsToldWaitsForTheStepsPendingBeforeIt) {
  const struct {
    const char* what;
    std::function<void(DropEvents&)> tell;
    std::function<std::size_t(const RecordingHost&)> heard;
  } cases[] = {
      {"a notice", [](DropEvents& h) { h.Notice("n"); },
       [](const RecordingHost& h) { return h.notices().size(); }},
      {"a failure",
       [](DropEvents& h) { h.ReportFailure(Status(FsAction::kRead, FsCode::kSystem, "/a", "x")); },
       [](const RecordingHost& h) { return h.failures.size(); }},
      {"a path left out", [](DropEvents& h) { h.LeftOut("/a/b.o", LeftOutReason::kUnlisted, "o"); },
       [](const RecordingHost& h) { return h.left_out.size(); }},
      {"progress",
       [](DropEvents& h) {
         h.Progress({1, 0, 1, true});
       },
       [](const RecordingHost& h) { return h.progress.size(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingHost host("Foo", "Bar");
    Pending pending;
    InTurnHost in_turn(host, pending);
    c.tell(in_turn);  // nothing pending: told now
    EXPECT_EQ(c.heard(host), 1u);
    pending.steps.emplace_back();  // a file still with a worker
    pending.Open();                // the entry after it
    c.tell(in_turn);
    EXPECT_EQ(c.heard(host), 1u);
    CommitFront(pending);
    EXPECT_EQ(c.heard(host), 1u);  // the file's own step held nothing
    CommitFront(pending);
    EXPECT_EQ(c.heard(host), 2u);
  }
}

TEST(InTurnHost, QuestionsGoStraightThroughWhileStepsArePending) {
  RecordingHost host("Foo", "Bar", {6});
  Pending pending;
  InTurnHost in_turn(host, pending);
  pending.steps.emplace_back();
  EXPECT_EQ(in_turn.VariantPrompt("foo?"), PromptChoice::kConvert);
  EXPECT_EQ(host.questions().size(), 1u);
  host.overwrite_mirror = false;
  EXPECT_FALSE(in_turn.ConfirmMirrorOverwrite("/m"));
  EXPECT_EQ(host.mirrors_existing.size(), 1u);
}

}  // namespace
}  // namespace zandrel
