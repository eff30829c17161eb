#pragma once
// CPU particle effects and force fields.
//
// A ParticleSystem is a component: it emits from its object's pose by bursts
// and by a rate, moves each particle under gravity, drag and the force fields
// that act on it, and retires it when its lifetime is over. Size and colour
// follow curves over each particle's life. Play, Stop and Clear reach the
// effects on child objects too unless told otherwise, so an effect built of
// several systems starts and ends as one.
//
// Simulation runs in LateUpdate, on game time unless the settings ask for real
// time, and allocates nothing once a system has reached its particle cap.
// Drawing is separate: WriteQuads turns the live particles into camera-facing
// quads that a renderer submits as one dynamic vertex array.
//
// Usage:
//   GameObject* obj = GameObject::Create("Sparks");
//   auto* fx = obj->AddComponent<Engine::ParticleSystem>();
//   fx->Settings().bursts = {{0.0f, 30}};
//   fx->Settings().lifetime = {0.6f, 1.0f};
//   fx->Play();
//   Runtime::Frame(1.0 / 60.0);  // the burst is out: 30 particles
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Random.h"

namespace Engine {

class Camera;
class Material;
class Mesh;

// A value drawn uniformly between min and max for each particle.
struct RandomRange {
  float min = 0.0f;
  float max = 0.0f;
};

// A value over a particle's life (0 at birth, 1 at death), linear between
// keys; flat beyond the first and last key; 1 with no keys.
struct LifeCurve {
  std::vector<std::pair<float, float>> keys;
  float Evaluate(float t) const;
};

struct LifeGradient {
  std::vector<std::pair<float, glm::vec4>> keys;
  glm::vec4 Evaluate(float t) const;
};

struct ParticleBurst {
  float time = 0.0f;     // seconds into the cycle
  int count = 10;
  int cycles = 1;        // how often it repeats within one cycle
  float interval = 0.1f; // seconds between repeats
};

enum class ParticleSpace {
  World,  // particles stay where they were born when the emitter moves
  Local,  // particles move with the emitter
};

enum class ParticleStop {
  Emitting,          // live particles finish their lives
  EmittingAndClear,  // and vanish now
};

struct ParticleSettings {
  float duration = 1.0f;  // length of one emission cycle
  bool looping = false;
  bool playOnAwake = false;  // plays by itself from its first frame
  int maxParticles = 256;  // emission beyond the cap is dropped
  RandomRange lifetime{1.0f, 1.0f};
  RandomRange speed{2.0f, 2.0f};
  RandomRange size{0.1f, 0.1f};
  glm::vec4 colorA{1.0f};  // start colour: a random blend of A and B
  glm::vec4 colorB{1.0f};
  glm::vec3 direction{0.0f, 1.0f, 0.0f};  // emission axis in the emitter's local space
  float coneAngle = 25.0f;                // degrees between the axis and the edge of the cone; 180 = every way
  float radius = 0.0f;                    // particles start within this distance of the emitter
  float gravityModifier = 0.0f;           // times 9.81 units/s² downwards
  float drag = 0.0f;                      // fraction of speed lost per second
  float rateOverTime = 0.0f;              // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  LifeCurve sizeOverLife;      // multiplies the start size
  LifeGradient colorOverLife;  // multiplies the start colour
  ParticleSpace space = ParticleSpace::World;
  bool unscaledTime = false;
  bool externalForces = false;     // force fields act on this system
  uint32_t forceFieldLayers = ~0u; // ... those whose object's layer bit is set here
  uint32_t seed = 0;               // 0: a seed of its own, different for every system
};

struct Particle {
  glm::vec3 position{0.0f};  // in the system's space
  glm::vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float startSize = 0.1f;
  glm::vec4 startColor{1.0f};
  float Life() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }
};

// One corner of a camera-facing quad. Quads are 4 vertices each, corners in
// the order bottom-left, top-left, top-right, bottom-right as the camera sees
// them; QuadIndices gives the matching triangles, clockwise from the front.
struct ParticleVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 color;
};

class ParticleSystem : public Component {
 public:
  const char* TypeName() const override { return "ParticleSystem"; }

  ParticleSettings& Settings() { return settings_; }
  const ParticleSettings& Settings() const { return settings_; }

