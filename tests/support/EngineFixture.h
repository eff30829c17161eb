#pragma once
// Every engine test starts from a clean process state and can run frames.
#include <gtest/gtest.h>

#include "engine/core/Core.h"

namespace TestSupport {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Statics::ResetAll();
    Engine::Log::SetEcho(false);
  }
  void TearDown() override {
    Engine::Trace::Close();
    Engine::Statics::ResetAll();
    Engine::Log::SetEcho(true);
  }
  // Runs n frames of 1/60 s of real time.
  static void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) Engine::Runtime::Frame(dt);
  }
};

}  // namespace TestSupport
