#pragma once
// Shared set-up for the tween tests: a clean engine, frames of exactly 1/60 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"

namespace TweenTests {

class TweenTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60.0;
  void SetUp() override {
    Engine::Statics::ResetAll();
    Engine::Tweens::SetDefaultEase(Engine::Ease::Linear);  // easy arithmetic; eases have their own tests
    Engine::Runtime::Frame(kDt);                           // the first frame is at time zero
    base_ = Engine::Time::FrameCount();
    log.clear();
  }
  void TearDown() override { Engine::Statics::ResetAll(); }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Runtime::Frame(kDt);
  }
  // A float that tweens read and write.
  struct Value {
    float v = 0.0f;
    auto Get() {
      return [this] { return v; };
    }
    auto Set() {
      return [this](float x) { v = x; };
    }
  };
  // Callbacks that log what happened in which frame of the test ("A.start@1").
  std::vector<std::string> log;
  int base_ = 0;
  auto Note(std::string what) {
    return [this, what = std::move(what)] {
      log.push_back(what + "@" + std::to_string(Engine::Time::FrameCount() - base_));
    };
  }
};

}  // namespace TweenTests