  // Starts a cycle from its beginning (no-op while emitting).
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleStop how = ParticleStop::Emitting);
  // Removes live particles; emission goes on.
  void Clear(bool withChildren = true);
  // Emits count particles now, playing or not.
  void Emit(int count);

  bool IsEmitting() const { return emitting_; }
  // Emitting, or particles still alive (with children: any of them).
  bool IsAlive(bool withChildren = true) const;
  float SystemTime() const { return time_; }
  size_t ParticleCount() const { return particles_.size(); }
  std::span<const Particle> Particles() const { return particles_; }
  // A particle's position in world space.
  glm::vec3 WorldPosition(const Particle& p) const;
  float SizeOf(const Particle& p) const { return p.startSize * settings_.sizeOverLife.Evaluate(p.Life()); }
  glm::vec4 ColorOf(const Particle& p) const { return p.startColor * settings_.colorOverLife.Evaluate(p.Life()); }

  // Advances the system by dt seconds (the frame loop does this in LateUpdate).
  void Simulate(float dt);

  // Appends 4 vertices per live particle, in world space, facing a camera with
  // these world right and up vectors, then mapped by toSpace (the identity, or
  // the world-to-local matrix of the object that draws them). Returns the
  // number of quads written.
  size_t WriteQuads(const glm::vec3& cameraRight, const glm::vec3& cameraUp, std::vector<ParticleVertex>& out,
                    const glm::mat4& toSpace = glm::mat4(1.0f)) const;
  // Triangle indices for quads 0..quads-1 (6 per quad).
  static void QuadIndices(size_t quads, std::vector<uint32_t>& out);

  // Every live system, in creation order (for renderers).
  static std::span<ParticleSystem* const> All();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void PlaySelf();
  void EmitOne(const glm::mat4& emitterToSpace);
  void AdvanceEmission(float dt);
  void FireBursts(float upTo);
  void Integrate(float dt);

  ParticleSettings settings_;
  std::vector<Particle> particles_;
  std::vector<int> burstCyclesDone_;
  Pcg32 rng_;
  float time_ = 0.0f;
  float rateCarry_ = 0.0f;
  bool emitting_ = false;
  bool seeded_ = false;
};

// Draws the ParticleSystem on its object through the renderer: each frame,
// before the cameras draw, the live particles become camera-facing quads in a
// dynamic mesh of a MeshRenderer on the same object. The default material is
// a soft round dot on the blended "Particles" shader, tinted by each
// particle's colour.
class ParticleRenderer : public Component {
 public:
  const char* TypeName() const override { return "ParticleRenderer"; }
  const std::shared_ptr<Material>& GetMaterial() const { return material_; }
  void SetMaterial(std::shared_ptr<Material> material);
  // The camera the quads face; none: the main camera.
  void SetCamera(Camera* camera);
  // The mesh filled last frame (for tests and tools).
  const std::shared_ptr<Mesh>& DynamicMesh() const { return mesh_; }
  // Refills the mesh for the camera now (the render hook calls this).
  void Refresh();

  // The shared default material.
  static std::shared_ptr<Material> DefaultMaterial();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ReserveForSystem();
  // The system beside it, found once per hierarchy change.
  const ParticleSystem* system_ = nullptr;
  uint64_t systemAt_ = 0;
  std::shared_ptr<Mesh> mesh_;
  std::shared_ptr<Material> material_;
  Ref<Camera> camera_;
  std::vector<ParticleVertex> quads_;
  int preRender_ = 0;
};

// Pulls the particles of every system with external forces towards its
// object's world position: an acceleration of `gravity` units/s² along the
// line to the centre (negative pushes away). Particles that come within
// absorbRadius die, so an effect that flies into a target ends there.
class ParticleForceField : public Component {
 public:
  const char* TypeName() const override { return "ParticleForceField"; }

  float Gravity() const { return gravity_; }
  void SetGravity(float gravity) { gravity_ = gravity; }
  // 0: reaches every distance.
  float Range() const { return range_; }
  void SetRange(float range) { range_ = range; }
  float AbsorbRadius() const { return absorbRadius_; }
  void SetAbsorbRadius(float radius) { absorbRadius_ = radius; }
  // Extra drag inside the range, so pulled particles settle instead of orbiting.
  float Drag() const { return drag_; }
  void SetDrag(float drag) { drag_ = drag; }

  // Every enabled field.
  static std::span<ParticleForceField* const> All();

  void OnEnable() override;
  void OnDisable() override;

 private:
  float gravity_ = 0.0f;
  float range_ = 0.0f;
  float absorbRadius_ = 0.0f;
  float drag_ = 0.0f;
};

}  // namespace Engine
