/*
 * Turns the catalogue's JSON text into resolved templates and later hands them to the engine.
 * Parse registers the component classes first, because class and field checks look them up, then
 * has the Resolver fill the map entry by entry, bases before the templates derived from them. Two
 * more passes follow for checks that need every class known: what template fields name, and
 * whether looks suit. A failed check throws out of Parse, so the caller gets a whole catalogue or
 * none. Register is a separate step, which is why a refused catalogue leaves the engine's
 * templates alone.
 */
#include "game/flow/TemplateCatalogue.h"

#include <set>

#include "game/blocks/BlockLooks.h"
#include "game/blocks/DiamondBlock.h"
#include "game/blocks/EndBlock.h"
#include "game/blocks/EnemySpawnBlock.h"
#include "game/blocks/HammerBlock.h"
#include "game/blocks/ItemBlock.h"
#include "game/blocks/LockedDoorBlock.h"
#include "game/blocks/ObstacleBlock.h"
#include "game/blocks/PathBlock.h"
#include "game/blocks/PlayerSpawnBlock.h"
#include "game/blocks/ProximitySpikeBlock.h"
#include "game/blocks/SawBladeContainersBlock.h"
#include "game/blocks/TimedSpikeBlock.h"
#include "game/characters/MuscleEnemy.h"
#include "game/flow/LevelFileError.h"
#include "game/flow/TemplateFields.h"
#include "game/gems/Gem.h"
#include "game/items/ItemBase.h"
#include "game/items/KeyItem.h"

namespace Halvik::Ostra {

void RegisterGameClasses() {
  static bool done = false;
  if (done) return;
  // Set before the first registration, so a later call returns at once and does not register the
  // classes again.
  done = true;
  Blocks::Block::Register();
  Blocks::PathBlock::Register();
  Blocks::DiamondBlock::Register();
  Blocks::EndBlock::Register();
  Blocks::PlayerSpawnBlock::Register();
  Blocks::ObstacleBlock::Register();
  Currency::Gem::Register();
  // Hazards, items and doors.
  Blocks::HammerBlock::Register();
  Blocks::ProximitySpikeBlock::Register();
  Blocks::TimedSpikeBlock::Register();
  Blocks::SawBladePathBlock::Register();
  Blocks::SawBladeContainersBlock::Register();
  Blocks::ItemBlock::Register();
  Blocks::LockedDoorBlock::Register();
  Items::ItemBase::Register();
  Items::KeyItem::Register();
  // The enemy and its cell.
  EnemyBase::Register();
  MuscleEnemy::Register();
  Blocks::EnemySpawnBlock::Register();
}

namespace {

// These keys steer how a template is resolved and are not class fields. Both the field loop in
// ResolveOne and the reference pass in Parse skip them.
const std::set<std::string, std::less<>> kReservedKeys = {"class", "base", "look"};

// How many templates one chain of bases may hold: far above any catalogue's
// need, and it keeps a hostile one from costing time.
constexpr size_t kMaxBaseChain = 64;

std::string Named(const std::string& name) { return "template " + Engine::Quoted(name); }

// Resolves templates with their bases, iteratively: the chain from a template
// down to the first one already resolved (or one without a base) is walked
// first, then resolved from its far end.
struct Resolver {
  const nlohmann::json& all;  // the "templates" object
  const FileContext& ctx;
  const TemplateCatalogue& catalogue;
  // This is the catalogue's own map. Adding to a std::map does not move its other entries, so
  // references returned by Resolve and ResolveOne stay valid while more templates are added.
  std::map<std::string, CatalogueTemplate, std::less<>>& out;
  std::map<std::string, size_t, std::less<>> depth = {};  // templates in the chain from each one down

  // Blames the template the walk started from, not the base at which the limit was reached.
  [[noreturn]] void FailChain(const std::string& name) const {
    ctx.FailAt(JsonLocator::Child("/templates", name),
               Named(name) + " has a chain of bases longer than " + std::to_string(kMaxBaseChain) + " templates");
  }

