#pragma once
// Authored levels: the ordered collection, each level's grid of cells, and the
// block template each cell names.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "game/flow/Direction.h"
#include "game/flow/Grid.h"

namespace Halvik::Ostra {

// A block template as a level names it: a catalogue template, possibly with
// the field overrides of a template local to the level file.
struct BlockTemplate {
  std::string name;          // the name the level uses
  std::string templateName;  // the catalogue template built
  std::string className;
  nlohmann::json overrides = nlohmann::json::object();

  static std::shared_ptr<const BlockTemplate> FromCatalogue(std::string templateName, std::string className);
  // A fresh copy under parent; Awake has run when this returns.
  Engine::GameObject* Instantiate(Engine::Transform* parent) const;
};

class BlockContainer {
 public:
  BlockContainer() = default;
  explicit BlockContainer(std::shared_ptr<const BlockTemplate> defaultBlock) : m_Block(std::move(defaultBlock)) {}

  const std::shared_ptr<const BlockTemplate>& Block() const { return m_Block; }
  void SetBlock(std::shared_ptr<const BlockTemplate> block) { m_Block = std::move(block); }
  Direction FacingDirection() const { return m_Direction; }
  void SetFacingDirection(Direction d) { m_Direction = d; }

  bool HasGem = false;

 private:
  std::shared_ptr<const BlockTemplate> m_Block;
  Direction m_Direction = Direction::None;
};

// A cell of the grid: empty when it holds no container.
using BlockGrid = Grid<std::optional<BlockContainer>>;

class LevelData {
 public:
  LevelData() : m_BlockContainers(10, 10) {}
  explicit LevelData(BlockGrid grid) : m_BlockContainers(std::move(grid)) {}

  BlockGrid& BlockContainers() { return m_BlockContainers; }
  const BlockGrid& BlockContainers() const { return m_BlockContainers; }

  // Where it came from and what the loader noticed, for tools and messages.
  std::string Name;
  std::string File;
  std::vector<std::string> Warnings;

 private:
  glm::ivec2 TableSize{7, 10};  // authoring size; nothing at run time reads it
  BlockGrid m_BlockContainers;
};

class LevelCollection {
 public:
  std::vector<std::shared_ptr<LevelData>> LevelList;  // in play order
  std::string File;
  std::vector<std::string> Warnings;
};

}  // namespace Halvik::Ostra
