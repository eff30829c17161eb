// The drawing side of particles: a thin adapter from ParticleSystem's quads to
// a dynamic mesh of the renderer.
#include <algorithm>
#include <cmath>

#include "engine/particles/Particles.h"
#include "engine/render/Render.h"

namespace Engine {

namespace {

// Runs after the camera rigs placed the cameras.
constexpr int kPreRenderOrder = 100;

std::shared_ptr<Texture2D> SoftDot() {
  constexpr int kSize = 32;
  auto t = std::make_shared<Texture2D>(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      // A solid core with a soft rim reads as a glowing speck at any size.
      const float a = std::clamp((1.0f - r) / 0.45f, 0.0f, 1.0f);
      t->SetPixel(x, y, {1, 1, 1, a * a * (3.0f - 2.0f * a)});
    }
  return t;
}

}  // namespace

std::shared_ptr<Material> ParticleRenderer::DefaultMaterial() {
  static std::weak_ptr<Material> shared;
  if (auto m = shared.lock()) return m;
  auto m = std::make_shared<Material>("Default-Particle", "Particles", glm::vec4(1.0f));
  m->SetMainTexture(SoftDot());
  m->SetTransparent(true);
  m->cull = CullMode::Off;
  shared = m;
  return m;
}

void ParticleRenderer::Awake() {
  mesh_ = std::make_shared<Mesh>();
  if (!material_) material_ = DefaultMaterial();
  auto* mr = GetComponent<MeshRenderer>();
  if (!mr) mr = GetGameObject()->AddComponent<MeshRenderer>();
  mr->SetMesh(mesh_);
  mr->SetSharedMaterial(material_);
  mr->castShadows = false;
  preRender_ = Renderer::AddPreRender([this] { Refresh(); }, kPreRenderOrder);
}

// At the first frame, when the system's settings are written: the quads of a
// full system fit from then on, so an effect that starts during play does not
// grow its buffers then.
void ParticleRenderer::Start() { ReserveForSystem(); }

void ParticleRenderer::ReserveForSystem() {
  const auto* ps = GetComponent<ParticleSystem>();
  if (!ps) return;
  const size_t cap = static_cast<size_t>(std::max(ps->Settings().maxParticles, 0));
  if (quads_.capacity() < cap * 4) quads_.reserve(cap * 4);
  if (mesh_) mesh_->Reserve(cap * 4, cap * 6);
}

void ParticleRenderer::OnDestroy() { Renderer::RemovePreRender(preRender_); }

void ParticleRenderer::SetCamera(Camera* camera) { camera_ = camera; }

void ParticleRenderer::SetMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  if (auto* mr = GetComponent<MeshRenderer>()) mr->SetSharedMaterial(material_);
}

void ParticleRenderer::Refresh() {
  mesh_->Clear();
  if (systemAt_ != HierarchyVersion()) {
    system_ = GetComponent<ParticleSystem>();
    systemAt_ = HierarchyVersion();
  }
  const ParticleSystem* ps = system_;
  Camera* cam = camera_ ? camera_.Get() : Camera::Main();
  if (!ps || !cam || !IsActiveAndEnabled() || ps->ParticleCount() == 0) return;
  // The mesh renderer draws through this object's matrix; quads are built in
  // world space, so they are taken back to the object's space first.
  const glm::mat4 model = GetTransform().LocalToWorld();
  if (std::fabs(glm::determinant(model)) < 1e-12f) return;
  const Transform& view = cam->GetTransform();
  quads_.clear();
  ps->WriteQuads(view.Right(), view.Up(), quads_, glm::inverse(model));
  const glm::vec3 normal = glm::normalize(glm::vec3(glm::inverse(model) * glm::vec4(-view.Forward(), 0.0f)));
  for (size_t q = 0; q + 3 < quads_.size(); q += 4) {
    uint32_t first = 0;
    for (size_t k = 0; k < 4; ++k) {
      const ParticleVertex& v = quads_[q + k];
      const uint32_t i = mesh_->AddVertex({v.position, normal, v.uv, v.color});
      if (k == 0) first = i;
    }
    mesh_->AddQuad(first, first + 1, first + 2, first + 3);
  }
}

}  // namespace Engine
