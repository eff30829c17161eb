#pragma once
// Runs one level per scene: chooses it from the stored progress, has the
// builder build the board, places the player, walks the level through its
// states, stores progress on completion and reloads the scene for the next
// attempt. Progress and the level-loaded event are static and outlive reloads.
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "game/flow/LevelBuilder.h"
#include "game/flow/LevelData.h"
#include "game/flow/LevelState.h"

namespace Engine {
class Material;
}

namespace Halvik::Ostra {

class PlayerController;

class LevelController : public Engine::Component {
 public:
  enum class EnableOrDisable { Enable = 0, Disable = 1 };
  static constexpr const char* CURRENT_LEVEL_INDEX = "cli_";
  static constexpr const char* CURRENT_LEVEL_NUMBER = "cln_";

  const char* TypeName() const override { return "LevelController"; }
  static LevelController* Instance() { return _instance.Get(); }

  // Set by the scene.
  Engine::Ref<PlayerController> m_PlayerController;
  Engine::Ref<LevelBuilder> m_LevelBuilder;
  std::shared_ptr<const LevelCollection> m_LevelCollection;
  EnableOrDisable m_TestMode = EnableOrDisable::Disable;
  int _currentLevelIndexForTest = 1;
  // Preset to play one level as a test level; otherwise chosen at run time.
  std::shared_ptr<LevelData> m_CurrentLevelData;
  std::string m_LevelCompletedSFX;
  std::string m_LevelFailedSFX;
  bool m_IsColouringBlock = true;
  std::shared_ptr<Engine::Material> m_PassedMaterial;

  Board Blocks;
  int ColumnLength() const { return _columnLength; }
  int RowLength() const { return _rowLength; }
  LevelState CurrentState() const { return _currentState; }
  bool IsColouringBlock() const { return m_IsColouringBlock; }
  const std::shared_ptr<Engine::Material>& PassedMaterial() const { return m_PassedMaterial; }

 private:
  Engine::Event<LevelState> OnLevelStateChanged_;
  Engine::Event<glm::vec3> OnGemsCollected_;
  static Engine::Event<>& LevelLoadedEvent();

 public:
  Engine::Sink<LevelState> OnLevelStateChanged{OnLevelStateChanged_};
  Engine::Sink<glm::vec3> OnGemsCollected{OnGemsCollected_};
  static Engine::Sink<> OnLevelLoaded() { return Engine::Sink<>(LevelLoadedEvent()); }

  static int CurrentLevelIndex() { return _currentLevelIndex; }
  static int CurrentLevelNumber() { return _currentLevelNumber; }
  static bool IsPlayingTestLevel() { return _isPlayingTestLevel; }
  // A level before the furthest one reached, played again: the stored
  // progress is neither read nor changed while it is played.
  static bool IsReplaying() { return _replayLevelIndex >= 0; }
  int TotalLevelNumber() const;

  // The furthest level of the pack the player has reached: the stored one,
  // or the last once the pack has been played through (the shown number has
  // passed the count). Every level up to it may be played again.
  int FurthestLevelIndex() const;
  // Plays the level at index next, by a reload: the stored level itself
  // resumes the progress; an earlier one is replayed, and after it play goes
  // on through the levels that follow until it meets the stored level again.
  // False for a level past the furthest one, or while a test level is played.
  bool PlayLevel(int index);
  static void StopReplay() { _replayLevelIndex = -1; }

  Blocks::Block* GetBlockAt(int column, int row) const;
  // Moves to a level of the pack and stores it; nothing while a test level is played.
  void SetLevelInfo(int levelIndex, int levelNumber);
  void LoadAppropriateLevel();
  std::string GetLevelNumberFormatted() const;
  void BuildLevel();
  void UnloadLevel();
  void ResetData();
  void GemsCollected(const glm::vec3& worldPos) { OnGemsCollected_.Invoke(worldPos); }
  static void ClearEvents() { LevelLoadedEvent().Clear(); }
  void OnCurrentIndexForTestChanged();
  void OnTestModeChange() { ResetData(); }

  void Awake() override;
  void Start() override;

 private:
  void EnterState(LevelState s);
  void ChooseLevel();
  void CheckForSceneTransitionInCompleted();
  void LevelCompleted(Direction direction);
  void OnPlayerDied();
  void TraceChosen() const;

  int _columnLength = 0;
  int _rowLength = 0;
  LevelState _currentState = LevelState::NotStarted;
  Engine::Subscription _transitionInSub;
  Engine::Subscription _endBlockSub;
  Engine::Subscription _playerDiedSub;

  static inline Engine::Ref<LevelController> _instance;
  static inline int _currentLevelIndex = 0;
  static inline int _currentLevelNumber = 1;
  static inline bool _isPlayingTestLevel = false;
  static inline int _replayLevelIndex = -1;
};

}  // namespace Halvik::Ostra
