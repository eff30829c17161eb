/*
 * Checks how templates turn a registered class and a set of field values into a game object. SetUp
 * registers the class with a setter for each field, then a template that names that class.
 * Instantiate applies the template's values and the caller's overrides through those setters
 * before Awake runs. Values it cannot apply raise FieldError and leave no object in the scene.
 */
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class Hammerish : public Component {
 public:
  const char* TypeName() const override { return "Hammerish"; }
  // Copies the field as Awake finds it: 1.6 means the template's value came first, 2.0 that just
  // the default was there, and -1 that Awake never ran.
  void Awake() override { intervalAtAwake = m_Interval; }
  float m_Interval = 2.0f;
  int m_Count = 1;
  float intervalAtAwake = -1.0f;
};

class TemplatesTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto& cls = Classes::Register("Hammerish", "", [](GameObject& o) { return o.AddComponent<Hammerish>(); });
    // Starting from an empty table makes the two fields added next the whole table, whatever the
    // entry held before.
    cls.fields = FieldTable{};
    cls.fields
        .Add({"m_Interval", FieldType::Float,
              [](Component& c, const nlohmann::json& v) { static_cast<Hammerish&>(c).m_Interval = v.get<float>(); }, {}})
        .Add({"m_Count", FieldType::Int,
              [](Component& c, const nlohmann::json& v) {
                // The check comes first because get<int> would quietly cut a number such as 2.7 to
                // 2, and would answer a string with the json library's own error type.
                if (!v.is_number_integer()) throw FieldError("m_Count needs an integer");
                static_cast<Hammerish&>(c).m_Count = v.get<int>();
              },
              {}});
    Templates::Register({"hammer_slow", "Hammerish", {{"m_Interval", 1.6}}, nullptr});
  }
};

TEST_F(TemplatesTest, FieldsAreSetBeforeAwakeAndOverridesWin) {
  GameObject* holder = GameObject::Create("holder");
  GameObject* a = Templates::Instantiate("hammer_slow", &holder->GetTransform());
  auto* h = a->GetComponent<Hammerish>();
  ASSERT_NE(h, nullptr);
  EXPECT_FLOAT_EQ(h->intervalAtAwake, 1.6f) << "Awake sees the template's value";
  EXPECT_EQ(a->GetTransform().Parent(), &holder->GetTransform());
  EXPECT_TRUE(a->ActiveInHierarchy());

  GameObject* b = Templates::Instantiate("hammer_slow", nullptr, {{"m_Count", 3}});
  EXPECT_EQ(b->GetComponent<Hammerish>()->m_Count, 3);
  EXPECT_EQ(b->GetScene(), SceneManager::ActiveScene()) << "a root copy lands in the active scene";
}

TEST_F(TemplatesTest, BadFieldsAreRefusedAndLeaveNothingBehind) {
  struct Case {
    nlohmann::json overrides;
    std::string message;
  } cases[] = {
      {{{"m_Nope", 1}}, "has no field m_Nope"},
      {{{"m_Count", "three"}}, "m_Count"},
      {{{"m_Interval", "slow"}}, "needs a number"},
  };
  // The m_Interval setter checks nothing itself, and get<float> on a string throws a json error.
  // The FieldError expected for "slow" must therefore be raised outside the setter.
  for (auto& c : cases) {
    SCOPED_TRACE(c.overrides.dump());
    // Counted before and after, as a copy left half built would show up as one more root object.
    size_t before = SceneManager::ActiveScene()->RootCount();
    try {
      Templates::Instantiate("hammer_slow", nullptr, c.overrides);
      FAIL() << "accepted";
    } catch (const FieldError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(SceneManager::ActiveScene()->RootCount(), before);
  }
  EXPECT_THROW(Templates::Instantiate("no_such_template", nullptr), FieldError);
}

TEST_F(TemplatesTest, ACopyFollowsTemplatesAndFieldsRegisteredAfterEarlierCopies) {
  // What a template resolves to is remembered between copies; registering
  // again must not leave later copies with the old fields or setters.
  Templates::Instantiate("hammer_slow", nullptr);
  // Same name, new values: 0.5 replaces 1.6, and m_Count, which the first version left at its
  // default of 1, is now 4.
  Templates::Register({"hammer_slow", "Hammerish", {{"m_Interval", 0.5}, {"m_Count", 4}}, nullptr});
  auto* h = Templates::Instantiate("hammer_slow", nullptr)->GetComponent<Hammerish>();
  EXPECT_FLOAT_EQ(h->intervalAtAwake, 0.5f);
  EXPECT_EQ(h->m_Count, 4);

  auto& cls = Classes::Register("Hammerish", "", [](GameObject& o) { return o.AddComponent<Hammerish>(); });
  cls.fields = FieldTable{};
  cls.fields.Add({"m_Interval", FieldType::Float, [](Component&, const nlohmann::json&) {}, {}})
      .Add({"m_Count", FieldType::Int,
            [](Component& c, const nlohmann::json& v) { static_cast<Hammerish&>(c).m_Count = 10 * v.get<int>(); }, {}});
  // The template still says 4 and the new setter stores 10 * 4 = 40; a remembered old setter would
  // store 4.
  EXPECT_EQ(Templates::Instantiate("hammer_slow", nullptr)->GetComponent<Hammerish>()->m_Count, 40)
      << "the new setter, not the one of the table that was replaced";
}

}  // namespace
