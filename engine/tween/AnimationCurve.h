#pragma once
// A designer's curve: keyframes of time, value and the slopes on either side,
// evaluated between keys as a cubic Hermite spline. Used as a tween's easing
// (a key's hop) and anywhere a tunable shape is wanted.
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace Engine {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   // slope arriving at the key
  float outTangent = 0.0f;  // slope leaving the key; an infinite slope holds the value until the next key
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Flat at both ends, smooth in between.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  // Inserts a key, keeping keys ordered by time (after keys of equal time); returns its index.
  size_t AddKey(const Keyframe& key);
  size_t AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }
  void RemoveKey(size_t index);
  void Clear() { keys_.clear(); }
  // Room for n keys, so that copying a curve of up to n keys in allocates nothing.
  void Reserve(size_t n) { keys_.reserve(n); }

  size_t Length() const { return keys_.size(); }
  const Keyframe& operator[](size_t i) const { return keys_[i]; }
  const std::vector<Keyframe>& Keys() const { return keys_; }
  float StartTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float EndTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  // The curve's value at time; before the first key and after the last the
  // end values hold. An empty curve is 0.
  float Evaluate(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace Engine
