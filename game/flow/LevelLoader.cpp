// Level and pack files to level data: the grid, its legend and level-local
// templates, each checked against the catalogue and the board's rules, every
// error at its FILE:ROW:COL.
//
// Index of this file (each section starts at its "// ---- NAME" marker):
//   Tokens      quoting, facing suffixes, splitting a row into cell tokens
//   Parser      one level: its keys, local templates, legend, grid and rules
//   Templates   a catalogue template made into blocks
//   Loader      the default codes, levels and packs (entries confined to the pack's folder)
#include "game/flow/LevelLoader.h"

#include <algorithm>
#include <array>
#include <forward_list>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "engine/core/DataFile.h"
#include "game/blocks/PathBlock.h"

namespace Halvik::Ostra {

namespace {

// ---- Tokens -----------------------------------------------------------------

using nlohmann::json;
using TemplatePtr = std::shared_ptr<const BlockTemplate>;

constexpr char kEmptyCode = '.';

// Input is quoted as a short, escaped excerpt, however long or binary it is.
std::string Quote(std::string_view s) { return Engine::Quoted(s); }
std::string CodeText(char c) { return "'" + Engine::Excerpt(std::string_view(&c, 1)) + "'"; }

bool NeedsFacing(const std::string& cls) {
  return Engine::Classes::IsA(cls, "HammerBlock") || Engine::Classes::IsA(cls, "SawBladePathBlock") ||
         Engine::Classes::IsA(cls, "EnemySpawnBlock");
}

std::optional<Direction> FacingOf(char c) {
  switch (c) {
    case '^': return Direction::Up;
    case '>': return Direction::Right;
    case 'v': return Direction::Down;
    case '<': return Direction::Left;
    default: return std::nullopt;
  }
}

// A file without its level's "rows" or its pack's "levels": the same words
// whichever was asked for, so the game and the level tool (which tells the
// two kinds apart by these keys) say the same.
std::string MissingGridOrLevels(const json& doc, bool wantedPack) {
  if (wantedPack && doc.contains("rows")) return "missing \"levels\": this file holds \"rows\", so it is a level, not a pack";
  if (!wantedPack && doc.contains("levels"))
    return "missing \"rows\": this file holds \"levels\", so it is a pack, not a level";
  return "missing \"rows\" or \"levels\": a level holds its grid in \"rows\", a pack its level files in \"levels\"";
}

// "rows" makes a file a level and "levels" a pack; the game is told which it
// reads and the level tool guesses it from these keys, so a file with both
// would be a pack to one and a level to the other.
void RefuseLevelAndPack(const FileContext& ctx, const json& doc) {
  if (doc.contains("rows") && doc.contains("levels"))
    ctx.FailAtKey("/levels", "a file holds a level's \"rows\" or a pack's \"levels\", not both");
}

// The row's cells, viewing the row's own text, added to cells; how many.
size_t SplitCells(std::string_view row, std::vector<std::string_view>& cells) {
  const size_t before = cells.size();
  size_t i = 0;
  while (i < row.size()) {
    while (i < row.size() && row[i] == ' ') ++i;
    size_t j = i;
    while (j < row.size() && row[j] != ' ') ++j;
    if (j > i) cells.push_back(row.substr(i, j - i));
    i = j;
  }
  return cells.size() - before;
}

// ---- Parser -----------------------------------------------------------------

struct Cell {
  const BlockTemplate* block = nullptr;  // none for an empty cell
  unsigned char code = 0;                // the template's place in the parser's code table
  Direction facing = Direction::None;
  bool gem = false;
};

// What the rules ask of a cell's template.
struct ClassFacts {
  bool spawn, end, needsFacing, canHaveGem, path, enemySpawn, door, keyHolder;
};

// True when a field of the template names a key item.
bool HoldsKey(const TemplateCatalogue& cat, const BlockTemplate& t) {
  json fields = cat.Find(t.templateName)->fields;
  for (auto it = t.overrides.begin(); it != t.overrides.end(); ++it) fields[it.key()] = it.value();
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const Engine::FieldInfo* f = Engine::Classes::FindField(t.className, it.key());
    if (f && f->type == Engine::FieldType::Template)
      if (const CatalogueTemplate* item = cat.Find(it.value().get<std::string>()))
        if (Engine::Classes::IsA(item->className, "KeyItem")) return true;
  }
  return false;
}

ClassFacts FactsOfTemplate(const TemplateCatalogue& cat, const BlockTemplate& t) {
  const std::string& cls = t.className;
  return {cls == "PlayerSpawnBlock",
          cls == "EndBlock",
          NeedsFacing(cls),
          Blocks::PathBlock::ClassCanHaveGem(cls),
          Engine::Classes::IsA(cls, "PathBlock"),
          Engine::Classes::IsA(cls, "EnemySpawnBlock"),
          Engine::Classes::IsA(cls, "LockedDoorBlock"),
          Engine::Classes::IsA(cls, "ItemBlock") && HoldsKey(cat, t)};
}

// The catalogue's templates as cells name them, made and asked about once for
// all the levels of a pack: a level's cells share their template with the
// same cells of every other level (none of them changes a catalogue
// template). A level's own templates stay its own.
class CatalogueBlocks {
 public:
  struct Known {
    TemplatePtr block;
    bool isBlock;
    std::optional<ClassFacts> facts;  // when a cell first asks
  };

