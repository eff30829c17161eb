#pragma once
// A cell of a saw blade's track. Each cell draws one piece of track line that
// joins its aligned neighbours (track cells facing its way or the reverse), and
// decides where a blade that reaches it goes next: on along the track if the
// next cell continues it, otherwise back after REVERSE_DELAY.
#include "engine/core/Object.h"
#include "game/blocks/PathBlock.h"

namespace Halvik::Ostra::Blocks {

class SawBladePathBlock : public PathBlock {
 public:
  const char* TypeName() const override { return "SawBladePathBlock"; }
  static void Register();

  void Init(int c, int r, Direction facingDirection) override;
  void Start() override { FirstFrameSetUp(); }
  // The blade, travelling in direction, has arrived at this cell.
  void OnSawBladeReach(Engine::GameObject* sawBladeHolder, Direction direction);
  Direction ReverseFaceDirection() const;

  Direction FaceDirection() const { return m_FaceDirection; }
  void SetFaceDirection(Direction d) { m_FaceDirection = d; }
  Engine::GameObject* SawBladeHolder() const { return _sawBladeHolder.Get(); }
  void SetSawBladeHolder(Engine::GameObject* holder) { _sawBladeHolder = holder; }
  Engine::GameObject* SawBladeLine() const { return m_SawBladeLineTransform.Get(); }
  void SetSawBladeLine(Engine::GameObject* line) { m_SawBladeLineTransform = line; }

  // Set by the look.
  Engine::Ref<Engine::GameObject> m_SawBladeLineTransform;  // the pieces' mount, turned to the facing
  Engine::Ref<Engine::GameObject> m_SawBladeLine;           // the track goes on both ways
  Engine::Ref<Engine::GameObject> m_SawBladeLineEndTop;     // the track goes on in front only
  Engine::Ref<Engine::GameObject> m_SawBladeLineEndBottom;  // the track goes on behind only
  Engine::Ref<Engine::GameObject> m_SawBladeLineNoEnd;      // a lone cell

 protected:
  virtual void FirstFrameSetUp() { ChooseLinePiece(); }
  void ChooseLinePiece();
  // A track cell whose facing is this cell's or its reverse.
  bool IsAligned(const Block* neighbour) const;
  // Sends the blade from this cell to targetBlock, if that is a track cell.
  void MoveToNext(Block* targetBlock, Direction direction, float delay);

  Engine::Ref<Engine::GameObject> _sawBladeHolder;
  Direction m_FaceDirection = Direction::None;
};

}  // namespace Halvik::Ostra::Blocks
