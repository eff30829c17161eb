#pragma once
// A one-of-a-kind data asset found at run time: the first asset of type T in
// the resource folder "Singletons", cached until it is unloaded.
//
//   class ThemeManager : public ScriptableSingletonBase<ThemeManager> { ... };
//   ThemeManager* theme = ThemeManager::Instance();  // none when the asset is missing
#include <string>
#include <typeinfo>

#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "framework/utilities/ReflectionHelper.h"

namespace Halvik::AssetSingletons {

template <class T>
class ScriptableSingletonBase : public Engine::Asset {
 public:
  static constexpr const char* kResourceFolder = "Singletons";

  // Looks the asset up again whenever none is cached, so a missing asset
  // logs its error on every access.
  static T* Instance() {
    if (!_instance) InitializeSingleton();
    return _instance.Get();
  }

 protected:
  ScriptableSingletonBase() = default;

  static void InitializeSingleton() {
    auto found = Engine::Resources::LoadAll<T>(kResourceFolder);
    _instance = found.empty() ? nullptr : found.front();
    if (T* t = _instance.Get())
      Engine::Log::Info("Singleton Initialized : " + t->Name());
    else
      Engine::Log::Error("Could not initialize Singleton of type " +
                         Utilities::ReflectionHelper::FullTypeName(typeid(T)));
  }

 private:
  static inline Engine::Ref<T> _instance;
};

}  // namespace Halvik::AssetSingletons
