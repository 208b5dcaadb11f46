// A gamepad through SDL's game controller API, with SDL's virtual joystick standing in for the
// device: what each button and stick movement sends, and a held button's repeats, on a
// scripted clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <vector>

#include "embedded_assets.h"
#include "platform/messages.h"
#include "platform/tool_hooks.h"
#include "platform/window.h"

namespace brackleton {

// Leaves out the active field, which key messages do not use, so equal here means the same kind,
// key and repeat flag. It stands outside the unnamed namespace because vector's comparison finds
// it by argument-dependent lookup in Message's own namespace.
bool operator==(const Message& a, const Message& b) {
  return a.kind == b.kind && a.key == b.key && a.repeat == b.repeat;
}

// GoogleTest finds this by the same lookup and uses it to print the vectors of a failed
// comparison; without it they would appear as raw bytes.
void PrintTo(const Message& m, std::ostream* out) {
  *out << (m.kind == MessageKind::KeyDown ? "down "
           : m.kind == MessageKind::KeyUp ? "up "
                                          : "? ")
       << static_cast<int>(m.key) << (m.repeat ? " (repeat)" : "");
}

namespace {

Message down(Key key) {
  return {MessageKind::KeyDown, key, false};
}
Message repeat(Key key) {
  return {MessageKind::KeyDown, key, false, true};
}
Message up(Key key) {
  return {MessageKind::KeyUp, key, false};
}

// One window serves the whole suite, while each test plugs in its own pad. taken() is public and
// static because play(), a free function, calls it.
class Gamepad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The offscreen window never has the focus; pads are otherwise heard only with it.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    ASSERT_TRUE(openWindow("Brackleton", asset_pictures_icon_png, true));
  }
  static void TearDownTestSuite() { closeWindow(); }
  void SetUp() override {
    ASSERT_TRUE(attachVirtualGamepad());
    taken(0);  // the pad arrives
  }
  // A test may end with buttons still held. Unplugging releases them, and the drain takes those
  // key-ups here so that they do not turn up in the next test.
  void TearDown() override {
    detachVirtualGamepad();
    taken(0);
    clearMessages();
  }

 public:
  // Every key message waiting at clock reading now, pad events and repeats included.
  static std::vector<Message> taken(std::uint32_t now) {
    std::vector<Message> out;
    for (Message m{}; takeMessage(&m, now);) {
      // Other kinds, such as a focus change, are taken from the queue and dropped, so they cannot
      // upset an expected list.
      if (m.kind == MessageKind::KeyDown || m.kind == MessageKind::KeyUp) out.push_back(m);
    }
    return out;
  }
};

// One step of a session with the pad: what is done to it, when, and what the game is sent.
struct Step {
  const char* what;
  // Empty when only time passes; otherwise false means the virtual pad refused the change.
  std::function<bool()> act;
  std::uint32_t now;
  std::vector<Message> sent;
};

// Steps share the pad's state and a clock that only moves forward, so their order matters. A
// refused action ends play() but not the calling test; a wrong list is reported and the next step
// still runs.
void play(const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (step.act) {
      ASSERT_TRUE(step.act()) << step.what;
    }
    EXPECT_EQ(Gamepad::taken(step.now), step.sent) << step.what;
  }
}

auto button(GamepadButton b, bool pressed) {
  return [b, pressed] { return setVirtualGamepadButton(b, pressed); };
}

auto stick(int x, int y) {
  return [x, y] { return setVirtualGamepadStick(x, y); };
}

// The press at 1000 makes repeats due at 1500, 1540, 1580 and 1620. The frame at 1620 follows the
// one at 1540, so it gets two.
TEST_F(Gamepad, AThrowsAsSpaceAndRepeatsAsAHeldKeyDoes) {
  play({
      {"A down", button(GamepadButton::A, true), 1000, {down(Key::Space)}},
      {"held, before the delay", nullptr, 1499, {}},
      {"the first repeat, half a second on", nullptr, 1500, {repeat(Key::Space)}},
      {"then 25 a second", nullptr, 1539, {}},
      {"", nullptr, 1540, {repeat(Key::Space)}},
      {"a late frame gets what fell due", nullptr, 1620, {repeat(Key::Space), repeat(Key::Space)}},
      {"A up", button(GamepadButton::A, false), 1630, {up(Key::Space)}},
      {"no repeat after", nullptr, 3000, {}},
  });
}

