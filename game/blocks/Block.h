#pragma once
// The board cell. Every kind of block overrides the virtual operations through
// which a slide talks to the board; three of them are also events, so others
// can watch a cell they do not own.
//
// One swipe calls, in order: CanPassThrough on each cell from the player's own
// to the first that refuses; PlayerWillPassThrough on every cell of the path
// (index 0 is the starting cell, willStop only on the last); while sliding,
// PlayerIsPassingThrough once per path cell in path order; when the slide ends,
// PlayerReached on the last cell and PlayerCollided on the refusing one. A
// swipe that cannot move gets PlayerWillPassThrough(0, dir, true) on the
// starting cell and PlayerCollided on the blocker only.
//
// Overrides call the base operation first: it raises the event and writes the
// trace line.
#include <map>

#include <glm/vec2.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "game/flow/Direction.h"

namespace Halvik::Ostra::Blocks {

class Block : public Engine::Component {
 public:
  static constexpr float BLOCK_LENGTH = 0.7f;

  const char* TypeName() const override { return "Block"; }
  static void Register();

  virtual bool IsSingleInstanceBlock() const { return false; }
  // Sets Position and FacingDirection; overrides do their set-up after that.
  virtual void Init(int c, int r, Direction facingDirection);
  virtual void PlayerReached(Direction direction);
  virtual bool CanPassThrough(Direction movingDirection);
  virtual void PlayerCollided(Direction movingDirection);
  virtual void PlayerWillPassThrough(int blocksDistance, Direction movingDirection, bool willStop);
  virtual void PlayerIsPassingThrough(Direction movingDirection);

  // None for a neighbour off the board, for Direction::None and before the
  // board is connected.
  Block* GetConnectedBlock(Direction direction) const;
  // Replaces the neighbour map with Up, Down, Left, Right (any may be none).
  void SetConnectedBlock(Block* upBlock, Block* dowBlock, Block* leftBlock, Block* rightBlock);
  bool IsConnected() const { return _connected; }
  const std::map<Direction, Engine::Ref<Block>>& ConnectedBlocks() const { return _connectedBlocks; }

  glm::ivec2 Position() const { return _position; }  // x = column, y = row
  bool HasDirectionality() const { return m_HasDirectionality; }

  Direction FacingDirection = Direction::None;

  Engine::Event<Direction> OnPlayerReached;
  Engine::Event<Direction> OnPlayerIsPassingThrough;
  Engine::Event<Direction, bool> OnPlayerWillPassThrough;  // direction, willStop

 protected:
  Block() = default;
  void SetPosition(glm::ivec2 p) { _position = p; }
  bool m_HasDirectionality = false;

 private:
  glm::ivec2 _position{0, 0};
  std::map<Direction, Engine::Ref<Block>> _connectedBlocks;
  bool _connected = false;
};

}  // namespace Halvik::Ostra::Blocks