  // Returns the finished template, resolving whatever it still needs. With a on b on c, the walk
  // collects a, b, c and the second loop resolves c, b, a, so each finds its base in out. A later
  // call for b returns from the first line.
  const CatalogueTemplate& Resolve(const std::string& name) {
    if (auto it = out.find(name); it != out.end()) return it->second;
    std::vector<std::string> chain;
    std::set<std::string, std::less<>> seen;
    for (std::string cur = name;;) {
      const std::string ptr = JsonLocator::Child("/templates", cur);
      const nlohmann::json& def = all.at(cur);
      if (!def.is_object()) ctx.FailAt(ptr, Named(cur) + " must be an object");
      // Seen covers this walk alone. With a on b on a, the second visit to a fails the insert. The
      // test comes before the length check, so a short loop is reported as a loop and not as a
      // long chain.
      if (!seen.insert(cur).second) ctx.FailAt(ptr, Named(cur) + " derives from itself");
      // Tested before the push, so a chain of 64 passes and the 65th template is refused.
      if (chain.size() == kMaxBaseChain) FailChain(name);
      chain.push_back(cur);
      auto b = def.find("base");
      if (b == def.end()) break;
      const std::string bptr = JsonLocator::Child(ptr, "base");
      if (!b->is_string()) ctx.FailAt(bptr, "\"base\" must be a template name");
      const std::string base = b->get<std::string>();
      if (!all.contains(base)) ctx.FailAt(bptr, "unknown base template " + Engine::Quoted(base));
      // A base resolved earlier ends the walk, yet its own chain still counts. Ten new templates
      // on a base of depth 54 make 64 and pass; on a base of depth 55 they are refused. Without
      // this the limit would depend on the order in which templates are resolved.
      if (out.count(base)) {
        if (chain.size() + depth.at(base) > kMaxBaseChain) FailChain(name);
        break;
      }
      cur = base;
    }
    const CatalogueTemplate* t = nullptr;
    // The chain holds at least the requested name here, and that name is resolved last, so t ends
    // up pointing at it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) t = &ResolveOne(*it);
    return *t;
  }

  // One template whose base, if any, is resolved already.
  const CatalogueTemplate& ResolveOne(const std::string& name) {
    const std::string ptr = JsonLocator::Child("/templates", name);
    const nlohmann::json& def = all.at(name);
    // Built aside and added to out only at the end, so an entry in out has passed all the checks
    // below.
    CatalogueTemplate t;
    t.name = name;
    depth[name] = 1;
    // Resolve has already checked that the base is a string and has put it in out, so at() finds
    // it. The base's values are copied first and the template's own keys then overwrite them one
    // by one.
    if (auto b = def.find("base"); b != def.end()) {
      const CatalogueTemplate& bt = out.at(b->get<std::string>());
      depth[name] = depth.at(b->get<std::string>()) + 1;
      t.className = bt.className;
      t.look = bt.look;
      t.fields = bt.fields;
    }
    if (auto c = def.find("class"); c != def.end()) {
      const std::string cptr = JsonLocator::Child(ptr, "class");
      if (!c->is_string()) ctx.FailAt(cptr, "\"class\" must be a class name");
      const std::string cls = c->get<std::string>();
      const Engine::ClassInfo* info = Engine::Classes::Find(cls);
      if (!info) ctx.FailAt(cptr, "unknown class " + Engine::Quoted(cls));
      if (!info->add) ctx.FailAt(cptr, "class \"" + cls + "\" cannot be placed on its own");
      // A derived template may narrow the class but not switch to an unrelated one. The field loop
      // below checks only the template's own keys, so inherited fields rely on this test to exist
      // in the new class.
      if (!t.className.empty() && !Engine::Classes::IsA(cls, t.className))
        ctx.FailAt(cptr, "class \"" + cls + "\" is no kind of its base's class \"" + t.className + "\"");
      t.className = cls;
    }
    if (t.className.empty()) ctx.FailAt(ptr, Named(name) + " names no \"class\" and no \"base\"");
    // Only the look's existence is checked here. Whether it suits the class is judged in Parse,
    // which also covers inherited and default looks.
    if (auto l = def.find("look"); l != def.end()) {
      const std::string lptr = JsonLocator::Child(ptr, "look");
      if (!l->is_string()) ctx.FailAt(lptr, "\"look\" must be a look name");
      if (!Blocks::BlockLooks::Has(l->get<std::string>()))
        ctx.FailAt(lptr, "unknown look " + Engine::Quoted(l->get<std::string>()) + "; there are: " +
                             Blocks::BlockLooks::NameList());
      t.look = l->get<std::string>();
    }
    for (auto it = def.begin(); it != def.end(); ++it) {
      if (kReservedKeys.count(it.key())) continue;
      const std::string fptr = JsonLocator::Child(ptr, it.key());
      std::string why = catalogue.CheckField(t.className, it.key(), it.value());
      // CheckField reports an unknown field and a bad value alike as text. Looking the field up
      // again tells them apart, so the error points at the key in the first case and at the value
      // in the second.
      const Engine::FieldInfo* f = Engine::Classes::FindField(t.className, it.key());
      if (!f) ctx.FailAtKey(fptr, why);
      if (!why.empty()) ctx.FailAt(fptr, why);
      // CheckField has made sure the value is a string. The named template may not be resolved
      // yet, so only its presence is tested here; its class waits for the pass in Parse. Such
      // references are not followed, so two templates may name each other without counting as a
      // loop.
      if (f->type == Engine::FieldType::Template && !all.contains(it.value().get<std::string>()))
        ctx.FailAt(fptr, "field " + it.key() + " names template " + Engine::Quoted(it.value().get<std::string>()) +
                             ", which the catalogue does not define");
      t.fields[it.key()] = it.value();
    }
    // Inherited fields suit the derived class too, since it is a kind of the base's.
    return out.emplace(name, std::move(t)).first->second;
  }
};

}  // namespace

TemplateCatalogue TemplateCatalogue::Load(const std::string& path) { return Parse(ReadTextFile(path), path); }

TemplateCatalogue TemplateCatalogue::Parse(std::string_view text, const std::string& file) {
  RegisterGameClasses();
  FileContext ctx(file, text);
  const nlohmann::json& doc = ctx.Json();
  if (!doc.is_object()) ctx.FailAt("", "the catalogue must be a JSON object");
  ctx.RequireFormat(doc);
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "format" && it.key() != "templates")
      ctx.FailAtKey(JsonLocator::Child("", it.key()),
                    "unknown key " + Engine::Quoted(it.key()) + " (a catalogue holds \"format\" and \"templates\")");
  auto all = doc.find("templates");
  if (all == doc.end()) ctx.FailAt("", "missing \"templates\"");
  if (!all->is_object()) ctx.FailAt("/templates", "\"templates\" must be an object of named templates");

