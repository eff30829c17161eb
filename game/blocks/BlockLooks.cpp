#include "game/blocks/BlockLooks.h"

#include <functional>
#include <map>

#include "engine/core/Templates.h"
#include "game/blocks/DiamondBlock.h"
#include "game/blocks/EndBlock.h"
#include "game/blocks/ObstacleBlock.h"
#include "game/gems/Gem.h"

namespace Halvik::Ostra::Blocks {

namespace {

using Engine::GameObject;

// A visible part: a named child with a local position and scale.
GameObject* Part(GameObject& parent, const char* name, glm::vec3 pos, glm::vec3 scale) {
  GameObject* p = GameObject::Create(name, &parent.transform());
  p->transform().SetLocalPosition(pos);
  p->transform().SetLocalScale(scale);
  return p;
}

// Cells are 0.7 across and their centre sits 0.5 above the ground.
constexpr float kEdge = Block::BLOCK_LENGTH;

void Floor(GameObject& o, Engine::Component*) { Part(o, "Tile", {0, -0.45f, 0}, {kEdge * 0.96f, 0.1f, kEdge * 0.96f}); }

void Spawn(GameObject& o, Engine::Component* c) {
  Floor(o, c);
  Part(o, "Pad", {0, -0.39f, 0}, {kEdge * 0.6f, 0.02f, kEdge * 0.6f});
}

void End(GameObject& o, Engine::Component* c) {
  Floor(o, c);
  Part(o, "Goal", {0, -0.39f, 0}, {kEdge * 0.7f, 0.02f, kEdge * 0.7f});
  auto* end = static_cast<EndBlock*>(c);
  GameObject* burst = Part(o, "Particle", {0, -0.3f, 0}, {1, 1, 1});
  GameObject* shower = Part(o, "ParticleShower", {0, 1.5f, 0}, {1, 1, 1});
  // Effects play when switched on; they wait switched off.
  burst->SetActive(false);
  shower->SetActive(false);
  end->m_Particle = burst;
  end->m_ParticleShower = shower;
}

void Diamond(GameObject& o, Engine::Component* c) {
  Floor(o, c);
  static_cast<DiamondBlock*>(c)->m_Diamond = Part(o, "Diamond", {0, 0.0f, 0}, {0.3f, 0.4f, 0.3f});
}

void Wall(GameObject& o, Engine::Component* c) {
  static_cast<ObstacleBlock*>(c)->m_ObstacleTransform = Part(o, "Obstacle", {0, -0.15f, 0}, {kEdge, 0.7f, kEdge});
}

void Pillar(GameObject& o, Engine::Component* c) {
  static_cast<ObstacleBlock*>(c)->m_ObstacleTransform =
      Part(o, "Obstacle", {0, 0.1f, 0}, {kEdge * 0.8f, 1.2f, kEdge * 0.8f});
}

void GemLook(GameObject& o, Engine::Component* c) {
  static_cast<Currency::Gem*>(c)->m_GemMash = Part(o, "GemMash", {0, 0, 0}, {0.22f, 0.3f, 0.22f});
}

struct LookInfo {
  const char* forClass;  // the class the look wires into (or a base of it)
  std::function<void(GameObject&, Engine::Component*)> build;
};

const std::map<std::string, LookInfo, std::less<>>& Looks() {
  static const std::map<std::string, LookInfo, std::less<>> looks = {
      {"floor", {"PathBlock", Floor}},     {"spawn", {"PathBlock", Spawn}},
      {"end", {"EndBlock", End}},          {"diamond", {"DiamondBlock", Diamond}},
      {"wall", {"ObstacleBlock", Wall}},   {"pillar", {"ObstacleBlock", Pillar}},
      {"gem", {"Gem", GemLook}},
  };
  return looks;
}

}  // namespace

bool BlockLooks::Has(std::string_view look) { return Looks().count(look) > 0; }

bool BlockLooks::Suits(std::string_view look, std::string_view className) {
  auto it = Looks().find(look);
  return it != Looks().end() && Engine::Classes::IsA(className, it->second.forClass);
}

std::string BlockLooks::NameList() {
  std::string out;
  for (auto& [name, info] : Looks()) out += (out.empty() ? "" : ", ") + name;
  return out;
}

std::string BlockLooks::DefaultFor(std::string_view className) {
  using Engine::Classes;
  if (Classes::IsA(className, "EndBlock")) return "end";
  if (Classes::IsA(className, "DiamondBlock")) return "diamond";
  if (Classes::IsA(className, "PlayerSpawnBlock")) return "spawn";
  if (Classes::IsA(className, "PathBlock")) return "floor";
  if (Classes::IsA(className, "ObstacleBlock")) return "wall";
  if (Classes::IsA(className, "Gem")) return "gem";
  return "";
}

GameObject* BlockLooks::Build(std::string_view look, const std::string& templateName, const std::string& className,
                              Engine::Transform* parent) {
  GameObject* obj = GameObject::Create(templateName, parent);
  const Engine::ClassInfo* cls = Engine::Classes::Find(className);
  Engine::Component* main = cls && cls->add ? cls->add(*obj) : nullptr;
  auto it = Looks().find(look);
  // A look wires parts into its class's fields, so it only serves that class and its kinds.
  if (main && Suits(look, className)) it->second.build(*obj, main);
  return obj;
}

}  // namespace Halvik::Ostra::Blocks
