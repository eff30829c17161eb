#include "engine/core/Resources.h"

#include "engine/core/Statics.h"

namespace Engine {

struct Resources::Entry {
  std::string path;
  Loader loader;
  std::unique_ptr<Asset> asset;
};

namespace {

bool InFolder(std::string_view path, std::string_view folder) {
  if (folder.empty()) return true;
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

const StaticReset resetResources([] { Resources::UnloadAll(); });

}  // namespace

// Registration order is lookup order, so a plain list serves; there are a
// handful of assets. Entries stay put while a loader registers more.
std::vector<std::unique_ptr<Resources::Entry>>& Resources::Entries() {
  static std::vector<std::unique_ptr<Entry>> e;
  return e;
}

Resources::Entry* Resources::FindEntry(std::string_view path) {
  for (auto& e : Entries())
    if (e->path == path) return e.get();
  return nullptr;
}

void Resources::Unload(Entry& e) {
  if (!e.asset) return;
  // Detach first: OnDisable may look the asset up again.
  std::unique_ptr<Asset> gone = std::move(e.asset);
  gone->OnDisable();
}

Asset* Resources::LoadEntry(Entry& e) {
  if (e.asset) return e.asset.get();
  std::unique_ptr<Asset> a = e.loader ? e.loader() : nullptr;
  if (!a) return nullptr;
  const size_t slash = e.path.rfind('/');
  a->name_ = slash == std::string::npos ? e.path : e.path.substr(slash + 1);
  e.asset = std::move(a);
  e.asset->OnEnable();
  return e.asset.get();
}

void Resources::Register(std::string path, Loader loader) {
  if (Entry* e = FindEntry(path)) {
    Unload(*e);
    e->loader = std::move(loader);
    return;
  }
  Entries().push_back(std::make_unique<Entry>(Entry{std::move(path), std::move(loader), nullptr}));
}

Asset* Resources::Load(std::string_view path) {
  Entry* e = FindEntry(path);
  return e ? LoadEntry(*e) : nullptr;
}

std::vector<Asset*> Resources::LoadFolder(std::string_view folder) {
  std::vector<Asset*> out;
  // Index loop: a loader may register further assets.
  for (size_t i = 0; i < Entries().size(); ++i) {
    Entry& e = *Entries()[i];
    if (!InFolder(e.path, folder)) continue;
    if (Asset* a = LoadEntry(e)) out.push_back(a);
  }
  return out;
}

void Resources::UnloadAll() {
  for (auto& e : Entries()) Unload(*e);
}

void Resources::Clear() {
  UnloadAll();
  Entries().clear();
}

}  // namespace Engine
