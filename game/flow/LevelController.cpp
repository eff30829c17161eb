#include "game/flow/LevelController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/render/Material.h"
#include "framework/scene_loading/SceneLoader.h"
#include "framework/scene_loading/SceneTransition.h"
#include "framework/utilities/AudioController.h"
#include "game/blocks/EndBlock.h"
#include "game/blocks/PlayerSpawnBlock.h"
#include "game/characters/PlayerController.h"
#include "game/flow/GameController.h"
#include "game/themes/ThemeManager.h"

namespace Halvik::Ostra {

using Mirel::SceneLoading::SceneTransition;

namespace {
Engine::StaticReset reset_([] {
  LevelController::ClearEvents();
  // Progress statics start from the store again in a fresh process, and a
  // replay ends with it.
  LevelController::StopReplay();
});

}  // namespace

Engine::Event<>& LevelController::LevelLoadedEvent() {
  static Engine::Event<> e;
  return e;
}

void LevelController::Awake() {
  _instance = this;
  // Normal speed with its physics step: slow motion that was running or
  // pending when the scene reloaded ends here, with its step.
  GameController::ResetTimeScale();
  if (SceneTransition* t = SceneTransition::Instance())
    _transitionInSub = t->OnSceneTransitionInCompleted.Subscribe([this] { CheckForSceneTransitionInCompleted(); });
}

void LevelController::Start() {
  LevelLoadedEvent().Invoke();
  EnterState(LevelState::NotStarted);
  if (PlayerController* p = m_PlayerController.Get())
    _playerDiedSub = p->OnPlayerDied.Subscribe([this] { OnPlayerDied(); });
  ChooseLevel();
  BuildLevel();
  EnterState(LevelState::LevelGenerated);
  CheckForSceneTransitionInCompleted();
}

void LevelController::ChooseLevel() {
  _isPlayingTestLevel = false;
  if (m_CurrentLevelData) {
    // A preset level (--level FILE) is played as a test level: the stored
    // progress is neither read nor changed by choosing it.
    _isPlayingTestLevel = true;
  } else {
    const int count = TotalLevelNumber();
    if (_replayLevelIndex >= count) _replayLevelIndex = -1;
    if (_replayLevelIndex >= 0) {
      // A replay shows the level's own place in the pack as its number.
      _currentLevelIndex = _replayLevelIndex;
      _currentLevelNumber = _replayLevelIndex + 1;
      m_CurrentLevelData = m_LevelCollection->LevelList[static_cast<size_t>(_currentLevelIndex)];
      TraceChosen();
      return;
    }
    _currentLevelIndex = Engine::Prefs::GetInt(CURRENT_LEVEL_INDEX, 0);
    _currentLevelNumber = Engine::Prefs::GetInt(CURRENT_LEVEL_NUMBER, 1);
    if (count > 0 && (_currentLevelIndex < 0 || _currentLevelIndex >= count)) {
      // A stored index outside the pack (it shrank, or the file was edited):
      // fall back on the range rule of SetLevelInfo instead of failing.
      Engine::Log::Warning("Stored level index " + std::to_string(_currentLevelIndex) + " is outside the " +
                           std::to_string(count) + " levels of the pack");
      SetLevelInfo(_currentLevelIndex, _currentLevelNumber);
    }
    // A stored number below 1 (the file was edited) is no level number: the
    // level's place in the pack stands in for it, and is stored.
    if (Engine::Prefs::HasKey(CURRENT_LEVEL_NUMBER)) {
      _currentLevelNumber = Engine::Prefs::GetIntInRange(CURRENT_LEVEL_NUMBER, _currentLevelIndex + 1, 1, INT32_MAX);
      if (_currentLevelNumber != Engine::Prefs::GetInt(CURRENT_LEVEL_NUMBER))
        SetLevelInfo(_currentLevelIndex, _currentLevelNumber);
    }
    if (count > 0) m_CurrentLevelData = m_LevelCollection->LevelList[static_cast<size_t>(_currentLevelIndex)];
  }
  TraceChosen();
}

void LevelController::TraceChosen() const {
  if (!Engine::Trace::On() || !m_CurrentLevelData) return;
  const auto& g = m_CurrentLevelData->BlockContainers();
  auto line = Engine::Trace::Begin("level_chosen");
  line.Int("index", _currentLevelIndex)
      .Int("number", _currentLevelNumber)
      .Bool("test", _isPlayingTestLevel)
      .Str("name", m_CurrentLevelData->Name)
      .Int("columns", g.Columns())
      .Int("rows", g.Rows());
  if (IsReplaying()) line.Bool("replay", true);
}

int LevelController::FurthestLevelIndex() const {
  const int count = TotalLevelNumber();
  if (count == 0) return 0;
  const int index = Engine::Prefs::GetInt(CURRENT_LEVEL_INDEX, 0);
  const int number = Engine::Prefs::GetInt(CURRENT_LEVEL_NUMBER, 1);
  return std::clamp(std::max(index, number - 1), 0, count - 1);
}

bool LevelController::PlayLevel(int index) {
  if (_isPlayingTestLevel || index < 0 || index > FurthestLevelIndex()) return false;
  _replayLevelIndex = index == Engine::Prefs::GetInt(CURRENT_LEVEL_INDEX, 0) ? -1 : index;
  LoadAppropriateLevel();
  return true;
}

int LevelController::TotalLevelNumber() const {
  return m_LevelCollection ? static_cast<int>(m_LevelCollection->LevelList.size()) : 0;
}

Blocks::Block* LevelController::GetBlockAt(int column, int row) const {
  if (column < 0 || column >= _columnLength || row < 0 || row >= _rowLength) return nullptr;
  return Blocks.At(column, row).Get();
}

void LevelController::SetLevelInfo(int levelIndex, int levelNumber) {
  // A test level has no place in the pack to move from, and the stored
  // progress is not its own: a level jump (the debug options') replays it and
  // leaves the store as it was.
  if (_isPlayingTestLevel) return;
  // Moving the progress (a level jump) ends a replay: the stored level is next.
  _replayLevelIndex = -1;
  const int count = TotalLevelNumber();
  int index;
  if (levelIndex < count) {
    index = levelIndex >= 1 ? levelIndex : 0;
  } else {
    // After the last level play goes on with the third; a shorter pack keeps
    // to its last level instead of running past its end.
    index = count >= 3 ? 2 : std::max(0, count - 1);
  }
  _currentLevelIndex = index;
  Engine::Prefs::SetInt(CURRENT_LEVEL_INDEX, index);
  _currentLevelNumber = levelNumber == -1 ? levelIndex + 1 : levelNumber;
  Engine::Prefs::SetInt(CURRENT_LEVEL_NUMBER, _currentLevelNumber);
}

void LevelController::LoadAppropriateLevel() {
  Mirel::SceneLoading::SceneLoader::LoadSceneAsync(Engine::SceneManager::ActiveScene()->BuildIndex());
}

std::string LevelController::GetLevelNumberFormatted() const { return "Level " + std::to_string(_currentLevelNumber); }

void LevelController::BuildLevel() {
  LevelBuilder* builder = m_LevelBuilder.Get();
  if (!builder || !m_CurrentLevelData) return;
  builder->UnloadLevel();
  Blocks = builder->BuildLevel(m_CurrentLevelData->BlockContainers());
  if (PlayerController* p = m_PlayerController.Get())
    if (builder->PlayerSpawnBlock()) p->Init(builder->PlayerSpawnBlock());
  if (Blocks::EndBlock* end = builder->EndBlock())
    _endBlockSub = end->OnPlayerReached.Subscribe([this](Direction d) { LevelCompleted(d); });
  _columnLength = m_CurrentLevelData->BlockContainers().Columns();
  _rowLength = m_CurrentLevelData->BlockContainers().Rows();
}

void LevelController::UnloadLevel() {
  if (LevelBuilder* b = m_LevelBuilder.Get()) b->UnloadLevel();
}

void LevelController::ResetData() {
  m_CurrentLevelData.reset();
  _isPlayingTestLevel = false;
  _replayLevelIndex = -1;
  Engine::Prefs::DeleteAll();
  if (ThemeManager* tm = ThemeManager::Instance()) tm->Reset();
}

void LevelController::OnCurrentIndexForTestChanged() {
  const int i = _currentLevelIndexForTest - 1;
  if (i >= 0 && i < TotalLevelNumber()) m_CurrentLevelData = m_LevelCollection->LevelList[static_cast<size_t>(i)];
}

void LevelController::EnterState(LevelState s) {
  _currentState = s;
  if (Engine::Trace::On()) Engine::Trace::Begin("level_state").Str("state", LevelStateName(s));
  OnLevelStateChanged_.Invoke(s);
}

void LevelController::CheckForSceneTransitionInCompleted() {
  SceneTransition* t = SceneTransition::Instance();
  if ((t && t->IsSceneTransiting()) || _currentState != LevelState::LevelGenerated) return;
  _transitionInSub.Reset();
  EnterState(LevelState::Started);
}

void LevelController::LevelCompleted(Direction) {
  EnterState(LevelState::Completed);
  // The shown number grows without end, up to the largest it can hold. A test
  // level is played beside the player's progress: completing it moves nothing
  // on (the next scene plays it again).
  if (IsReplaying()) {
    // A replay stores nothing: the next level follows, replayed too, until
    // it is the stored one (or the pack ends), where the progress resumes.
    const int next = _currentLevelIndex + 1;
    const bool resumes = next >= TotalLevelNumber() || next == Engine::Prefs::GetInt(CURRENT_LEVEL_INDEX, 0) ||
                         next > FurthestLevelIndex();
    _replayLevelIndex = resumes ? -1 : next;
  } else if (!_isPlayingTestLevel) {
    SetLevelInfo(_currentLevelIndex + 1, _currentLevelNumber < INT32_MAX ? _currentLevelNumber + 1 : INT32_MAX);
  }
  Halvik::Utilities::AudioController::Play(m_LevelCompletedSFX, 1.0f, std::nullopt);
  if (PlayerController* p = m_PlayerController.Get()) p->RotateAndDance();
}

void LevelController::OnPlayerDied() {
  // A won level stays won: a hazard may still strike the player on the end
  // block, but the result (its screen, its stored progress, its next button)
  // is already given.
  if (_currentState == LevelState::Completed) return;
  EnterState(LevelState::Failed);
  if (!m_LevelFailedSFX.empty()) Halvik::Utilities::AudioController::Play(m_LevelFailedSFX, 1.0f, std::nullopt);
}

}  // namespace Halvik::Ostra
