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
#include <array>
#include <cstddef>
#include <utility>

#include <glm/vec2.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "game/flow/Direction.h"

namespace Halvik::Ostra::Blocks {

class Block;

// A block's four neighbours by direction, read like a map: empty until the
// board is connected, then the four keys Up, Right, Down, Left in that order.
// A fixed array, so connecting a board allocates nothing per block.
class Neighbours {
 public:
  using value_type = std::pair<Direction, Engine::Ref<Block>>;
  size_t size() const { return connected_ ? slots_.size() : 0; }
  bool empty() const { return !connected_; }
  size_t count(Direction d) const { return connected_ && Slot(d) < slots_.size() ? 1 : 0; }
  const value_type* begin() const { return slots_.data(); }
  const value_type* end() const { return slots_.data() + size(); }
  Block* Get(Direction d) const;
  void Set(Block* up, Block* right, Block* down, Block* left);

 private:
  // Up = 1 to Left = 4; None and anything else map past the end.
  static size_t Slot(Direction d) { return static_cast<size_t>(static_cast<int>(d) - 1); }
  std::array<value_type, 4> slots_;
  bool connected_ = false;
};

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
  // Replaces the neighbours with Up, Down, Left, Right (any may be none).
  void SetConnectedBlock(Block* upBlock, Block* dowBlock, Block* leftBlock, Block* rightBlock);
  bool IsConnected() const { return _connected; }
  const Neighbours& ConnectedBlocks() const { return _connectedBlocks; }

  glm::ivec2 Position() const { return _position; }  // x = column, y = row
  bool HasDirectionality() const { return m_HasDirectionality; }

  Direction FacingDirection = Direction::None;

 private:
  Engine::Event<Direction> OnPlayerReached_;
  Engine::Event<Direction> OnPlayerIsPassingThrough_;
  Engine::Event<Direction, bool> OnPlayerWillPassThrough_;
 public:
  Engine::Sink<Direction> OnPlayerReached{OnPlayerReached_};
  Engine::Sink<Direction> OnPlayerIsPassingThrough{OnPlayerIsPassingThrough_};
  Engine::Sink<Direction, bool> OnPlayerWillPassThrough{OnPlayerWillPassThrough_};  // direction, willStop

 protected:
  Block() = default;
  void SetPosition(glm::ivec2 p) { _position = p; }
  bool m_HasDirectionality = false;

 private:
  glm::ivec2 _position{0, 0};
  Neighbours _connectedBlocks;
  bool _connected = false;
};

}  // namespace Halvik::Ostra::Blocks
