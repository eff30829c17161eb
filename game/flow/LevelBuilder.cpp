#include "game/flow/LevelBuilder.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/render/Renderer.h"
#include "game/blocks/EndBlock.h"
#include "game/blocks/ObstacleBlock.h"
#include "game/blocks/PathBlock.h"
#include "game/blocks/PlayerSpawnBlock.h"
#include "game/gems/Gem.h"

namespace Halvik::Ostra {

using Blocks::Block;

glm::vec3 LevelBuilder::CellLocalPosition(int c, int r, int columns, int rows) {
  constexpr float L = Block::BLOCK_LENGTH, H = Block::BLOCK_LENGTH * 0.5f;
  return {static_cast<float>(c) * L - static_cast<float>(columns) * H + H, 0.5f,
          static_cast<float>(rows) * L - static_cast<float>(r) * L - H};
}

void LevelBuilder::WriteBlockObjectName(std::string& name, const char* typeName, int c, int r) {
  // "<type>: <c> - <r>" in one allocation, without a format string to parse.
  const std::string_view type = typeName;
  char numbers[32];
  char* end = numbers;
  auto put = [&](std::string_view s) { end = std::copy(s.begin(), s.end(), end); };
  put(": ");
  end = std::to_chars(end, numbers + sizeof numbers, c).ptr;
  put(" - ");
  end = std::to_chars(end, numbers + sizeof numbers, r).ptr;
  name.reserve(type.size() + static_cast<size_t>(end - numbers));
  name.append(type).append(numbers, end);
}

void LevelBuilder::UnloadLevel() {
  Engine::GameObject::DestroyChildrenImmediate(m_HolderTrans.Get());
}

void LevelBuilder::PlaceGrounds(int columns, int rows) {
  const float C = static_cast<float>(columns), R = static_cast<float>(rows);
  const glm::vec3 at[4] = {{0, 0, 0}, {0, -0.01f, R * Block::BLOCK_LENGTH}, {C * 0.35f, 0, 0}, {-C * 0.35f, 0, 0}};
  if (m_Grounds.size() < 4) Engine::Log::Error("LevelBuilder needs four ground pieces, has " + std::to_string(m_Grounds.size()));
  for (size_t i = 0; i < 4 && i < m_Grounds.size(); ++i)
    if (Engine::GameObject* g = m_Grounds[i].Get()) g->GetTransform().SetPosition(at[i]);
}

Board LevelBuilder::BuildLevel(BlockGrid& grid) {
  const int C = grid.Columns(), R = grid.Rows();
  // The board's objects and components fill the arena's chunks cell by
  // cell, and leave them together when the board is unloaded.
  Engine::ObjectArena::Scope arena;
  // What the board draws registers when it is built, and only what stayed
  // out of the pools its cells join as they are made.
  Engine::Renderer::RegistrationHold held;
  PlaceGrounds(C, R);
  Board board(C, R);
  Engine::Transform* holder = m_HolderTrans ? &m_HolderTrans->GetTransform() : nullptr;
  // The blocks made so far, by cell ([r * C + c]), for linking neighbours.
  std::vector<Block*> made(static_cast<size_t>(C) * static_cast<size_t>(R), nullptr);
  auto at = [&](int c, int r) { return board.Contains(c, r) ? made[static_cast<size_t>(r) * static_cast<size_t>(C) + static_cast<size_t>(c)] : nullptr; };
  // A row is linked once the rows on both sides of it are made, while its
  // blocks are still in the caches.
  auto link = [&](int r) {
    for (int c = 0; c < C; ++c) at(c, r)->SetConnectedBlock(at(c, r - 1), at(c, r + 1), at(c - 1, r), at(c + 1, r));
  };

  // Which of the kinds the builder looks out for a block is, kept for the
  // last class seen: a board is runs of a few classes, and comparing two
  // classes' type information may compare their names.
  enum class Kind { Spawn, End, Other };
  struct {
    const std::type_info* seen = nullptr;
    Kind kind = Kind::Other;
    Kind Of(const Block& b) {
      const std::type_info& t = typeid(b);
      if (&t != seen) {
        seen = &t;
        kind = t == typeid(Blocks::PlayerSpawnBlock) ? Kind::Spawn : t == typeid(Blocks::EndBlock) ? Kind::End : Kind::Other;
      }
      return kind;
    }
  } kinds;

  for (int r = R - 1; r >= 0; --r) {
    for (int c = 0; c < C; ++c) {
      std::optional<BlockContainer>& cell = grid.At(c, r);
      if (!cell) cell = BlockContainer(m_ObstacleBlockTemplate);
      if (!cell->Block()) throw std::invalid_argument("cell " + std::to_string(c) + " - " + std::to_string(r) + " names no template");
      Engine::GameObject* obj = cell->Block()->Instantiate(holder);
      Block* block = obj->GetComponent<Block>();
      if (!block) {
        Engine::GameObject::DestroyImmediate(obj);
        throw std::invalid_argument("template " + cell->Block()->name + " builds no block");
      }
      obj->GetTransform().SetLocalPosition(CellLocalPosition(c, r, C, R));
      obj->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));  // unturned, without the trigonometry
      // Written when first read: only tools and traces read a cell's name.
      obj->SetNameLater(WriteBlockObjectName, block->TypeName(), c, r);
      block->Init(c, r, cell->FacingDirection());

      if (cell->HasGem && !m_GemTemplate.empty())
        if (auto* path = Engine::ComponentAs<Blocks::PathBlock>(block); path && path->CanHaveGem()) {
          Engine::GameObject* gem = Engine::Templates::Instantiate(m_GemTemplate, &obj->GetTransform());
          path->SetGem(gem->GetComponent<Currency::Gem>());
        }
      board.At(c, r) = block;
      made[static_cast<size_t>(r) * static_cast<size_t>(C) + static_cast<size_t>(c)] = block;

      // Exactly these classes: a derived kind does not count. The last visited wins.
      switch (kinds.Of(*block)) {
        case Kind::Spawn:
          _playerSpawnBlock = static_cast<Blocks::PlayerSpawnBlock*>(block);
          break;
        case Kind::End:
          _endBlock = static_cast<Blocks::EndBlock*>(block);
          break;
        case Kind::Other:
          break;
      }
      // Every block's parts start in the renderer's still pools; what a
      // block's behaviour moves leaves them when it first moves. Joined now,
      // while the cell's objects are still in the caches.
      Engine::Renderer::CombineStatic({&obj, 1});
    }
    if (r + 1 < R) link(r + 1);
  }
  if (R > 0) link(0);
  return board;
}

}  // namespace Halvik::Ostra
