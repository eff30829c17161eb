// Theme responses restyling the scene, and the theme changer's choice by level number.
#include "engine/core/Prefs.h"
#include "engine/render/Render.h"
#include "game/themes/ThemeChangeResponse.h"
#include "game/themes/ThemeChanger.h"
#include "tests/game/themes/ThemeSceneFixture.h"

using namespace Halvik::Ostra;
using Engine::GameObject;
using Engine::Material;

namespace {

// Each call makes a new key object; passing CreateNew for a field makes it match any value.
TriggerKeyRef Key(::ColorCombinations c, CameraStyle cam, EnvironmentStyle env) {
  auto k = std::make_shared<TriggerKey>();
  k->ColorCombinations = c;
  k->CameraStyle = cam;
  k->EnvironmentStyle = env;
  return k;
}

class ThemeChangerTest : public TestSupport::ThemeSceneTest {
 protected:
  void SetUp() override {
    ThemeSceneTest::SetUp();
    a = Key(::ColorCombinations::Purple, CameraStyle::FrontView, EnvironmentStyle::OpenField1);
    b = Key(::ColorCombinations::GreenField, CameraStyle::TiltedView, EnvironmentStyle::OpenField1);
    c = Key(::ColorCombinations::LightBlue, CameraStyle::TiltedZoomedView, EnvironmentStyle::RoofTop1);
    auto pack = std::make_shared<LevelCollection>();
    auto level = Level(Corridor(3));
    // All forty entries share one level. Their number is what matters: from level 40 on, the theme
    // comes from the loop and not from the listed levels.
    for (int i = 0; i < 40; ++i) pack->LevelList.push_back(level);
    pack_ = pack;
  }
  // One scene of level number n: the level controller, then the changer.
  void PlayLevel(int n, int frequency = 5) {
    // The index counts from 0 and stops at the last authored level while the number keeps growing:
    // level 45 gives index 39 and number 45. Both are stored before the level controller is made.
    Engine::Prefs::SetInt(LevelController::CURRENT_LEVEL_INDEX, std::min(n - 1, 39));
    Engine::Prefs::SetInt(LevelController::CURRENT_LEVEL_NUMBER, n);
    LevelController* level = MakeLevel({}, pack_);
    auto* changer = GameObject::Create("ThemeChanger")->AddComponent<ThemeChanger>();
    // The fields are filled before the first frame runs, because that is when the changer picks
    // its theme from them. The two lists are parallel: level 10 belongs to theme b.
    changer->m_FrequencyInLoop = frequency;
    changer->m_ThemeChangeIntervals = {1, 10, 25};
    changer->m_Themes = {a, b, c};
    Frames(1);
    ASSERT_EQ(LevelController::CurrentLevelNumber(), n);
    // The scene ends: the theme state lives on.
    GameObject::Destroy(level->GetGameObject());
    GameObject::Destroy(changer->GetGameObject());
    Frames(1);
  }
  ::ColorCombinations Colours() { return Theme().CurrentColorCombination(); }
  TriggerKeyRef a, b, c;
  std::shared_ptr<const LevelCollection> pack_;
};

TEST_F(ThemeChangerTest, ListedLevelsApplyTheirThemeAndTheLoopTakesOverPastTheAuthoredLevels) {
  struct Step {
    int level;
    ::ColorCombinations expected;
  };
  // One run, in order: unlisted numbers keep the last theme applied.
  for (const Step& s : {Step{1, ::ColorCombinations::Purple}, Step{2, ::ColorCombinations::Purple},
                        Step{9, ::ColorCombinations::Purple}, Step{10, ::ColorCombinations::GreenField},
                        Step{12, ::ColorCombinations::GreenField}, Step{25, ::ColorCombinations::LightBlue},
                        Step{40, ::ColorCombinations::Purple}, Step{44, ::ColorCombinations::Purple},
                        Step{45, ::ColorCombinations::GreenField}, Step{50, ::ColorCombinations::LightBlue},
                        Step{55, ::ColorCombinations::Purple}}) {
    PlayLevel(s.level);
    EXPECT_EQ(Colours(), s.expected) << "level " << s.level;
  }
  // The last step went back to theme a, whose camera differs from those of b and c, so the camera
  // must have followed the colours.
  EXPECT_EQ(Theme().CurrentCameraStyle(), CameraStyle::FrontView) << "the whole theme is applied, camera included";
}

TEST_F(ThemeChangerTest, AFreshStartAtAnUnlistedLevelShowsTheDefaultsUntilTheNextListedOne) {
  Theme().ChangeColorCombination(::ColorCombinations::LightBlue);
  Theme().Reset();
  // Level 12 is neither listed nor past the authored levels, so nothing is applied. The colour
  // alone could not show this, since theme a is Purple as well; the camera tells the two apart.
  PlayLevel(12);
  EXPECT_EQ(Colours(), ::ColorCombinations::Purple);
  EXPECT_EQ(Theme().CurrentCameraStyle(), CameraStyle::TiltedView) << "the defaults, not theme A";
  PlayLevel(25);
  EXPECT_EQ(Colours(), ::ColorCombinations::LightBlue);
}

TEST_F(ThemeChangerTest, ThemeLookupByNumber) {
  // Made without a game object, as the two lookups need only the fields set here.
  ThemeChanger changer;
  changer.m_FrequencyInLoop = 5;
  changer.m_ThemeChangeIntervals = {1, 10, 25};
  changer.m_Themes = {a, b, c};
  EXPECT_EQ(changer.ListedTheme(10), b);
  EXPECT_EQ(changer.ListedTheme(11), nullptr);
  EXPECT_EQ(changer.LoopTheme(39, 40), nullptr) << "below the authored count the loop is silent";
  EXPECT_EQ(changer.LoopTheme(40, 40), a);
  EXPECT_EQ(changer.LoopTheme(45, 40), b);
  EXPECT_EQ(changer.LoopTheme(55, 40), a);
  // With 5 the same call gave b. A frequency of 0 offers no step to divide by, so the answer is
  // null.
  changer.m_FrequencyInLoop = 0;
  EXPECT_EQ(changer.LoopTheme(45, 40), nullptr) << "an authoring error chooses nothing";
}

class ResponseTest : public TestSupport::ThemeSceneTest {
 protected:
  std::shared_ptr<Material> purple = std::make_shared<Material>("Tile", "Lit", glm::vec4(0.6f, 0.4f, 0.8f, 1));
  // This name starts with "Tile", the name of the purple material, while "Rock" starts with
  // neither mapped name.
  std::shared_ptr<Material> green = std::make_shared<Material>("Tile GreenField", "Lit", glm::vec4(0.3f, 0.8f, 0.3f, 1));
  std::shared_ptr<Material> other = std::make_shared<Material>("Rock", "Lit");
};

TEST_F(ResponseTest, MaterialSlotsAreSwappedByNamePrefixOfAnyMappedMaterial) {
  GameObject* obj = GameObject::Create("Board");
  GameObject* part = GameObject::Create("Part", &obj->GetTransform());
  auto* r = part->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Cube(), purple);
  // One slot for each case: the mapped material itself, a copy of it and a material the map does
  // not know.
  r->SetSharedMaterials({purple, purple->Clone(), other});
  part->SetActive(false);  // inactive renderers are gathered too
  auto* response = obj->AddComponent<ThemeChangeMaterialResponse>();
  response->m_ThemeMaterialMap.Set(::ColorCombinations::Purple, purple);
  response->m_ThemeMaterialMap.Set(::ColorCombinations::GreenField, green);
  // Called by hand, as no frame runs in this test. The renderer sits on a child of the object that
  // has the response, so the search has to go down the hierarchy.
  response->GetAllRenderers();
  ASSERT_EQ(response->m_Renderers.size(), 1u);

