// From a level file to a live board, headless: whatever the loader accepts
// must build (every block made from its template, every field value set,
// neighbours linked) and run a few frames without an exception or a crash;
// whatever it refuses is refused with a LevelFileError. A level that passes
// the loader and then throws while its board is built is a validation gap,
// and traps here.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/core/Core.h"
#include "fuzz/FuzzSupport.h"
#include "game/flow/LevelBuilder.h"
#include "game/flow/LevelLoader.h"

namespace {

using namespace Halvik::Ostra;

// A builder as the level scene holds it: a holder at the origin, four grounds.
LevelBuilder* MakeBuilder() {
  using Engine::GameObject;
  GameObject* obj = GameObject::Create("LevelBuilder");
  auto* b = obj->AddComponent<LevelBuilder>();
  b->m_HolderTrans = GameObject::Create("Board");
  for (int i = 0; i < 4; ++i) b->m_Grounds.push_back(GameObject::Create("Ground" + std::to_string(i)));
  b->m_ObstacleBlockTemplate = BlockTemplate::FromCatalogue("wall", "ObstacleBlock");
  b->m_GemTemplate = "gem";
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The catalogue's text is read once; the engine starts clean for every input.
  static const TemplateCatalogue& catalogue = Fuzz::ShippedCatalogue();
  Engine::Statics::ResetAll();
  Engine::Log::SetEcho(false);
  catalogue.Register();
  std::shared_ptr<LevelData> level;
  try {
    level = LevelLoader(catalogue).ParseLevel(Fuzz::Text(data, size), "fuzz.json");
  } catch (const LevelFileError&) {
    return 0;
  }
  try {
    LevelBuilder* builder = MakeBuilder();
    const BlockGrid& grid = level->BlockContainers();
    Board board = builder->BuildLevel(level->BlockContainers());
    // The loader promised a spawn and an end; the builder must find both, and
    // a block in every cell.
    if (board.Columns() != grid.Columns() || board.Rows() != grid.Rows())
      Fuzz::Fail("the board's size differs from the level's", "");
    if (!builder->PlayerSpawnBlock() || !builder->EndBlock())
      Fuzz::Fail("an accepted level built without its spawn or end block", "");
    for (int r = 0; r < board.Rows(); ++r)
      for (int c = 0; c < board.Columns(); ++c)
        if (!board.At(c, r)) Fuzz::Fail("an accepted level built with an empty cell", "");
    for (int i = 0; i < 3; ++i) Engine::Runtime::Frame(1.0 / 60.0);
    builder->UnloadLevel();
  } catch (const std::exception& e) {
    Fuzz::Fail("an accepted level failed while its board was built or run", e.what());
  }
  Engine::Statics::ResetAll();
  return 0;
}
