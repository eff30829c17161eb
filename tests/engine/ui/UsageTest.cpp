// The module's documented example (the Usage block atop engine/ui/UI.h), word
// for word, and what it must do.
#include "tests/engine/ui/UiFixture.h"

using namespace Engine;

namespace {

class UiUsageTest : public TestSupport::UiTest {};

TEST_F(UiUsageTest, DocumentedExample) {
  GameObject* ui = GameObject::Create("HUD");
  ui->AddComponent<Canvas>()->referenceResolution = {1080, 1920};
  GameObject* b = CreateUIObject("NextButton", &ui->GetTransform());
  b->GetComponent<RectTransform>()->SetSizeDelta({400, 140});
  b->AddComponent<Image>()->SetColor({0.2f, 0.6f, 1, 1});
  int clicks = 0;
  b->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
  EventSystem::ClickButton("NextButton");  // a tap at the button's centre
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(EventSystem::RaycastTop({540, 960}), b) << "centred on a 1080 x 1920 screen";
  EXPECT_EQ(EventSystem::RaycastTop({540, 960 + 80}), nullptr) << "70 px either side of the centre";
}

}  // namespace