  response->UpdateMaterials(::ColorCombinations::GreenField);
  ASSERT_EQ(r->SharedMaterials().Size(), 3u);
  EXPECT_EQ(r->SharedMaterials()[0], green);
  EXPECT_EQ(r->SharedMaterials()[1], green) << "a copy extends the mapped name";
  EXPECT_EQ(r->SharedMaterials()[2], other);

  response->UpdateMaterials(::ColorCombinations::LightBlue);  // no entry: unchanged
  EXPECT_EQ(r->SharedMaterials()[0], green);
  response->UpdateMaterials(::ColorCombinations::Purple);  // any mapped name marks the slot, not only the current
  EXPECT_EQ(r->SharedMaterials()[0], purple);
  // The slot that began with a copy now holds the mapped purple object itself; swapping does not
  // bring the copy back.
  EXPECT_EQ(r->SharedMaterials()[1], purple);
}

TEST_F(ResponseTest, ACameraOnlyChangeReevaluatesFogSkyAndActivationButNotMaterials) {
  GameObject* obj = GameObject::Create("ThemeResponses");
  auto* part = GameObject::Create("Tile")->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Cube(), purple);
  auto* materials = obj->AddComponent<ThemeChangeMaterialResponse>();
  materials->m_ThemeMaterialMap.Set(::ColorCombinations::Purple, purple);
  materials->m_ThemeMaterialMap.Set(::ColorCombinations::GreenField, green);
  // The tile is not a child of the object with the responses, so its renderer is put in the list
  // directly.
  materials->m_Renderers.emplace_back(part);

  // Fits any colours and any environment as long as the camera is FrontView, so the camera alone
  // decides between the entries below and the defaults.
  auto front = Key(::ColorCombinations::CreateNew, CameraStyle::FrontView, EnvironmentStyle::CreateNew);
  auto* fog = obj->AddComponent<ThemeChangeFogResponse>();
  FogData near;
  near.FogColor = {1, 0, 0, 1};
  near.m_LinearFogDistance = {3, 9};
  fog->m_ThemeFogMap.Set(front, near);
  fog->m_DefaultFogData.m_LinearFogDistance = {20, 50};

  auto frontSky = Engine::RenderSettings::MakeGradientSky({1, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1});
  auto defaultSky = Engine::RenderSettings::MakeGradientSky({0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1});
  auto* sky = obj->AddComponent<ThemeChangeSkyboxResponse>();
  sky->m_ThemeSkyboxMap.Set(front, frontSky);
  sky->m_DefaultSkyMat = defaultSky;

  GameObject* trees = GameObject::Create("Trees");
  auto* show = obj->AddComponent<ThemeChangeObjectActivationResponse>();
  // The mapped value is the opposite of the default, so each camera style gives a visibly
  // different result.
  show->m_ThemeRendererActivationMap.Set(front, false);
  show->m_DefaultValue = true;
  show->m_TargetObjects.emplace_back(trees);

  // Done before the first frame, so the responses have to pick up the current theme when they
  // start instead of waiting for an announcement. The camera is still tilted, front does not fit,
  // and the defaults apply: the fog starts at 20.
  Theme().ChangeColorCombination(::ColorCombinations::GreenField);
  Frames(1);  // first frames: the current theme (tilted view) everywhere
  EXPECT_EQ(part->SharedMaterial(), green);
  EXPECT_FLOAT_EQ(Engine::RenderSettings::fogStartDistance, 20.0f);
  EXPECT_EQ(Engine::RenderSettings::skybox, defaultSky);
  EXPECT_TRUE(trees->ActiveSelf());

  part->SetSharedMaterial(purple);  // a material response that re-ran would turn this green again
  // No frame runs between this change and the checks, so the responses must act within the
  // announcement itself.
  Theme().ChangeCameraStyle(CameraStyle::FrontView);
  EXPECT_EQ(part->SharedMaterial(), purple);
  EXPECT_FLOAT_EQ(Engine::RenderSettings::fogStartDistance, 3.0f);
  EXPECT_FLOAT_EQ(Engine::RenderSettings::fogEndDistance, 9.0f);
  EXPECT_EQ(Engine::RenderSettings::fogColor, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(Engine::RenderSettings::skybox, frontSky);
  EXPECT_FALSE(trees->ActiveSelf());

  // The colours are already GreenField, and setting them again would announce nothing. Going
  // through Purple makes the second call a real change that reaches the material response.
  Theme().ChangeColorCombination(::ColorCombinations::Purple);
  Theme().ChangeColorCombination(::ColorCombinations::GreenField);
  EXPECT_EQ(part->SharedMaterial(), green) << "colour changes do reach it";

  GameObject::Destroy(obj);
  Frames(1);
  Theme().ChangeCameraStyle(CameraStyle::TiltedView);  // the responses are gone and no longer listen
  // A fog response that still listened would find no fitting key for the tilted camera and set the
  // default start of 20; the value staying at 3 shows that it does not.
  EXPECT_FLOAT_EQ(Engine::RenderSettings::fogStartDistance, 3.0f);
}

// A start of 30 with an end of 10 moves the end to 30 + 0.1 = 30.1, so the range never has zero or
// negative length. A range in the right order, 5 to 10, keeps its end.
TEST(FogDataTest, AStartPastTheEndMovesTheEndJustBeyondIt) {
  FogData f;
  f.m_LinearFogDistance = {30, 10};
  f.ValidateFogDistance();
  EXPECT_FLOAT_EQ(f.m_LinearFogDistance.y, 30.1f);
  f.m_LinearFogDistance = {5, 10};
  f.ValidateFogDistance();
  EXPECT_FLOAT_EQ(f.m_LinearFogDistance.y, 10.0f);
}

}  // namespace
