/*
 * Plays the wipe by tweening one material value, the radius, from 1 to 0 and later back to 1.
 * TransitOut leaves the canvas on, so the screen stays covered until TransitIn opens it and
 * switches the canvas off. The transiting flag is set by the first and cleared at the end of the
 * second, and so spans the scene switch between them. The callbacks hold a Ref and test it,
 * because the component may be gone when they run.
 */
#include "framework/scene_loading/SceneTransition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"

namespace Mirel::SceneLoading {

namespace {
void TracePhase(const char* phase) {
  if (Engine::Trace::On()) Engine::Trace::Begin("transition").Str("phase", phase);
}
}  // namespace

void SceneTransition::Awake() {
  if (_instance) return;  // an inert copy
  _instance = this;
  if (Engine::Image* img = m_TransitionImage.Get()) m_SceneTransitionMaterial = img->GetMaterial();
  SetRadius(1.0f);
  const float w = static_cast<float>(Engine::Screen::Width());
  const float h = static_cast<float>(Engine::Screen::Height());
  if (Engine::Image* img = m_TransitionImage.Get()) {
    // The image is a square with the longer screen side, so 1920 x 1080 gives 1920 x 1920.
    const float side = std::max(w, h);
    if (Engine::RectTransform* rt = img->GetRectTransform()) rt->SetSizeDelta({side, side});
  }
  // For 1920 x 1080 the diagonal is about 2203 pixels. Both values are taken once, from the screen
  // size at this moment.
  if (m_SceneTransitionMaterial) m_SceneTransitionMaterial->SetFloat(MaxRadius, std::sqrt(w * w + h * h));
}

void SceneTransition::SetRadius(float r) {
  if (m_SceneTransitionMaterial) m_SceneTransitionMaterial->SetFloat(Radius, r);
}

void SceneTransition::SetCanvas(bool on) {
  if (m_Canvas) m_Canvas->SetActive(on);
}

// The result has to be awaited before tweens are killed, as SceneLoader does; a kill halfway would
// leave the wipe partly open.
Engine::TaskAwaiter SceneTransition::TransitOut() {
  _isSceneTransiting = true;
  SetCanvas(true);
  TracePhase("out_start");
  Engine::Ref<SceneTransition> self(this);
  auto tween = Engine::Tweens::Value<float>(1.0f, 0.0f, m_TransitOutDuration, [self](float v) {
                 if (self) self->SetRadius(v);
               })
                   .SetEase(m_TransitOutEase)
                   .SetTarget(this)
                   .OnComplete([self] {
                     if (!self) return;
                     TracePhase("out_done");
                     self->OnSceneTransitionOutCompleted_.Invoke();
                   });
  return tween.WaitForCompletion();
}

Engine::TaskAwaiter SceneTransition::TransitIn() {
  SetCanvas(true);
  TracePhase("in_start");
  Engine::Ref<SceneTransition> self(this);
  auto tween = Engine::Tweens::Value<float>(0.0f, 1.0f, m_TransitInDuration, [self](float v) {
                 if (self) self->SetRadius(v);
               })
                   .SetEase(m_TransitInEase)
                   .SetTarget(this)
                   .OnComplete([self] {
                     if (!self) return;
                     TracePhase("in_done");
                     // The canvas goes off as soon as the wipe is open, while the flag and the
                     // completed event wait for the delayed call.
                     self->SetCanvas(false);
                     Engine::Tweens::DelayedCall(
                         0.2f,
                         [self] {
                           if (!self) return;
                           self->_isSceneTransiting = false;
                           TracePhase("in_completed");
                           self->OnSceneTransitionInCompleted_.Invoke();
                         },
                         /*unscaled=*/true);
                   });
  return tween.WaitForCompletion();
}

}  // namespace Mirel::SceneLoading
