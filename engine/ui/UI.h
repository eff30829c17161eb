#pragma once
// Screen-space UI, in one include.
//
//   RectTransform.h  anchors, pivot, anchored position, size, screen rectangle
//   Canvas.h         canvases (sort order, scaling) and canvas groups
//   Graphic.h        the drawn base: colour, tint, material, ray-cast target
//   Image.h          solid or sprite rectangles; sprites and sprite sets
//   Text.h           SDL2_ttf text with rich text and preferred size
//   RichText.h       the markup parser
//   Selectable.h     buttons, their colour set and click listeners
//   EventSystem.h    the UI ray cast, pointer routing, touches the UI consumed,
//                    and ClickButton(name) for scripted presses
//   UITweens.h       tweens of rect size and position, group alpha, colours
//
// Usage:
//   GameObject* ui = GameObject::Create("HUD");
//   ui->AddComponent<Canvas>()->referenceResolution = {1080, 1920};
//   GameObject* b = CreateUIObject("NextButton", &ui->GetTransform());
//   b->GetComponent<RectTransform>()->SetSizeDelta({400, 140});
//   b->AddComponent<Image>()->SetColor({0.2f, 0.6f, 1, 1});
//   int clicks = 0;
//   b->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
//   EventSystem::ClickButton("NextButton");  // a tap at the button's centre
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"