  explicit CatalogueBlocks(const TemplateCatalogue& cat) : cat_(cat) {}

  // Nothing when the catalogue does not define the name.
  Known* Find(std::string_view name) {
    if (auto k = known_.find(name); k != known_.end()) return &k->second;
    const CatalogueTemplate* t = cat_.Find(name);
    if (!t) return nullptr;
    TemplatePtr p = BlockTemplate::FromCatalogue(t->name, t->className);
    const bool isBlock = Engine::Classes::IsA(p->className, "Block");
    return &known_.emplace(std::string(name), Known{std::move(p), isBlock, std::nullopt}).first->second;
  }

  const ClassFacts& FactsOf(Known& k) {
    if (!k.facts) k.facts = FactsOfTemplate(cat_, *k.block);
    return *k.facts;
  }

 private:
  const TemplateCatalogue& cat_;
  std::map<std::string, Known, std::less<>> known_;
};

class LevelParser {
 public:
  LevelParser(const TemplateCatalogue& cat, CatalogueBlocks& blocks, std::string_view text, const std::string& file)
      : cat_(cat), blocks_(blocks), ctx_(file, text), doc_(ctx_.Json()) {}

  std::shared_ptr<LevelData> Run() {
    if (!doc_.is_object()) ctx_.FailAt("", "a level must be a JSON object");
    ctx_.RequireFormat(doc_);
    RefuseLevelAndPack(ctx_, doc_);
    std::vector<std::string> warnings;
    warnings_ = &warnings;
    static constexpr std::string_view kKeys[] = {"format", "name", "legend", "templates", "rows"};
    for (auto it = doc_.begin(); it != doc_.end(); ++it)
      if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys))
        Warn(ctx_.Where(JsonLocator::Child("", it.key())), "unknown key " + Quote(it.key()) + " is ignored");
    std::string name;
    if (auto n = doc_.find("name"); n != doc_.end()) {
      if (!n->is_string()) ctx_.FailAt("/name", "\"name\" must be a string");
      name = n->get<std::string>();
    }
    ReadLocalTemplates();
    ReadLegend();
    auto level = std::make_shared<LevelData>(ReadGrid());
    level->File = ctx_.File();
    level->Name = std::move(name);
    level->Warnings = std::move(warnings);
    return level;
  }

 private:
  void Warn(const std::string& where, const std::string& what) { warnings_->push_back(where + ": warning: " + what); }

  void ReadLocalTemplates() {
    auto all = doc_.find("templates");
    if (all == doc_.end()) return;
    if (!all->is_object()) ctx_.FailAt("/templates", "\"templates\" must be an object of named templates");
    for (auto it = all->begin(); it != all->end(); ++it) {
      const std::string ptr = JsonLocator::Child("/templates", it.key());
      const json& def = it.value();
      if (!def.is_object()) ctx_.FailAt(ptr, "template " + Quote(it.key()) + " must be an object");
      auto base = def.find("base");
      if (base == def.end()) ctx_.FailAt(ptr, "template " + Quote(it.key()) + " needs a \"base\" template");
      const std::string bptr = JsonLocator::Child(ptr, "base");
      if (!base->is_string()) ctx_.FailAt(bptr, "\"base\" must be a template name");
      const CatalogueTemplate* bt = cat_.Find(base->get<std::string>());
      if (!bt)
        ctx_.FailAt(bptr, "template " + Quote(it.key()) + " has an unknown base " + Quote(base->get<std::string>()) +
                              ": the catalogue does not define it");
      auto t = std::make_shared<BlockTemplate>();
      t->name = it.key();
      t->templateName = bt->name;
      t->className = bt->className;
      for (auto f = def.begin(); f != def.end(); ++f) {
        if (f.key() == "base") continue;
        const std::string fptr = JsonLocator::Child(ptr, f.key());
        if (f.key() == "class" || f.key() == "look")
          ctx_.FailAtKey(fptr, "a local template takes its " + f.key() + " from its base");
        std::string why = cat_.CheckField(t->className, f.key(), f.value());
        const Engine::FieldInfo* fi = Engine::Classes::FindField(t->className, f.key());
        // An unknown field points at its name, a wrong value at the value.
        if (!fi) ctx_.FailAtKey(fptr, "template " + Quote(it.key()) + ": " + why);
        if (!why.empty()) ctx_.FailAt(fptr, "template " + Quote(it.key()) + ": " + why);
        if (fi->type == Engine::FieldType::Template && !cat_.Find(f.value().get<std::string>()))
          ctx_.FailAt(fptr, "template " + Quote(it.key()) + ": field " + Engine::Excerpt(f.key()) + " names template " +
                                Quote(f.value().get<std::string>()) + ", which the catalogue does not define");
        if (fi->type == Engine::FieldType::Template)
          if (std::string kind = cat_.CheckNamedTemplate(*fi, f.value().get<std::string>()); !kind.empty())
            ctx_.FailAt(fptr, "template " + Quote(it.key()) + ": " + kind);
        t->overrides[f.key()] = f.value();
      }
      locals_[it.key()] = std::move(t);
    }
  }

  void ReadLegend() {
    for (auto& d : LevelLoader::DefaultCodes()) codes_[static_cast<unsigned char>(d.code)] = d.templateName;
    auto legend = doc_.find("legend");
    if (legend == doc_.end()) return;
    if (!legend->is_object()) ctx_.FailAt("/legend", "\"legend\" must be an object of codes and template names");
    for (auto it = legend->begin(); it != legend->end(); ++it) {
      const std::string ptr = JsonLocator::Child("/legend", it.key());
      const std::string& code = it.key();
      if (code.size() != 1 || code[0] == ' ' || static_cast<unsigned char>(code[0]) < 0x21 ||
          static_cast<unsigned char>(code[0]) > 0x7e)
        ctx_.FailAtKey(ptr, "legend code " + Quote(code) + " must be one printable character");
      if (!it->is_string()) ctx_.FailAt(ptr, "legend code " + CodeText(code[0]) + " must name a template");
      const std::string& name = it->get_ref<const std::string&>();
      if (!locals_.count(name) && !cat_.Find(name))
        ctx_.FailAt(ptr, "legend code " + CodeText(code[0]) + " names template " + Quote(name) +
                             ", which neither the catalogue nor this file defines");
      codes_[static_cast<unsigned char>(code[0])] = name;
      legendCodes_.insert(code[0]);
    }
  }

  // A code names the same template in every cell of the grid: it is looked
  // up (and checked) at its first cell only.
  const TemplatePtr& Resolve(char code, int row, int col) {
    const TemplatePtr*& known = byCode_[static_cast<unsigned char>(code)];
    if (!known) known = &Lookup(code, row, col);
    return *known;
  }

  // The template held by the level's own table or the catalogue blocks.
  const TemplatePtr& Lookup(char code, int row, int col) {
    const std::optional<std::string_view>& named = codes_[static_cast<unsigned char>(code)];
    if (!named) ctx_.FailAtCell(row, col, "unknown code " + CodeText(code));
    const std::string_view name = *named;
    if (auto l = locals_.find(name); l != locals_.end()) return CheckBlock(l->second, row, col);
    CatalogueBlocks::Known* t = blocks_.Find(name);
    if (!t) {
      for (auto& d : LevelLoader::DefaultCodes())
        if (d.code == code && !legendCodes_.count(code))
          ctx_.FailAtCell(row, col, "code " + CodeText(code) + " names template " + Quote(name) + " (" + d.className +
                                        "), which is not available yet: the catalogue does not define it");
      ctx_.FailAtCell(row, col, "code " + CodeText(code) + " names template " + Quote(name) +
                                    ", which neither the catalogue nor this file defines");
    }
    catalogueByCode_[static_cast<unsigned char>(code)] = t;
    if (!t->isBlock) FailNoBlock(*t->block, row, col);
    return t->block;
  }

  const TemplatePtr& CheckBlock(const TemplatePtr& t, int row, int col) {
    if (!Engine::Classes::IsA(t->className, "Block")) FailNoBlock(*t, row, col);
    return t;
  }

  [[noreturn]] void FailNoBlock(const BlockTemplate& t, int row, int col) const {
    ctx_.FailAtCell(row, col, "template " + Quote(t.name) + " is a " + t.className + ", which is no block");
  }

  Cell ParseToken(std::string_view token, int row, int col) {
    Cell cell;
    const char code = token[0];
    size_t i = 1;
    if (i < token.size())
      if (auto f = FacingOf(token[i])) {
        cell.facing = *f;
        ++i;
      }
    if (i < token.size() && token[i] == '*') {
      cell.gem = true;
      ++i;
    }
    if (i < token.size())
      ctx_.FailAtCell(row, col, "bad suffix " + Quote(token.substr(1)) + " in cell " + Quote(token) +
                                    ": after the code come an optional facing (^ > v <) and an optional gem (*)");
    if (code == kEmptyCode && !codes_[static_cast<unsigned char>(kEmptyCode)]) {
      if (token.size() > 1) ctx_.FailAtCell(row, col, "an empty cell " + Quote(token) + " takes no facing or gem");
      return cell;
    }
    cell.block = Resolve(code, row, col).get();
    cell.code = static_cast<unsigned char>(code);
    return cell;
  }

  BlockGrid ReadGrid() {
    auto rows = doc_.find("rows");
    if (rows == doc_.end()) ctx_.FailAt("", MissingGridOrLevels(doc_, false));
    if (!rows->is_array()) ctx_.FailAt("/rows", "\"rows\" must be an array of strings, row 0 first");
    // The size limits come before anything is split or built.
    using L = LevelLoader;
    if (rows->size() > static_cast<size_t>(L::kMaxRows))
      ctx_.FailAtCell(L::kMaxRows + 1, 1, "the grid has " + std::to_string(rows->size()) + " rows; a board has at most " +
                                              std::to_string(L::kMaxRows));
    // Every row's cells in one list: row r's start at rowStart[r].
    std::vector<std::string_view> tokens;
    std::vector<size_t> rowStart;
    rowStart.reserve(rows->size() + 1);
    if (!rows->empty() && rows->front().is_string())  // a cell and a space, as in the first row; no more than a board holds
      tokens.reserve(std::min<size_t>(rows->size() * (rows->front().get_ref<const std::string&>().size() / 2 + 1),
                                      L::kMaxCells));
    for (size_t r = 0; r < rows->size(); ++r) {
      const json& row = (*rows)[r];
      const int rowNumber = static_cast<int>(r + 1);
      if (!row.is_string()) ctx_.FailAt(JsonLocator::Child("/rows", r), "row " + std::to_string(r + 1) + " must be a string");
      const std::string& text = row.get_ref<const std::string&>();
      if (text.size() > static_cast<size_t>(L::kMaxRowLength))
        ctx_.FailAtCell(rowNumber, 1, "row " + std::to_string(rowNumber) + " is " + std::to_string(text.size()) +
                                          " characters long; a row has at most " + std::to_string(L::kMaxRowLength));
      rowStart.push_back(tokens.size());
      const size_t count = SplitCells(text, tokens);
      if (count > static_cast<size_t>(L::kMaxColumns))
        ctx_.FailAtCell(rowNumber, L::kMaxColumns + 1, "row " + std::to_string(rowNumber) + " has " +
                                                           std::to_string(count) +
                                                           " cells; a board has at most " + std::to_string(L::kMaxColumns) +
                                                           " columns");
    }
    rowStart.push_back(tokens.size());
    auto cellsOf = [&](size_t r) { return rowStart[r + 1] - rowStart[r]; };
    if (tokens.empty()) ctx_.FailAt("/rows", "the grid is empty");
    const size_t columns = cellsOf(0);
    const size_t rowCount = rowStart.size() - 1;
    for (size_t r = 0; r < rowCount; ++r)
      if (cellsOf(r) != columns)
        ctx_.FailAtCell(static_cast<int>(r + 1), static_cast<int>(std::min(cellsOf(r), columns) + 1),
                        "rows of unequal length: row " + std::to_string(r + 1) + " has " +
                            std::to_string(cellsOf(r)) + " cells, row 1 has " + std::to_string(columns));

    const int C = static_cast<int>(columns), R = static_cast<int>(rowCount);
    if (static_cast<long>(C) * R > L::kMaxCells)
      // At the first cell beyond the limit.
      ctx_.FailAtCell(L::kMaxCells / C + 1, L::kMaxCells % C + 1,
                      "the board has " + std::to_string(C) + " x " + std::to_string(R) + " = " +
                          std::to_string(static_cast<long>(C) * R) + " cells; a board has at most " +
                          std::to_string(L::kMaxCells));
    Grid<Cell> cells(C, R);
    for (int r = 0; r < R; ++r)
      for (int c = 0; c < C; ++c)
        cells.At(c, r) = ParseToken(tokens[rowStart[static_cast<size_t>(r)] + static_cast<size_t>(c)], r + 1, c + 1);
    CheckRules(cells);

    BlockGrid grid(C, R);
    for (int r = 0; r < R; ++r)
      for (int c = 0; c < C; ++c) {
        const Cell& cell = cells.At(c, r);
        if (!cell.block) continue;
        BlockContainer& bc = grid.At(c, r).emplace(*byCode_[cell.code]);
        bc.SetFacingDirection(cell.facing);
        bc.HasGem = cell.gem;
      }
    return grid;
  }

  // What the rules ask of a cell's template, answered once per code of the
  // level rather than once per cell (and for a catalogue template once per pack).
  const ClassFacts& FactsOf(const Cell& cell) {
    const ClassFacts*& known = factsByCode_[cell.code];
    if (known) return *known;
    if (CatalogueBlocks::Known* k = catalogueByCode_[cell.code]) return *(known = &blocks_.FactsOf(*k));
    return *(known = &localFacts_.emplace_front(FactsOfTemplate(cat_, *cell.block)));
  }

  void CheckRules(const Grid<Cell>& cells) {
    // The builder visits rows from the last to the first, columns left to right;
    // the spawn or end block it visits last is the one that counts.
    struct Found {
      int count = 0;
      int c = 0, r = 0;
    } spawn, end;
    int firstKeyRow = 0, firstKeyCol = 0;
    bool door = false;
    for (int r = cells.Rows() - 1; r >= 0; --r)
      for (int c = 0; c < cells.Columns(); ++c) {
        const Cell& cell = cells.At(c, r);
        if (!cell.block) continue;
        const std::string& cls = cell.block->className;
        const ClassFacts& is = FactsOf(cell);
        if (is.spawn) spawn = {spawn.count + 1, c, r};
        if (is.end) end = {end.count + 1, c, r};
        if (is.needsFacing && cell.facing == Direction::None)
          ctx_.FailAtCell(r + 1, c + 1, "a " + cls + " needs a facing (^ > v <)");
        if (cell.gem && !is.canHaveGem) {
          // The player never enters a block that is no path: its gem could never be taken.
          if (!is.path)
            ctx_.FailAtCell(r + 1, c + 1, "gem on " + Quote(cell.block->name) + " (" + cls +
                                              "): it could never be taken, the player never enters this block");
          Warn(ctx_.WhereCell(r + 1, c + 1), "gem on " + Quote(cell.block->name) + " (" + cls +
                                                 "): this kind of block carries no gem, the game leaves it out");
        }
        if (is.enemySpawn) {
          const GridStep s = StepOf(cell.facing);
          if (!cells.Contains(c + s.dc, r + s.dr))
            ctx_.FailAtCell(r + 1, c + 1, std::string("the enemy faces ") + std::string(DirectionName(cell.facing)) +
                                              " off the board: the cell it guards lies outside");
        }
        if (is.door) door = true;
        if (is.keyHolder && firstKeyRow == 0) {
          firstKeyRow = r + 1;
          firstKeyCol = c + 1;
        }
      }
    if (spawn.count == 0) ctx_.FailAt("/rows", "the grid has no spawn block (PlayerSpawnBlock)");
    if (end.count == 0) ctx_.FailAt("/rows", "the grid has no end block (EndBlock)");
    if (firstKeyRow && !door) ctx_.FailAtCell(firstKeyRow, firstKeyCol, "a key on a board without a locked door");
    auto several = [&](const Found& f, const char* what) {
      if (f.count > 1)
        Warn(ctx_.WhereCell(f.r + 1, f.c + 1), std::to_string(f.count) + " " + what + " blocks; the one in row " +
                                                    std::to_string(f.r + 1) + ", cell " + std::to_string(f.c + 1) +
                                                    " counts");
    };
    several(spawn, "spawn");
    several(end, "end");
  }

  const TemplateCatalogue& cat_;
  CatalogueBlocks& blocks_;
  FileContext ctx_;
  const json& doc_;
  std::vector<std::string>* warnings_ = nullptr;
  std::map<std::string, TemplatePtr, std::less<>> locals_;
  // The template each code names (a view of the default table or of the
  // file's legend), by the code's byte.
  std::array<std::optional<std::string_view>, 256> codes_;
  std::set<char> legendCodes_;
  std::array<const TemplatePtr*, 256> byCode_{};
  std::array<CatalogueBlocks::Known*, 256> catalogueByCode_{};  // a code naming a catalogue template
  std::array<const ClassFacts*, 256> factsByCode_{};
  std::forward_list<ClassFacts> localFacts_;  // of the level's own templates
};

