/*
 * Samples by rejection: GetNext takes points from Candidate until IsValid finds one clear of the
 * whole cache or the tries run out. The cache grows with each call, so each test has more points
 * to compare.
 */
#include "framework/utilities/RandomPoints.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "framework/utilities/RandomNumber.h"

namespace Halvik::Utilities {

RandomPoints::RandomPoints(float minAngle, float maxAngle, float minMagnitude, float maxMagnitude,
                           float pointRadius, int maxIteration)
    : _minAngle(minAngle),
      _maxAngle(maxAngle),
      _minMagnitude(minMagnitude),
      _maxMagnitude(maxMagnitude),
      _pointRadius(pointRadius),
      _maxIteration(maxIteration) {}

glm::vec3 RandomPoints::Candidate() const {
  const float angle = RandomNumber::GetNextRandomNumber(_minAngle, _maxAngle);
  const float magnitude = RandomNumber::GetNextRandomNumber(_minMagnitude, _maxMagnitude);
  // The enumerators' values, -1 and 1, serve directly as the sign.
  const float side = directionOverride == DirectionOverride::None
                         ? static_cast<float>(RandomNumber::GetRandomPositiveNegative())
                         : static_cast<float>(directionOverride);
  // (side, 0, 0) turned by angle * side about +z: the negative side mirrors
  // the sector across the vertical axis.
  const float a = glm::radians(angle * side);
  // For 30 degrees on the negative side, a is -30 degrees and dir is about (-0.87, 0.5), the
  // mirror of (0.87, 0.5).
  const glm::vec3 dir(side * std::cos(a), side * std::sin(a), 0.0f);
  const float len = glm::length(dir);
  if (len <= 1e-5f) return glm::vec3(0.0f);
  return dir / len * magnitude;
}

bool RandomPoints::IsValid(const glm::vec3& p) const {
  for (const glm::vec3& q : GeneratedPointsCache)
    if (glm::distance(p, q) <= 2.0f * _pointRadius) return false;
  return true;
}

glm::vec3 RandomPoints::GetNext() {
  // Returned as it is, and counted as bad, when _maxIteration is zero or less.
  glm::vec3 point(0.0f);
  bool found = false;
  for (int i = 0; i < _maxIteration && !found; ++i) {
    point = Candidate();
    found = IsValid(point);
  }
  if (!found) ++_badPointsCount;
  // Bad points are cached too, so later candidates must also keep clear of them.
  GeneratedPointsCache.push_back(point);
  return point;
}

}  // namespace Halvik::Utilities
