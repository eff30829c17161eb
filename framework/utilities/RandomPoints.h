#pragma once
// Random points in an annular sector of the XY plane, kept apart from each
// other: each new point is more than twice the point radius away from every
// point returned before. One object per sampling job.
#include <vector>

#include <glm/vec3.hpp>

namespace Halvik::Utilities {

class RandomPoints {
 public:
  // Which side of the vertical axis the sector lies on; None picks one per candidate.
  enum class DirectionOverride { Negative = -1, None = 0, Positive = 1 };

  // Angles in degrees from the +x (or, on the negative side, -x) axis towards +y.
  RandomPoints(float minAngle, float maxAngle, float minMagnitude, float maxMagnitude, float pointRadius,
               int maxIteration = 5);

  // The next spaced point; when no candidate fits after maxIteration tries
  // the last candidate is returned and counted as bad. Always cached.
  glm::vec3 GetNext();
  int TotalPointsGenerated() const { return static_cast<int>(GeneratedPointsCache.size()); }
  int BadPointsCount() const { return _badPointsCount; }

  DirectionOverride directionOverride = DirectionOverride::None;
  std::vector<glm::vec3> GeneratedPointsCache;

 private:
  glm::vec3 Candidate() const;
  bool IsValid(const glm::vec3& p) const;

  const float _minAngle, _maxAngle;
  const float _minMagnitude, _maxMagnitude;
  const float _pointRadius;
  const int _maxIteration;
  int _badPointsCount = 0;
};

}  // namespace Halvik::Utilities