std::shared_ptr<LevelData> ParseWith(const TemplateCatalogue& cat, CatalogueBlocks& blocks, std::string_view text,
                                     const std::string& file) {
  return LevelParser(cat, blocks, text, file).Run();
}

}  // namespace

// ---- Templates --------------------------------------------------------------

std::shared_ptr<const BlockTemplate> BlockTemplate::FromCatalogue(std::string templateName, std::string className) {
  auto t = std::make_shared<BlockTemplate>();
  t->name = templateName;
  t->templateName = std::move(templateName);
  t->className = std::move(className);
  return t;
}

Engine::GameObject* BlockTemplate::Instantiate(Engine::Transform* parent) const {
  return Engine::Templates::Instantiate(templateName, parent, overrides);
}

// ---- Loader -----------------------------------------------------------------

const std::vector<LevelLoader::DefaultCode>& LevelLoader::DefaultCodes() {
  static const std::vector<DefaultCode> codes = {
      {'#', "wall", "ObstacleBlock"},
      {'W', "pillar", "ObstacleBlock"},
      {'o', "path", "PathBlock"},
      {'S', "spawn", "PlayerSpawnBlock"},
      {'E', "end", "EndBlock"},
      {'D', "diamond", "DiamondBlock"},
      {'H', "hammer", "HammerBlock"},
      {'P', "proximity_spike", "ProximitySpikeBlock"},
      {'T', "timed_spike", "TimedSpikeBlock"},
      {'-', "saw_track", "SawBladePathBlock"},
      {'B', "saw_blade", "SawBladeContainersBlock"},
      {'K', "key", "ItemBlock"},
      {'L', "door", "LockedDoorBlock"},
      {'M', "enemy", "EnemySpawnBlock"},
  };
  return codes;
}

