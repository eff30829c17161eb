#include "engine/core/Templates.h"

#include "engine/core/Scene.h"

namespace Engine {

namespace {
std::map<std::string, ClassInfo, std::less<>>& ClassMap() {
  static std::map<std::string, ClassInfo, std::less<>> m;
  return m;
}
std::map<std::string, TemplateDef, std::less<>>& TemplateMap() {
  static std::map<std::string, TemplateDef, std::less<>> m;
  return m;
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
  auto& info = ClassMap()[name];
  info.name = std::move(name);
  info.base = std::move(base);
  info.add = std::move(add);
  return info;
}

const ClassInfo* Classes::Find(std::string_view name) {
  auto it = ClassMap().find(name);
  return it == ClassMap().end() ? nullptr : &it->second;
}

const FieldInfo* Classes::FindField(std::string_view className, std::string_view field) {
  for (const ClassInfo* c = Find(className); c; c = c->base.empty() ? nullptr : Find(c->base))
    if (auto* f = c->fields.Find(field)) return f;
  return nullptr;
}

bool Classes::IsA(std::string_view className, std::string_view base) {
  for (const ClassInfo* c = Find(className); c; c = c->base.empty() ? nullptr : Find(c->base))
    if (c->name == base) return true;
  return false;
}

void Templates::Register(TemplateDef def) {
  std::string key = def.name;
  TemplateMap()[key] = std::move(def);
}

const TemplateDef* Templates::Find(std::string_view name) {
  auto it = TemplateMap().find(name);
  return it == TemplateMap().end() ? nullptr : &it->second;
}

void Templates::ApplyFields(Component& c, std::string_view className, const nlohmann::json& fields) {
  if (!fields.is_object()) throw FieldError("fields must be an object");
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const FieldInfo* f = Classes::FindField(className, it.key());
    if (!f) throw FieldError("class " + std::string(className) + " has no field " + it.key());
    try {
      f->set(c, it.value());
    } catch (const nlohmann::json::exception&) {
      throw FieldError("field " + it.key() + " of " + std::string(className) + " needs a " +
                       FieldTypeName(f->type));
    }
  }
}

GameObject* Templates::Instantiate(std::string_view name, Transform* parent, const nlohmann::json& overrides) {
  const TemplateDef* def = Find(name);
  if (!def) throw FieldError("unknown template " + std::string(name));
  // Build under an inactive holder so every field is set before Awake runs,
  // as for a copy made from a saved template.
  static Ref<GameObject> staging;
  if (!staging) {
    GameObject* s = GameObject::Create("TemplateStaging");
    GameObject::DontDestroyOnLoad(s);
    s->SetActive(false);
    staging = s;
  }
  Transform* holder = &staging->transform();
  GameObject* obj = nullptr;
  Component* main = nullptr;
  const ClassInfo* cls = Classes::Find(def->className);
  if (def->build) {
    obj = def->build(holder);
  } else {
    obj = GameObject::Create(std::string(name), holder);
    if (cls && cls->add) main = cls->add(*obj);
  }
  if (!main && cls) {
    for (auto& c : obj->Components())
      if (Classes::IsA(c->TypeName(), def->className)) {
        main = c.get();
        break;
      }
  }
  if (main) {
    try {
      ApplyFields(*main, def->className, def->fields);
      if (!overrides.empty()) ApplyFields(*main, def->className, overrides);
    } catch (...) {
      GameObject::DestroyImmediate(obj);
      throw;
    }
  }
  // Leaving the stage activates the copy: Awake and OnEnable run now.
  obj->transform().SetParent(parent, false);
  if (!parent) SceneManager::MoveToActiveScene(obj);
  return obj;
}

void Templates::Clear() { TemplateMap().clear(); }

}  // namespace Engine
