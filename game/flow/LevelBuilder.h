#pragma once
// Turns a level's grid into a live board under the holder: one block per cell
// on the 0.7 grid, obstacles in empty cells, gems, the four ground pieces, the
// spawn and end blocks remembered, and every block linked to its neighbours.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "game/blocks/Block.h"
#include "game/blocks/EndBlock.h"
#include "game/blocks/PlayerSpawnBlock.h"
#include "game/flow/Grid.h"
#include "game/flow/LevelData.h"

namespace Halvik::Ostra {

using Board = Grid<Engine::Ref<Blocks::Block>>;

class LevelBuilder : public Engine::Component {
 public:
  const char* TypeName() const override { return "LevelBuilder"; }

  // Destroys every block under the holder now, not at the end of the frame.
  void UnloadLevel();
  // Builds the board of the grid ([column, row]); an empty cell gets the
  // obstacle template, and the container made for it is stored into the grid.
  Board BuildLevel(BlockGrid& grid);

  Blocks::PlayerSpawnBlock* PlayerSpawnBlock() const { return _playerSpawnBlock.Get(); }
  Blocks::EndBlock* EndBlock() const { return _endBlock.Get(); }

  // Centre of cell (c, r) in the holder's space, board centred on x = 0 and
  // covering z from 0 to rows * 0.7.
  static glm::vec3 CellLocalPosition(int c, int r, int columns, int rows);
  // The name of the object of a block of that type in cell (c, r),
  // "<type>: <c> - <r>", written into name.
  static void WriteBlockObjectName(std::string& name, const char* typeName, int c, int r);

  // Set by the scene.
  std::vector<Engine::Ref<Engine::GameObject>> m_Grounds;  // at least four
  Engine::Ref<Engine::GameObject> m_HolderTrans;
  std::shared_ptr<const BlockTemplate> m_ObstacleBlockTemplate;
  std::string m_GemTemplate;

 private:
  void PlaceGrounds(int columns, int rows);
  Engine::Ref<Blocks::PlayerSpawnBlock> _playerSpawnBlock;
  Engine::Ref<Blocks::EndBlock> _endBlock;
};

}  // namespace Halvik::Ostra
