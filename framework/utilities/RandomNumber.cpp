/*
 * Maps draws from the engine's generator to signs, probabilities and ranges.
 */
#include "framework/utilities/RandomNumber.h"

#include "engine/core/Random.h"

namespace Halvik::Utilities {

void RandomNumber::SetSeed(std::string_view) {}

int RandomNumber::GetRandomPositiveNegative() { return Engine::Random::Range(0.0f, 1.0f) >= 0.5f ? 1 : -1; }

float RandomNumber::GetProbability() { return static_cast<float>(Engine::Random::Range(0, 100)) / 100.0f; }

// Equality counts: a val of 0.25 passes on the 26 draws from 0.00 to 0.25, 0 still passes on the
// draw 0.00, and 0.99 or more passes on every draw.
bool RandomNumber::CheckProbability(float val) { return GetProbability() <= val; }

int RandomNumber::GetNextRandomNumber(int max) { return Engine::Random::Range(0, max); }

int RandomNumber::GetNextRandomNumber(int min, int max) { return Engine::Random::Range(min, max); }

float RandomNumber::GetNextRandomNumber(float max) { return Engine::Random::Range(0.0f, max); }

float RandomNumber::GetNextRandomNumber(float min, float max) { return Engine::Random::Range(min, max); }

float RandomNumber::GetNextRandomNumber(glm::vec2 range) { return Engine::Random::Range(range.x, range.y); }

}  // namespace Halvik::Utilities
