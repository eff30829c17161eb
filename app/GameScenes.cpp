// Scene assembly of the game: which objects each scene holds, in which order.
#include "app/Runner.h"
#include "engine/core/Scene.h"

namespace Ostra::App {

void BuildCoreSandbox(Engine::Scene& scene);

bool RegisterGameScenes(const Options&, std::string&) {
  // Until the level scene is assembled here, the game opens on the core sandbox.
  Engine::SceneManager::Register(0, "Level", BuildCoreSandbox);
  return true;
}

}  // namespace Ostra::App
