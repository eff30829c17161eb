#include "engine/core/Templates.h"

#include <unordered_map>
#include <utility>

#include "engine/core/Scene.h"

namespace Engine {

namespace {

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

uint64_t registrations = 0;  // classes and templates registered or cleared

// A class and its base class, resolved by name once per registration change,
// so walking up the bases costs no lookups.
struct StoredClass {
  ClassInfo info;
  const StoredClass* base = nullptr;
  uint64_t baseRevision = UINT64_MAX;
};

// Hashed by name: a board looks classes and templates up for every block.
// Node-based, so the entries handed out stay where they are.
std::unordered_map<std::string, StoredClass, NameHash, std::equal_to<>>& ClassMap() {
  static std::unordered_map<std::string, StoredClass, NameHash, std::equal_to<>> m;
  return m;
}

const StoredClass* FindClass(std::string_view name) {
  // The same class is often asked about several times in a row (a block's
  // looks test it against each kind in turn): remember the last answer.
  static std::string lastName;
  static const StoredClass* last = nullptr;
  static uint64_t lastRevision = UINT64_MAX;
  if (lastRevision == registrations && name == lastName) return last;
  auto it = ClassMap().find(name);
  last = it == ClassMap().end() ? nullptr : &it->second;
  lastName.assign(name);
  lastRevision = registrations;
  return last;
}

const StoredClass* BaseOf(const StoredClass& c) {
  if (c.baseRevision != registrations) {
    auto& mut = const_cast<StoredClass&>(c);
    mut.base = c.info.base.empty() ? nullptr : FindClass(c.info.base);
    mut.baseRevision = registrations;
  }
  return c.base;
}

// What a template resolves to, looked up once and used for every copy until
// a class, field or template is registered again.
struct Resolved {
  uint64_t revision = UINT64_MAX;
  const ClassInfo* cls = nullptr;
  bool fieldsKnown = false;  // every field of the template names a field of its class
  struct Field {
    const FieldInfo* info;
    const nlohmann::json* value;
    bool checked;  // the field's check passed the value: setChecked sets it
  };
  std::vector<Field> fields;
  // The type name of the last component a build made that is of the class
  // (type names are literals: one kind, one pointer).
  const char* mainType = nullptr;
};

struct StoredTemplate {
  TemplateDef def;
  Resolved resolved;
};

std::unordered_map<std::string, StoredTemplate, NameHash, std::equal_to<>>& TemplateMap() {
  static std::unordered_map<std::string, StoredTemplate, NameHash, std::equal_to<>> m;
  return m;
}

uint64_t Revision() { return registrations + FieldTable::Revision(); }

void SetField(Component& c, std::string_view className, const std::string& key, const FieldInfo& f,
              const nlohmann::json& value, bool checked = false) {
  try {
    (checked ? f.setChecked : f.set)(c, value);
  } catch (const nlohmann::json::exception&) {
    throw FieldError("field " + key + " of " + std::string(className) + " needs a " + FieldTypeName(f.type));
  }
}

Resolved& Resolve(StoredTemplate& t) {
  Resolved& r = t.resolved;
  if (r.revision == Revision()) return r;
  r.cls = Classes::Find(t.def.className);
  r.mainType = nullptr;
  r.fields.clear();
  r.fieldsKnown = t.def.fields.is_object();
  if (r.fieldsKnown)
    for (auto it = t.def.fields.begin(); it != t.def.fields.end(); ++it) {
      const FieldInfo* f = Classes::FindField(t.def.className, it.key());
      if (!f) {
        r.fieldsKnown = false;  // left to ApplyFields, which names the field
        break;
      }
      bool checked = false;
      if (f->check && f->setChecked) {
        try {
          f->check(it.value());
          checked = true;
        } catch (const std::exception&) {
          // A value the setter refuses: left to it, to report on the copy.
        }
      }
      r.fields.push_back({f, &it.value(), checked});
    }
  r.revision = Revision();
  return r;
}

}  // namespace

const char* FieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::Bool: return "bool";
    case FieldType::Int: return "integer";
    case FieldType::Float: return "number";
    case FieldType::String: return "string";
    case FieldType::Vec2: return "2-vector";
    case FieldType::Vec3: return "3-vector";
    case FieldType::Color: return "colour";
    case FieldType::Enum: return "enumeration name";
    case FieldType::Object: return "object";
    case FieldType::Template: return "template name";
  }
  return "value";
}

