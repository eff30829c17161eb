#pragma once
// A common base for components that mark points of interest; it adds nothing.
#include "engine/core/Object.h"

namespace Halvik::Utilities {

class InterestPoint : public Engine::Component {
 public:
  const char* TypeName() const override { return "InterestPoint"; }
  ~InterestPoint() override = 0;

 protected:
  InterestPoint() = default;
};

inline InterestPoint::~InterestPoint() = default;

}  // namespace Halvik::Utilities
