// The window's view of the transmission state beside the engine's own.
#include <gtest/gtest.h>

#include "runtime/StateMirror.h"

namespace vorel::runtime {
namespace {

TEST(StateMirror, TheEnginesSnapshotsShowInTheView) {
  StateMirror mirror;
  engine::TransmissionState engine;
  engine.EngineState = engine::EngineState::Transmitting;
  engine.TxText = "CQ";
  engine.CloseAllowed = true;
  mirror.Apply(engine);
  EXPECT_EQ(mirror.View().EngineState, engine::EngineState::Transmitting);
  EXPECT_EQ(mirror.View().TxText, "CQ");
  EXPECT_TRUE(mirror.View().CloseAllowed);
  EXPECT_EQ(mirror.TakeEdits().Changed, 0u) << "nothing the window changed";
}

TEST(StateMirror, WhatTheWindowChangedGoesToTheEngineOnceAndSurvivesOlderSnapshots) {
  StateMirror mirror;
  engine::TransmissionState engine;
  engine.QsoDotMs = 1000;
  engine.TxText = "CQ";
  mirror.Apply(engine);

  mirror.View().QsoDotMs = 7000;  // typed into the speed field
  engine.EngineState = engine::EngineState::Idle;
  mirror.Apply(engine);  // a tick's snapshot from before the next command
  EXPECT_EQ(mirror.View().QsoDotMs, 7000) << "not undone before it was sent";

  const StateMirror::Edits edits = mirror.TakeEdits();
  edits.ApplyTo(engine);
  EXPECT_EQ(engine.QsoDotMs, 7000);
  EXPECT_EQ(engine.TxText, "CQ") << "what the window left alone stays the engine's";
  EXPECT_EQ(mirror.TakeEdits().Changed, 0u) << "sent once";

  engine.TxText = "TEST";  // the engine's own change, later
  mirror.Apply(engine);
  EXPECT_EQ(mirror.View().TxText, "TEST");
  EXPECT_EQ(mirror.View().QsoDotMs, 7000);
}

TEST(StateMirror, TheEnginesStateFieldsAlwaysComeFromTheSnapshot) {
  StateMirror mirror;
  mirror.View().EngineState = engine::EngineState::Stopping;  // not the window's to write
  engine::TransmissionState engine;
  engine.EngineState = engine::EngineState::WaitSync;
  mirror.Apply(engine);
  EXPECT_EQ(mirror.View().EngineState, engine::EngineState::WaitSync);
}

}  // namespace
}  // namespace vorel::runtime