const FieldInfo* FieldTable::Find(std::string_view name) const {
  for (auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

ClassInfo& Classes::Register(std::string name, std::string base, std::function<Component*(GameObject&)> add) {
  ++registrations;
  auto& info = ClassMap()[name].info;
  info.name = std::move(name);
  info.base = std::move(base);
  info.add = std::move(add);
  return info;
}

const ClassInfo* Classes::Find(std::string_view name) {
  const StoredClass* c = FindClass(name);
  return c ? &c->info : nullptr;
}

const FieldInfo* Classes::FindField(std::string_view className, std::string_view field) {
  for (const StoredClass* c = FindClass(className); c; c = BaseOf(*c))
    if (auto* f = c->info.fields.Find(field)) return f;
  return nullptr;
}

bool Classes::IsA(std::string_view className, std::string_view base) {
  for (const StoredClass* c = FindClass(className); c; c = BaseOf(*c))
    if (c->info.name == base) return true;
  return false;
}

void Templates::Register(TemplateDef def) {
  ++registrations;
  std::string key = def.name;
  TemplateMap()[key] = StoredTemplate{std::move(def), {}};
}

const TemplateDef* Templates::Find(std::string_view name) {
  auto it = TemplateMap().find(name);
  return it == TemplateMap().end() ? nullptr : &it->second.def;
}

void Templates::ApplyFields(Component& c, std::string_view className, const nlohmann::json& fields) {
  if (!fields.is_object()) throw FieldError("fields must be an object");
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const FieldInfo* f = Classes::FindField(className, it.key());
    if (!f) throw FieldError("class " + std::string(className) + " has no field " + it.key());
    SetField(c, className, it.key(), *f, it.value());
  }
}

namespace {

// The templates found last, by name: a board asks for a handful of
// templates thousands of times, and a name compared costs less than one
// hashed. Forgotten whenever anything is registered or cleared.
StoredTemplate* FindStored(std::string_view name) {
  struct Seen {
    std::string name;
    StoredTemplate* stored;
  };
  static std::vector<Seen> seen;
  static uint64_t seenRevision = UINT64_MAX;
  constexpr size_t kSeen = 8;
  if (seenRevision != registrations) {
    seen.clear();
    seenRevision = registrations;
  }
  // The one found last first: a board's rows are runs of one template.
  static size_t last = 0;
  if (last < seen.size() && seen[last].name == name) return seen[last].stored;
  for (size_t i = 0; i < seen.size(); ++i)
    if (seen[i].name == name) {
      last = i;
      return seen[i].stored;
    }
  auto it = TemplateMap().find(name);
  if (it == TemplateMap().end()) return nullptr;
  if (seen.size() == kSeen) seen.erase(seen.begin());
  seen.push_back({std::string(name), &it->second});
  last = seen.size() - 1;
  return &it->second;
}

}  // namespace

GameObject* Templates::Instantiate(std::string_view name, Transform* parent, const nlohmann::json& overrides) {
  StoredTemplate* found = FindStored(name);
  if (!found) throw FieldError("unknown template " + std::string(name));
  StoredTemplate& stored = *found;
  const TemplateDef* def = &stored.def;
  Resolved& resolved = Resolve(stored);
  const uint64_t revision = resolved.revision;
  // Build under an inactive holder so every field is set before Awake runs,
  // as for a copy made from a saved template.
  static Ref<GameObject> staging;
  if (!staging) {
    // It outlives whatever is being built: not in the arena.
    ObjectArena::Scope heap(false);
    GameObject* s = GameObject::Create("TemplateStaging");
    GameObject::DontDestroyOnLoad(s);
    s->SetActive(false);
    staging = s;
  }
  Transform* holder = &staging->GetTransform();
  GameObject* obj = nullptr;
  Component* main = nullptr;
  const ClassInfo* cls = resolved.cls;
  if (def->build) {
    obj = def->build(holder);
  } else {
    obj = GameObject::Create(std::string(name), holder);
    if (cls && cls->add) main = cls->add(*obj);
  }
  if (!main && cls) {
    for (auto& c : obj->Components())
      if (const char* type = c->TypeName(); type == resolved.mainType || Classes::IsA(type, def->className)) {
        resolved.mainType = type;
        main = c.get();
        break;
      }
  }
  if (main) {
    try {
      // A build that registered something may have made the resolved fields stale.
      if (resolved.fieldsKnown && Revision() == revision)
        for (const Resolved::Field& f : resolved.fields)
          SetField(*main, def->className, f.info->name, *f.info, *f.value, f.checked);
      else
        ApplyFields(*main, def->className, def->fields);
      if (!overrides.empty()) ApplyFields(*main, def->className, overrides);
    } catch (...) {
      GameObject::DestroyImmediate(obj);
      throw;
    }
  }
  // Leaving the stage activates the copy: Awake and OnEnable run now.
  obj->GetTransform().SetParent(parent, false);
  if (!parent) SceneManager::MoveToActiveScene(obj);
  return obj;
}

void Templates::Clear() {
  ++registrations;
  TemplateMap().clear();
}

}  // namespace Engine
