#include "game/blocks/Block.h"

#include "engine/core/Templates.h"
#include "engine/core/Trace.h"
#include "game/flow/TemplateFields.h"

namespace Halvik::Ostra::Blocks {

namespace {
void TraceCell(const char* ev, const Block& b, Direction d) {
  Engine::Trace::Begin(ev)
      .Int("c", b.Position().x)
      .Int("r", b.Position().y)
      .Str("dir", DirectionName(d))
      .Str("block", b.TypeName());
}
}  // namespace

void Block::Register() {
  Engine::Classes::Register("Block", "", nullptr).fields.Add(Field("m_HasDirectionality", &Block::m_HasDirectionality));
}

void Block::Init(int c, int r, Direction facingDirection) {
  _position = {c, r};
  FacingDirection = facingDirection;
}

void Block::PlayerReached(Direction direction) {
  if (Engine::Trace::On()) TraceCell("block_reached", *this, direction);
  OnPlayerReached.Invoke(direction);
}

bool Block::CanPassThrough(Direction) { return true; }

void Block::PlayerCollided(Direction movingDirection) {
  if (Engine::Trace::On()) TraceCell("block_collided", *this, movingDirection);
}

void Block::PlayerWillPassThrough(int blocksDistance, Direction movingDirection, bool willStop) {
  if (Engine::Trace::On())
    Engine::Trace::Begin("block_will_pass")
        .Int("c", _position.x)
        .Int("r", _position.y)
        .Int("i", blocksDistance)
        .Str("dir", DirectionName(movingDirection))
        .Bool("stop", willStop)
        .Str("block", TypeName());
  OnPlayerWillPassThrough.Invoke(movingDirection, willStop);
}

void Block::PlayerIsPassingThrough(Direction movingDirection) {
  if (Engine::Trace::On()) TraceCell("block_passing", *this, movingDirection);
  OnPlayerIsPassingThrough.Invoke(movingDirection);
}

Block* Block::GetConnectedBlock(Direction direction) const {
  auto it = _connectedBlocks.find(direction);
  return it == _connectedBlocks.end() ? nullptr : it->second.Get();
}

void Block::SetConnectedBlock(Block* upBlock, Block* dowBlock, Block* leftBlock, Block* rightBlock) {
  std::map<Direction, Engine::Ref<Block>> m;
  m.emplace(Direction::Up, upBlock);
  m.emplace(Direction::Down, dowBlock);
  m.emplace(Direction::Left, leftBlock);
  m.emplace(Direction::Right, rightBlock);
  _connectedBlocks = std::move(m);
  _connected = true;
}

}  // namespace Halvik::Ostra::Blocks
