/*
 * Supplies the base behaviour of a board cell: three of the player operations trace when tracing
 * is on and then raise their event, so the trace line comes before anything a listener does.
 * Neighbours sit in a fixed array indexed by direction, and lookups give null until
 * SetConnectedBlock has run.
 */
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
  OnPlayerReached_.Invoke(direction);
}

bool Block::CanPassThrough(Direction) { return true; }

// Raises no event, unlike the other three notifications, so a collision can only be acted on by an
// override.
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
  OnPlayerWillPassThrough_.Invoke(movingDirection, willStop);
}

void Block::PlayerIsPassingThrough(Direction movingDirection) {
  if (Engine::Trace::On()) TraceCell("block_passing", *this, movingDirection);
  OnPlayerIsPassingThrough_.Invoke(movingDirection);
}

Block* Neighbours::Get(Direction d) const {
  // Left = 4 gives slot 3; a value of 0 becomes -1 and wraps to a huge size_t, so the single upper
  // bound also rejects it.
  const size_t i = Slot(d);
  return connected_ && i < slots_.size() ? slots_[i].second.Get() : nullptr;
}

void Neighbours::Set(Block* up, Block* right, Block* down, Block* left) {
  // Each position must equal Slot of its key, since Get indexes directly and does not compare the
  // stored direction.
  slots_[0] = {Direction::Up, up};
  slots_[1] = {Direction::Right, right};
  slots_[2] = {Direction::Down, down};
  slots_[3] = {Direction::Left, left};
  connected_ = true;
}

Block* Block::GetConnectedBlock(Direction direction) const {
  return _connectedBlocks.Get(direction);
}

void Block::SetConnectedBlock(Block* upBlock, Block* dowBlock, Block* leftBlock, Block* rightBlock) {
  // The order changes here from up, down, left, right to up, right, down, left; all four share one
  // type, so a swap would still compile.
  _connectedBlocks.Set(upBlock, rightBlock, dowBlock, leftBlock);
  _connected = true;
}

}  // namespace Halvik::Ostra::Blocks