std::shared_ptr<LevelData> LevelLoader::ParseLevel(std::string_view text, const std::string& file) const {
  CatalogueBlocks blocks(catalogue_);
  return ParseWith(catalogue_, blocks, text, file);
}

std::shared_ptr<LevelData> LevelLoader::LoadLevel(const std::string& path) const {
  return ParseLevel(ReadTextFile(path), path);
}

bool LevelLoader::LooksLikePack(std::string_view text) {
  try {
    const Engine::JsonDocument parsed(text, "");
    const json& doc = parsed.Json();
    return doc.is_object() && doc.contains("levels") && !doc.contains("rows");
  } catch (const Engine::DataError&) {
    return false;
  }
}

LevelCollection LevelLoader::ParsePack(std::string_view text, const std::string& file) const {
  FileContext ctx(file, text);
  const json& doc = ctx.Json();
  if (!doc.is_object()) ctx.FailAt("", "a pack must be a JSON object");
  ctx.RequireFormat(doc);
  RefuseLevelAndPack(ctx, doc);
  auto levels = doc.find("levels");
  if (levels == doc.end()) ctx.FailAt("", MissingGridOrLevels(doc, true));
  if (!levels->is_array()) ctx.FailAt("/levels", "\"levels\" must be an array of level file paths");
  if (levels->empty()) ctx.FailAt("/levels", "the pack holds no levels");

  LevelCollection pack;
  pack.File = file;
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "format" && it.key() != "levels")
      pack.Warnings.push_back(ctx.Where(JsonLocator::Child("", it.key())) + ": warning: unknown key " + Quote(it.key()) +
                              " is ignored");
  // The pack's folder's real path is found once for all its entries.
  const Engine::DataFile::Folder dir(std::filesystem::path(file).parent_path().string());
  CatalogueBlocks blocks(catalogue_);
  for (size_t i = 0; i < levels->size(); ++i) {
    const std::string ptr = JsonLocator::Child("/levels", i);
    const json& entry = (*levels)[i];
    if (!entry.is_string()) ctx.FailAt(ptr, "level entry " + std::to_string(i + 1) + " must be a file path");
    // Entries are files inside the pack's folder: nothing else is opened.
    std::string why;
    const std::optional<std::string> resolved = dir.Resolve(entry.get<std::string>(), why);
    if (!resolved)
      ctx.FailAt(ptr, "level " + Quote(entry.get<std::string>()) + " " + why +
                          ": a pack's levels are paths inside the pack's folder");
    const std::string& path = *resolved;
    try {
      pack.LevelList.push_back(ParseWith(catalogue_, blocks, ReadTextFile(path), path));
    } catch (const LevelFileError& e) {
      ctx.FailAt(ptr, "level " + Quote(entry.get<std::string>()) + " does not load: " + e.what());
    }
    for (auto& w : pack.LevelList.back()->Warnings) pack.Warnings.push_back(w);
  }
  if (pack.LevelList.size() < 3)
    pack.Warnings.push_back(ctx.Where("/levels") + ": warning: the pack has " + std::to_string(pack.LevelList.size()) +
                            (pack.LevelList.size() == 1 ? " level" : " levels") + "; after its last level the game plays that level again (a pack of three or more "
                            "goes on at its third)");
  return pack;
}

LevelCollection LevelLoader::LoadPack(const std::string& path) const { return ParsePack(ReadTextFile(path), path); }

}  // namespace Halvik::Ostra
