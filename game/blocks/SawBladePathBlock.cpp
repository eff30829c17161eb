/*
 * Builds a track out of single cells and relays a blade along it. At the start each cell picks its
 * line piece from the two neighbours along its facing. MoveToNext then tweens the holder to a
 * target cell, and that cell's OnSawBladeReach takes the holder and calls MoveToNext again, onward
 * or back. No cell knows the whole track: a run ends where the next cell does not continue it.
 */
#include "game/blocks/SawBladePathBlock.h"

#include "engine/core/Templates.h"
#include "engine/tween/Tween.h"
#include "game/blocks/SawBladeContainersBlock.h"
#include "game/flow/TemplateFields.h"
#include "game/flow/Utility.h"

namespace Halvik::Ostra::Blocks {

using Utilities::Utility;

void SawBladePathBlock::Register() {
  Engine::Classes::Register("SawBladePathBlock", "PathBlock",
                            [](Engine::GameObject& o) { return o.AddComponent<SawBladePathBlock>(); });
}

void SawBladePathBlock::Init(int c, int r, Direction facingDirection) {
  Block::Init(c, r, facingDirection);
  if (Engine::GameObject* line = m_SawBladeLineTransform.Get())
    line->GetTransform().SetEulerAngles(Utility::GetRotationBasedOnDirection(facingDirection));
  m_FaceDirection = facingDirection;
}

Direction SawBladePathBlock::ReverseFaceDirection() const { return Utility::GetReverseDirection(m_FaceDirection); }

bool SawBladePathBlock::IsAligned(const Block* neighbour) const {
  // The cast also yields null for a null neighbour, so callers may pass a missing cell.
  if (!dynamic_cast<const SawBladePathBlock*>(neighbour)) return false;
  return neighbour->FacingDirection == m_FaceDirection || neighbour->FacingDirection == ReverseFaceDirection();
}

void SawBladePathBlock::ChooseLinePiece() {
  // Only the through piece is switched off here; the other three must start off, or they would
  // show beside the chosen one.
  if (Engine::GameObject* through = m_SawBladeLine.Get()) through->SetActive(false);
  const Block* front = GetConnectedBlock(m_FaceDirection);
  const Block* back = GetConnectedBlock(ReverseFaceDirection());
  Engine::Ref<Engine::GameObject> piece = m_SawBladeLineNoEnd;
  if (front && back && IsAligned(front) && IsAligned(back)) piece = m_SawBladeLine;
  else if (IsAligned(front)) piece = m_SawBladeLineEndTop;
  else if (IsAligned(back)) piece = m_SawBladeLineEndBottom;
  if (Engine::GameObject* p = piece.Get()) p->SetActive(true);
}

void SawBladePathBlock::MoveToNext(Block* targetBlock, Direction direction, float delay) {
  auto* target = dynamic_cast<SawBladePathBlock*>(targetBlock);
  Engine::GameObject* holder = _sawBladeHolder.Get();
  if (!target || !holder) return;
  const glm::vec3 to = target->GetTransform().Position();
  Engine::Tween move;
  // One axis is tweened, z for Up and Down and x for Left and Right, so the holder keeps its
  // height and its other coordinate.
  if (direction == Direction::Up || direction == Direction::Down)
    move = Engine::Tweens::MoveZ(holder->GetTransform(), to.z, SawBladeContainersBlock::MOVE_DURATION);
  else if (direction == Direction::Left || direction == Direction::Right)
    move = Engine::Tweens::MoveX(holder->GetTransform(), to.x, SawBladeContainersBlock::MOVE_DURATION);
  else
    return;
  // The callback runs after the move, when the target cell or the holder may be gone; the
  // references let it end the relay instead of touching a dead object.
  Engine::Ref<SawBladePathBlock> next(target);
  Engine::Ref<Engine::GameObject> carried(holder);
  move.SetEase(Engine::Ease::Linear).SetDelay(delay).OnComplete([next, carried, direction] {
    if (next && carried) next->OnSawBladeReach(carried.Get(), direction);
  });
}

void SawBladePathBlock::OnSawBladeReach(Engine::GameObject* sawBladeHolder, Direction direction) {
  // Stored before either MoveToNext call below, since that reads the holder from this cell.
  _sawBladeHolder = sawBladeHolder;
  Block* next = GetConnectedBlock(direction);
  const Direction reverse = Utility::GetReverseDirection(direction);
  // The next cell is compared with the direction of travel, not with this cell's facing: a blade
  // moving Up goes on into a cell facing Up or Down, and turns back before one facing Left.
  if (auto* track = dynamic_cast<SawBladePathBlock*>(next);
      track && (track->FaceDirection() == direction || track->FaceDirection() == reverse)) {
    MoveToNext(next, direction, 0.0f);
    return;
  }
  // The wait is added to the travel time, so the blade reaches the previous cell 0.35 + 0.5 = 0.85
  // s after arriving here.
  if (reverse != Direction::None)
    MoveToNext(GetConnectedBlock(reverse), reverse, SawBladeContainersBlock::REVERSE_DELAY);
}

}  // namespace Halvik::Ostra::Blocks
