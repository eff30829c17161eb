#pragma once
// Game tests: a clean engine, the shipped catalogue registered, and helpers to
// build a board from level text and to read the trace back.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/flow/LevelBuilder.h"
#include "game/flow/LevelLoader.h"
#include "tests/support/EngineFixture.h"

namespace TestSupport {

inline std::string AssetPath(const std::string& rel) { return std::string(OSTRA_SOURCE_DIR) + "/assets/" + rel; }

class GameTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    catalogue_ = std::make_unique<Halvik::Ostra::TemplateCatalogue>(
        Halvik::Ostra::TemplateCatalogue::Load(AssetPath("templates.json")));
    catalogue_->Register();
  }
  const Halvik::Ostra::TemplateCatalogue& Catalogue() const { return *catalogue_; }

  // A level from the rows alone.
  std::shared_ptr<Halvik::Ostra::LevelData> Level(const std::vector<std::string>& rows) const {
    nlohmann::json doc = {{"format", 1}, {"rows", rows}};
    return Halvik::Ostra::LevelLoader(*catalogue_).ParseLevel(doc.dump(), "test.json");
  }

  // A builder as the level scene holds it: a holder at the origin, four grounds.
  Halvik::Ostra::LevelBuilder* MakeBuilder() {
    using Engine::GameObject;
    GameObject* obj = GameObject::Create("LevelBuilder");
    auto* b = obj->AddComponent<Halvik::Ostra::LevelBuilder>();
    b->m_HolderTrans = GameObject::Create("Board");
    for (int i = 0; i < 4; ++i) b->m_Grounds.push_back(GameObject::Create("Ground" + std::to_string(i)));
    b->m_ObstacleBlockTemplate = Halvik::Ostra::BlockTemplate::FromCatalogue("wall", "ObstacleBlock");
    b->m_GemTemplate = "gem";
    return b;
  }

  Halvik::Ostra::Board Build(const std::vector<std::string>& rows) {
    level_ = Level(rows);
    if (!builder_) builder_ = MakeBuilder();
    return builder_->BuildLevel(level_->BlockContainers());
  }

  void StartTrace() { Engine::Trace::CaptureTo(&trace_); }
  // The trace lines whose "ev" is ev, parsed.
  std::vector<nlohmann::json> TraceOf(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    size_t start = 0;
    while (start < trace_.size()) {
      size_t end = trace_.find('\n', start);
      if (end == std::string::npos) end = trace_.size();
      if (end > start) {
        auto j = nlohmann::json::parse(trace_.substr(start, end - start));
        if (j.value("ev", "") == ev) out.push_back(j);
      }
      start = end + 1;
    }
    return out;
  }

  std::unique_ptr<Halvik::Ostra::TemplateCatalogue> catalogue_;
  std::shared_ptr<Halvik::Ostra::LevelData> level_;
  Halvik::Ostra::LevelBuilder* builder_ = nullptr;
  std::string trace_;
};

}  // namespace TestSupport
