// Pointer events through the window's own event queue (the SDL backend):
// a fast mouse click puts its press and its release between the same two
// frames, and the touch and the UI must still see the whole of it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>

#include "engine/platform/Platform.h"
#include "tests/engine/render/GlWindow.h"
#include "tests/engine/ui/UiFixture.h"

using namespace Engine;

namespace {

class Calls : public Component {
 public:
  const char* TypeName() const override { return "Calls"; }
  void OnPointerDown(const PointerEventData&) override { log.push_back("down"); }
  void OnPointerUp(const PointerEventData&) override { log.push_back("up"); }
  void OnPointerClick(const PointerEventData&) override { log.push_back("click"); }
  std::vector<std::string> log;
};

struct Seen {
  TouchPhase phase;
  glm::vec2 position;
  bool operator==(const Seen&) const = default;
  friend std::ostream& operator<<(std::ostream& o, const Seen& s) {
    static const char* const kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    return o << kPhases[static_cast<int>(s.phase)] << " at (" << s.position.x << ", " << s.position.y << ")";
  }
};

class QuickClickTest : public TestSupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string why;
    if (!window_.Open(360, 640, &why)) GTEST_SKIP() << "no window: " << why;
    Step();  // the window's own start-up events
    Canvas* canvas = MakeCanvas("Canvas");
    Image* img = Box("Button", canvas, {0, 200}, {200, 100});
    button_ = img->GetGameObject()->AddComponent<Button>();
    calls_ = img->GetGameObject()->AddComponent<Calls>();
    button_->onClick.AddListener([this] { ++clicks_; });
    Frames(1);
    const glm::vec2 c = img->GetRectTransform()->ScreenRect().Center();
    onButton_ = {static_cast<int>(c.x), window_.Height() - static_cast<int>(c.y)};
  }

  // Window coordinates: origin top left, y down, as the window system gives them.
  static void Mouse(Uint32 type, glm::ivec2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = at.x;
      e.motion.y = at.y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = at.x;
      e.button.y = at.y;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  glm::vec2 Pixels(glm::ivec2 at) const {
    return {static_cast<float>(at.x), static_cast<float>(window_.Height() - at.y)};
  }
  // One frame as the game loop runs it: the queue is read, then the frame.
  std::vector<Seen> Step() {
    PlatformEvents ev;
    window_.platform().PollEvents(ev);
    Frames(1);
    std::vector<Seen> seen;
    for (const Touch& t : Input::Touches()) seen.push_back({t.phase, t.position});
    return seen;
  }

  TestSupport::GlWindow window_;
  Button* button_ = nullptr;
  Calls* calls_ = nullptr;
  int clicks_ = 0;
  glm::ivec2 onButton_{0, 0};
};

TEST_F(QuickClickTest, APressAndReleaseBetweenTwoFramesAreSeenInTurnAtTheirOwnPositions) {
  const glm::ivec2 from{40, 600}, to{44, 590};
  Mouse(SDL_MOUSEBUTTONDOWN, from);
  Mouse(SDL_MOUSEBUTTONUP, to);
  EXPECT_EQ(Step(), (std::vector<Seen>{{TouchPhase::Began, Pixels(from)}}));
  EXPECT_EQ(Step(), (std::vector<Seen>{{TouchPhase::Ended, Pixels(to)}}));
  EXPECT_TRUE(Step().empty());

  // A press that moved and lifted within one frame: it begins where it went
  // down, not where it was let go.
  Mouse(SDL_MOUSEBUTTONDOWN, from);
  Mouse(SDL_MOUSEMOTION, {80, 500});
  Mouse(SDL_MOUSEBUTTONUP, {90, 400});
  EXPECT_EQ(Step(), (std::vector<Seen>{{TouchPhase::Began, Pixels(from)}}));
  EXPECT_EQ(Step(), (std::vector<Seen>{{TouchPhase::Ended, Pixels({90, 400})}}));

  // A double click inside one frame is two whole touches, one after the other.
  Mouse(SDL_MOUSEBUTTONDOWN, from);
  Mouse(SDL_MOUSEBUTTONUP, from);
  Mouse(SDL_MOUSEBUTTONDOWN, to);
  Mouse(SDL_MOUSEBUTTONUP, to);
  const std::vector<std::vector<Seen>> frames = {Step(), Step(), Step(), Step()};
  EXPECT_EQ(frames, (std::vector<std::vector<Seen>>{{{TouchPhase::Began, Pixels(from)}},
                                                     {{TouchPhase::Ended, Pixels(from)}},
                                                     {{TouchPhase::Began, Pixels(to)}},
                                                     {{TouchPhase::Ended, Pixels(to)}}}));
}

TEST_F(QuickClickTest, AQuickClickOnAButtonPressesReleasesAndClicksIt) {
  // A drag elsewhere first, so that a lost press would show as a stale one.
  Mouse(SDL_MOUSEBUTTONDOWN, {300, 600});
  Step();
  Mouse(SDL_MOUSEMOTION, {300, 400});
  Step();
  Mouse(SDL_MOUSEBUTTONUP, {300, 400});
  Step();
  Step();
  ASSERT_TRUE(calls_->log.empty());

  Mouse(SDL_MOUSEBUTTONDOWN, onButton_);
  Mouse(SDL_MOUSEBUTTONUP, onButton_);
  Step();
  EXPECT_EQ(calls_->log, (std::vector<std::string>{"down"}));
  EXPECT_TRUE(EventSystem::IsPointerConsumed(0)) << "the UI's touch, not the game's";
  Step();
  EXPECT_EQ(calls_->log, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(clicks_, 1);
}

TEST_F(QuickClickTest, TheGivenDensityHoldsThroughTheWindowsEvents) {
  ASSERT_FLOAT_EQ(Screen::Dpi(), 160.0f);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 360;
  e.window.data2 = 640;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Step();
  EXPECT_FLOAT_EQ(Screen::Dpi(), 160.0f) << "a resize re-reads the screen, not the display's density";
}

}  // namespace