  TemplateCatalogue cat;
  cat.file_ = file;
  // The resolver writes into cat while also asking it to check fields. That works on a half-filled
  // catalogue because CheckField reads the engine's class tables and never templates_.
  Resolver r{*all, ctx, cat, cat.templates_};
  // The order of the keys does not matter: a template already resolved as somebody's base is
  // returned from the map.
  for (auto it = all->begin(); it != all->end(); ++it) r.Resolve(it.key());
  // What a template field names is judged once every template has its class.
  for (auto& [name, t] : cat.templates_) {
    // Walks the keys the template writes itself. An inherited reference is checked under the base
    // that wrote it, so the error points at the right place.
    const nlohmann::json& def = all->at(name);
    for (auto it = def.begin(); it != def.end(); ++it) {
      const Engine::FieldInfo* f = kReservedKeys.count(it.key()) ? nullptr : Engine::Classes::FindField(t.className, it.key());
      if (!f || f->type != Engine::FieldType::Template) continue;
      const std::string why = cat.CheckNamedTemplate(*f, it.value().get<std::string>());
      if (!why.empty()) ctx.FailAt(JsonLocator::Child(JsonLocator::Child("/templates", name), it.key()), why);
    }
  }
  for (auto& [name, t] : cat.templates_) {
    // Defaults are filled in only after all templates are resolved. A derived template without a
    // look thus gets the default of its own class, not the one its base received.
    if (t.look.empty()) t.look = Blocks::BlockLooks::DefaultFor(t.className);
    // An inherited look is tested against the derived class as well. A look still empty after the
    // default is let through.
    if (!t.look.empty() && !Blocks::BlockLooks::Suits(t.look, t.className))
      ctx.FailAt(JsonLocator::Child("/templates", name),
                 "look \"" + t.look + "\" does not suit class " + t.className + " of " + Named(name));
  }
  return cat;
}

const CatalogueTemplate* TemplateCatalogue::Find(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : &it->second;
}

std::string TemplateCatalogue::CheckField(std::string_view className, std::string_view field,
                                          const nlohmann::json& value) const {
  const Engine::FieldInfo* f = Engine::Classes::FindField(className, field);
  if (!f) return "class " + std::string(className) + " has no field " + Engine::Excerpt(field);
  // The JSON type is settled before the field's own rule runs, so that rule can expect a value of
  // the right shape.
  if (auto why = CheckFieldValue(f->type, value)) return "field " + std::string(field) + " " + *why;
  // The field's own rule (an ease's name, a curve's keys, a range), as its
  // setter will apply it when the block is built.
  if (!f->check) return "";
  try {
    f->check(value);
  } catch (const Engine::FieldError& e) {
    // Exceptions become text here because the caller adds the place in the file. The JSON handler
    // below covers a rule that trips over the value's shape instead of reporting it.
    return "field " + std::string(field) + ": " + e.what();
  } catch (const nlohmann::json::exception&) {
    return "field " + std::string(field) + " needs a " + Engine::FieldTypeName(f->type) + ", not " + Engine::Brief(value);
  }
  return "";
}

std::string TemplateCatalogue::CheckNamedTemplate(const Engine::FieldInfo& field, const std::string& name) const {
  const CatalogueTemplate* t = Find(name);
  if (!t) return "field " + field.name + " names template " + Engine::Quoted(name) + ", which the catalogue does not define";
  // An empty templateClass accepts a template of any class.
  if (!field.templateClass.empty() && !Engine::Classes::IsA(t->className, field.templateClass))
    return "field " + field.name + " names template " + Engine::Quoted(name) + ", a " + t->className + ", which is no " +
           field.templateClass;
  return "";
}

void TemplateCatalogue::Register() const {
  RegisterGameClasses();
  // Each definition is a copy, so the catalogue stays usable for lookups afterwards.
  for (auto& [name, t] : templates_) {
    Engine::TemplateDef def;
    def.name = name;
    def.className = t.className;
    def.fields = t.fields;
    def.build = Blocks::BlockLooks::Builder(t.look, t.name, t.className);
    Engine::Templates::Register(std::move(def));
  }
}

}  // namespace Halvik::Ostra