// After a stall (a frame ten seconds late) a held A sends at most 25 repeats, and then the
// steady rate again from the frame that took them, not the backlog in bursts.
TEST_F(Gamepad, AStallSendsTwentyFiveRepeatsAtMostAndThenTheSteadyRate) {
  // By 11000, 238 repeats have fallen due (from 1500, every 40 ms), but only 25 may come. The next
  // is then counted from 11000, hence 11040.
  const std::vector<Message> capped(25, repeat(Key::Space));
  play({
      {"A down", button(GamepadButton::A, true), 1000, {down(Key::Space)}},
      {"ten seconds on", nullptr, 11000, capped},
      {"the next frame", nullptr, 11016, {}},
      {"one interval after the stalled frame", nullptr, 11040, {repeat(Key::Space)}},
      {"A up", button(GamepadButton::A, false), 11050, {up(Key::Space)}},
  });
}

// Two thresholds keep a stick near the edge from flickering: of 32767, 40% is about 13107 to press
// and 30% about 9830 to let go. So 12000 presses nothing, yet 11000 keeps Right held. Negative y
// is up.
TEST_F(Gamepad, TheStickMovesAsTheArrowsOutsideItsDeadZone) {
  play({
      {"a nudge inside the zone", stick(12000, -9000), 100, {}},
      {"right, past 40%", stick(20000, 0), 116, {down(Key::Right)}},
      {"eased back, still past 30%", stick(11000, 0), 132, {}},
      {"back inside 30%", stick(5000, 0), 148, {up(Key::Right)}},
      {"swung to the left", stick(-30000, 0), 164, {down(Key::Left)}},
      {"and across: the left goes up first",
       stick(32767, 0),
       180,
       {up(Key::Left), down(Key::Right)}},
      {"diagonally up and right", stick(32767, -32768), 196, {down(Key::Up)}},
      {"held: both repeat", nullptr, 700, {repeat(Key::Right), repeat(Key::Up)}},
      {"let go", stick(0, 0), 710, {up(Key::Right), up(Key::Up)}},
      {"down", stick(0, 20000), 720, {down(Key::Down)}},
      {"let go", stick(0, 0), 730, {up(Key::Down)}},
  });
}

// An arrow goes up only when both sources have let go. Opposite d-pad directions do not cancel:
// Right goes down while Left stays held.
TEST_F(Gamepad, TheDpadAndTheStickHoldOneArrowTogether) {
  play({
      {"d-pad up", button(GamepadButton::Up, true), 10, {down(Key::Up)}},
      {"and the stick up", stick(0, -30000), 20, {}},
      {"d-pad let go, the stick still up", button(GamepadButton::Up, false), 30, {}},
      {"stick let go", stick(0, 0), 40, {up(Key::Up)}},
      {"d-pad left", button(GamepadButton::Left, true), 50, {down(Key::Left)}},
      {"d-pad right as well", button(GamepadButton::Right, true), 60, {down(Key::Right)}},
      {"d-pad down", button(GamepadButton::Down, true), 70, {down(Key::Down)}},
  });
}

TEST_F(Gamepad, StartStartsBackIsEscapeAndOtherButtonsSendNothing) {
  play({
      {"Start", button(GamepadButton::Start, true), 10, {down(Key::Start)}},
      {"Start up", button(GamepadButton::Start, false), 20, {up(Key::Start)}},
      {"Back", button(GamepadButton::Back, true), 30, {down(Key::Escape)}},
      {"Back up", button(GamepadButton::Back, false), 40, {up(Key::Escape)}},
      {"B", button(GamepadButton::B, true), 50, {}},
      {"B up", button(GamepadButton::B, false), 60, {}},
  });
}

TEST_F(Gamepad, APadUnpluggedLetsGoAndOnePluggedInAgainPlays) {
  play({
      {"A down", button(GamepadButton::A, true), 10, {down(Key::Space)}},
      {"stick left", stick(-30000, 0), 20, {down(Key::Left)}},
  });
  detachVirtualGamepad();
  const std::vector<Message> sent = taken(30);
  // The releases come in the order Left, Space, although A was pressed first.
  EXPECT_EQ(sent, (std::vector<Message>{up(Key::Left), up(Key::Space)}));
  EXPECT_EQ(taken(2000), std::vector<Message>{}) << "nothing held repeats";
  ASSERT_TRUE(attachVirtualGamepad());
  // Takes in the new pad's arrival before its button is pressed, as SetUp does.
  taken(2010);
  play({{"A on the new pad", button(GamepadButton::A, true), 2020, {down(Key::Space)}}});
}

TEST_F(Gamepad, ScriptedRunsHearNoPad) {
  setScriptedEvents(true);
  play({{"A down", button(GamepadButton::A, true), 10, {}}, {"held", nullptr, 2000, {}}});
  // The setting outlives the fixture, so it must be put back here for later tests. A failure
  // inside play() returns only from play(), so this line still runs.
  setScriptedEvents(false);
}

}  // namespace
}  // namespace brackleton
