/*
 * Shows the account's gem count on a panel that appears when a level is completed and hides when
 * one starts. UpdateText either writes the number at once or starts a task that waits, pulses the
 * text and counts up from the number on display. That text is therefore the start of the next
 * count, and the container is resized after each change.
 */
#include "game/gems/GemLabel.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"
#include "framework/utilities/AudioController.h"
#include "framework/utilities/Helper.h"
#include "framework/vibration/HapticVibration.h"
#include "game/flow/LevelController.h"
#include "game/gems/GemManager.h"

namespace Halvik::Ostra::UI {

using Currency::GemManager;

namespace {
int Account() {
  GemManager* m = GemManager::Instance();
  return m ? m->TotalGemInAccount() : 0;
}
}  // namespace

void GemLabel::Awake() {
  UIPanel::Awake();
  _instance = this;
  // Remembered so that ResetCanvasSortOrder can undo a later SetCanvasSortOrder.
  if (Engine::Canvas* c = m_Canvas.Get()) _initialCanvasSortOrder = c->SortingOrder();
  if (LevelController* level = LevelController::Instance())
    _levelStateSub = level->OnLevelStateChanged.Subscribe([this](LevelState s) { OnLevelStateChanged(s); });
}

void GemLabel::OnLevelStateChanged(LevelState state) {
  if (state == LevelState::Completed) {
    Show();
  } else if (state == LevelState::Started) {
    Hide();
    // Written without animation, so the label already holds the current account and a later count
    // starts from there.
    UpdateText(false);
  }
}

void GemLabel::UpdateText(bool animate) {
  if (!animate) {
    if (Engine::Text* t = m_TotalGemInAccountText.Get()) t->SetText(std::to_string(Account()));
    UpdateContainerSize();
    return;
  }
  Engine::Tasks::Start(this, UpdateTextAnimated());
}

Engine::Task GemLabel::UpdateTextAnimated() {
  // Whole milliseconds, as the wait is specified; no wait at all for 0.
  const int ms = static_cast<int>(m_DelayBeforeUpdateText * 1000.0f);
  if (ms > 0) {
    auto wait = Engine::RealSeconds(static_cast<float>(ms) / 1000.0f);
    co_await wait;
  }
  PulseAndCount();
}

void GemLabel::PulseAndCount() {
  Halvik::Utilities::AudioController::Play(m_GemCollectSFX, 1.0f, std::nullopt);
  Engine::Text* text = m_TotalGemInAccountText.Get();
  if (text) {
    // The tween and the count finish later, when label or text may be gone, so both callbacks hold
    // handles and test them.
    Engine::Ref<GemLabel> self(this);
    Engine::Ref<Engine::Text> label(text);
    Engine::Tweens::Scale(text->GetTransform(), 1.25f, 0.15f).OnComplete([self, label] {
      if (!self || !label) return;
      // The text is ours and holds digits; anything else counts from the
      // account itself rather than failing.
      std::optional<int> from = ParseCount(label->GetText());
      if (!from) {
        Engine::Log::Warning("GemLabel: the text \"" + label->GetText() + "\" is not a number; counting from the account");
        from = Account();
      }
      // The target is read when the pulse ends, so gems added during the delay or the pulse are
      // included.
      Halvik::Utilities::Helper::AnimateNumberForText(label.Get(), *from, Account(), 0.2f, "", "", [self, label] {
        if (!self || !label) return;
        Engine::Tweens::Scale(label->GetTransform(), 1.0f, 0.1f).SetDelay(0.25f);
        // Resized only now, because the preferred width depends on the final number.
        self->UpdateContainerSize();
      });
    });
  }
  // Right after the pulse starts, not once it ends.
  Halvik::Vibration::HapticVibration::TriggerMediumImpact();
}

// Accepts one whole int with optional spaces around it: " +12 " gives 12, while an empty text,
// "12a" or a number too large for int gives nothing.
std::optional<int> GemLabel::ParseCount(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  if (b < e && text[b] == '+') ++b;  // from_chars takes '-' only
  int value = 0;
  const char* first = text.data() + b;
  const char* last = text.data() + e;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // from_chars stops at the first character it cannot use, so ptr must have reached the end for
  // the whole text to count.
  if (first == last || ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

glm::vec3 GemLabel::GetAnimateToPosition() const {
  const Engine::GameObject* marker = m_AnimateToPosition.Get();
  // Without a marker the label's own position serves as the target.
  return marker ? marker->GetTransform().Position() : GetTransform().Position();
}

void GemLabel::SetCanvasSortOrder(int sortOrder) {
  if (Engine::Canvas* c = m_Canvas.Get()) c->SetSortingOrder(sortOrder);
}

void GemLabel::ResetCanvasSortOrder() { SetCanvasSortOrder(_initialCanvasSortOrder); }

void GemLabel::UpdateContainerSize() {
  Engine::RectTransform* container = m_LabelContainer.Get();
  Engine::Text* text = m_TotalGemInAccountText.Get();
  if (!container || !text) return;
  const float height = container->SizeDelta().y;
  const float width = text->PreferredWidth();
  // Stops a resize still running, so that two tweens do not drive the same size. Only the width
  // follows the text; the height is kept.
  if (_sizeTween.IsPlaying()) _sizeTween.Kill(false);
  _sizeTween = Engine::UITweens::SizeDelta(*container, {width, height}, 0.1f);
}

}  // namespace Halvik::Ostra::UI
