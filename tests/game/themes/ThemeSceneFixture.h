#pragma once
// A level scene in miniature: the theme state with known defaults and a level
// controller that builds a board of the given rows on its first frame.
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "game/flow/LevelController.h"
#include "game/themes/ThemeManager.h"
#include "tests/game/GameFixture.h"

namespace TestSupport {

class ThemeSceneTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Halvik::Ostra::ThemeManager::RegisterAssetFromText(R"({"ThemeManager": {
      "m_DefaultColorCombination": "Purple", "m_DefaultCameraStyle": "TiltedView",
      "m_DefaultEnvironmentStyle": "OpenField1"}})", "themes.json");
  }
  void TearDown() override {
    Engine::Resources::Clear();
    GameTest::TearDown();
  }
  Halvik::Ostra::ThemeManager& Theme() { return *Halvik::Ostra::ThemeManager::Instance(); }

  // A one-column corridor of `rows` rows: end block at the top, spawn at the bottom.
  static std::vector<std::string> Corridor(int rows) {
    std::vector<std::string> r;
    for (int i = 0; i < rows; ++i) r.push_back(i == 0 ? "E" : i == rows - 1 ? "S^" : "o");
    return r;
  }

  // A level controller that plays `rows` as a preset level, or, with a
  // collection, chooses from the stored progress. It is awake; its first
  // frame builds the board.
  Halvik::Ostra::LevelController* MakeLevel(const std::vector<std::string>& rows,
                                            std::shared_ptr<const Halvik::Ostra::LevelCollection> collection = nullptr) {
    using Engine::GameObject;
    GameObject* obj = GameObject::Create("LevelController");
    obj->SetActive(false);
    auto* level = obj->AddComponent<Halvik::Ostra::LevelController>();
    auto* builder = obj->AddComponent<Halvik::Ostra::LevelBuilder>();
    builder->m_HolderTrans = GameObject::Create("Board", &obj->GetTransform());
    for (int i = 0; i < 4; ++i) builder->m_Grounds.push_back(GameObject::Create("Ground" + std::to_string(i)));
    builder->m_ObstacleBlockTemplate = Halvik::Ostra::BlockTemplate::FromCatalogue("wall", "ObstacleBlock");
    builder->m_GemTemplate = "gem";
    level->m_LevelBuilder = builder;
    level->m_LevelCollection = collection;
    if (!collection) level->m_CurrentLevelData = Level(rows);
    obj->SetActive(true);
    return level;
  }
};

}  // namespace TestSupport
