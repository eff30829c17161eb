/*
 * Looks up and sets component fields by name through the engine's class registry. The fixture
 * registers a base and a derived component, each with one field and a setter that reads JSON. A
 * lookup starts at the given type and climbs to its base, and a set value travels through JSON to
 * the setter found. The failing cases check both the exception type and its text.
 */
#include "framework/utilities/ReflectionHelper.h"

#include "tests/support/EngineFixture.h"

namespace Halvik::Testing {

// The error text contains the full C++ type name, so these types sit in a named namespace to make
// that text predictable.
class Panelish : public Engine::Component {
 public:
  const char* TypeName() const override { return "Panelish"; }
  float m_Delay = 0.0f;
};
class ButtonPanelish : public Panelish {
 public:
  const char* TypeName() const override { return "ButtonPanelish"; }
  int m_Clicks = 0;
};

}  // namespace Halvik::Testing

namespace {

using Halvik::Testing::ButtonPanelish;
using Halvik::Utilities::ReflectionHelper;

class ReflectionHelperTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto& panel = Engine::Classes::Register("Panelish", "", nullptr);
    // SetUp runs before each test, so the table is emptied first; otherwise a registration that
    // outlived the last test could collect m_Delay twice.
    panel.fields = Engine::FieldTable{};
    panel.fields.Add({"m_Delay", Engine::FieldType::Float,
                     [](Engine::Component& c, const nlohmann::json& v) {
                       // The cast is unchecked and relies on the setter being reached through
                       // Panelish or a type derived from it.
                       static_cast<Halvik::Testing::Panelish&>(c).m_Delay = v.get<float>();
                     },
                     {}});
    // The second argument names the base, and this link is what lets a ButtonPanelish lookup find
    // m_Delay.
    auto& button = Engine::Classes::Register("ButtonPanelish", "Panelish", nullptr);
    button.fields = Engine::FieldTable{};
    button.fields.Add({"m_Clicks", Engine::FieldType::Int,
                     [](Engine::Component& c, const nlohmann::json& v) {
                       static_cast<ButtonPanelish&>(c).m_Clicks = v.get<int>();
                     },
                     {}});
  }
};

TEST_F(ReflectionHelperTest, FindsFieldsUpTheBaseChainAndSetsThem) {
  ASSERT_NE(ReflectionHelper::GetFieldInfo("ButtonPanelish", "m_Delay"), nullptr) << "inherited field";
  EXPECT_EQ(ReflectionHelper::GetFieldInfo("Panelish", "m_Clicks"), nullptr) << "not in the base";
  auto* b = Engine::GameObject::Create("Next")->AddComponent<ButtonPanelish>();
  ReflectionHelper::SetFieldValue(b, "m_Delay", 0.25);
  ReflectionHelper::SetFieldValue(b, "m_Clicks", 3);
  EXPECT_FLOAT_EQ(b->m_Delay, 0.25f);
  EXPECT_EQ(b->m_Clicks, 3);
}

TEST_F(ReflectionHelperTest, ErrorsNameTheParameterAndTheFullType) {
  try {
    ReflectionHelper::SetFieldValue(nullptr, "m_Delay", 1);
    // Without a throw the test must fail here, because the message check sits in the handler.
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("'obj'"), std::string::npos) << e.what();
  }
  auto* b = Engine::GameObject::Create("Next")->AddComponent<ButtonPanelish>();
  try {
    ReflectionHelper::SetFieldValue(b, "m_Nope", 1);
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(),
                 "Couldn't find field m_Nope in type Halvik::Testing::ButtonPanelish (Parameter 'fieldName')");
  }
  EXPECT_THROW(ReflectionHelper::SetFieldValue(b, "m_Clicks", "three"), Engine::FieldError)
      << "a value of the wrong type";
  // The conversion fails before the assignment, so the field keeps its initial 0.
  EXPECT_EQ(b->m_Clicks, 0);
}

}  // namespace
