#pragma once
// The full-screen circular wipe that hides every scene switch. "_Radius" is
// the openness (1 shows the screen, 0 covers it), "_RadiusMax" the screen
// diagonal in pixels, at which the opening covers the whole screen.
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/tween/Ease.h"

namespace Engine {
class Material;
class Image;
}  // namespace Engine

namespace Mirel::SceneLoading {

class SceneTransition : public Engine::Component {
 public:
  const char* TypeName() const override { return "SceneTransition"; }
  static SceneTransition* Instance() { return _instance.Get(); }

  // Set by the scene.
  Engine::Ref<Engine::GameObject> m_Canvas;  // switched on only while a wipe plays
  Engine::Ref<Engine::Image> m_TransitionImage;
  float m_TransitInDuration = 0.5f;
  float m_TransitOutDuration = 0.5f;
  Engine::Ease m_TransitInEase = Engine::Ease::InOutSine;
  Engine::Ease m_TransitOutEase = Engine::Ease::InOutSine;
  std::shared_ptr<Engine::Material> m_SceneTransitionMaterial;  // set at creation from the image

  static constexpr const char* Radius = "_Radius";
  static constexpr const char* MaxRadius = "_RadiusMax";

  bool IsSceneTransiting() const { return _isSceneTransiting; }
 private:
  Engine::Event<> OnSceneTransitionInCompleted_;
  Engine::Event<> OnSceneTransitionOutCompleted_;
 public:
  Engine::Sink<> OnSceneTransitionInCompleted{OnSceneTransitionInCompleted_};
  Engine::Sink<> OnSceneTransitionOutCompleted{OnSceneTransitionOutCompleted_};

  void Awake() override;
  // Closes the wipe; resumes the awaiting task when it is closed.
  Engine::TaskAwaiter TransitOut();
  // Opens the wipe; resumes the awaiting task when it is open, 0.2 s of real
  // time before OnSceneTransitionInCompleted.
  Engine::TaskAwaiter TransitIn();

 private:
  void SetRadius(float r);
  void SetCanvas(bool on);
  bool _isSceneTransiting = false;
  static inline Engine::Ref<SceneTransition> _instance;
};

}  // namespace Mirel::SceneLoading
