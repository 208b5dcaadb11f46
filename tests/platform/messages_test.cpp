#include "platform/messages.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/tool_hooks.h"

namespace brackleton {
namespace {

class MessageQueue : public ::testing::Test {
 protected:
  void SetUp() override { clearMessages(); }
  void TearDown() override { clearMessages(); }
};

TEST_F(MessageQueue, TakesMessagesOneAtATimeInOrder) {
  ASSERT_TRUE(postMessage({MessageKind::KeyDown, Key::Space, false}));
  ASSERT_TRUE(postMessage({MessageKind::Activate, Key::Other, true}));
  ASSERT_TRUE(postMessage({MessageKind::KeyUp, Key::Left, false}));
  EXPECT_EQ(queuedMessageCount(), 3);
  Message m{};
  ASSERT_TRUE(takeMessage(&m, 0));
  EXPECT_EQ(m.kind, MessageKind::KeyDown);
  EXPECT_EQ(m.key, Key::Space);
  ASSERT_TRUE(takeMessage(&m, 0));
  EXPECT_EQ(m.kind, MessageKind::Activate);
  EXPECT_TRUE(m.active);
  ASSERT_TRUE(takeMessage(&m, 0));
  EXPECT_EQ(m.kind, MessageKind::KeyUp);
  EXPECT_EQ(m.key, Key::Left);
  EXPECT_FALSE(takeMessage(&m, 0));
}

Message down(Key key, bool repeat = false) {
  return {MessageKind::KeyDown, key, false, repeat};
}
Message up(Key key) {
  return {MessageKind::KeyUp, key, false};
}
Message focus(bool active) {
  return {MessageKind::Activate, Key::Other, active};
}

// Everything the queue holds, taken in order.
std::vector<Message> takeAll() {
  std::vector<Message> taken;
  Message m{};
  while (takeMessage(&m, 0)) taken.push_back(m);
  return taken;
}

// Scripted messages are never dropped silently: a full queue refuses the new one (a close
// included: a script's close keeps its place among its messages) and keeps the old. The key-up
// of a key whose key-down is queued, and a focus change, always fit.
TEST_F(MessageQueue, FullQueueRefusesNewScriptedMessagesAndKeepsOldOnes) {
  for (int i = 0; i < kMessageQueueCapacity; ++i)
    ASSERT_TRUE(postMessage(down(i % 2 ? Key::Up : Key::Down, i > 1)));
  EXPECT_FALSE(postMessage(down(Key::Left)));
  EXPECT_FALSE(postMessage(down(Key::Down, true)));
  EXPECT_FALSE(postMessage(up(Key::Right))) << "never went down: ordinary, and there is no room";
  EXPECT_FALSE(postMessage({MessageKind::Close, Key::Other, false}));
  EXPECT_TRUE(postMessage(up(Key::Up)));
  EXPECT_TRUE(postMessage(focus(false)));
  const std::vector<Message> taken = takeAll();
  ASSERT_EQ(taken.size(), kMessageQueueCapacity + 2u);
  for (int i = 0; i < kMessageQueueCapacity; ++i) {
    EXPECT_EQ(taken[i].key, i % 2 ? Key::Up : Key::Down) << i;
    EXPECT_EQ(taken[i].repeat, i > 1) << i;
  }
  EXPECT_EQ(taken[kMessageQueueCapacity].kind, MessageKind::KeyUp);
  EXPECT_EQ(taken[kMessageQueueCapacity + 1].kind, MessageKind::Activate);
}

// The window's close goes ahead of everything queued, however full the queue.
TEST_F(MessageQueue, TheWindowsCloseIsTakenFirst) {
  for (int i = 0; i < kMessageQueueCapacity; ++i) queueWindowMessage(down(Key::Space, i > 0));
  queueWindowMessage(up(Key::Space));
  queueWindowMessage({MessageKind::Close, Key::Other, false});
  queueWindowMessage(down(Key::Left));
  Message m{};
  ASSERT_TRUE(takeMessage(&m, 0));
  EXPECT_EQ(m.kind, MessageKind::Close);
  EXPECT_EQ(takeAll().size(), kMessageQueueCapacity + 1u) << "the rest as they were";
}

// The window's flood: when the queue is full, auto-repeats give way first (the oldest first),
// then new key-downs are dropped, each with its key-up; the key-up of every key whose key-down
// was queued or taken, and focus changes, are never lost.
TEST_F(MessageQueue, AFullQueueDropsRepeatsThenNewKeysButNeverAReleaseOrAFocusChange) {
  queueWindowMessage(down(Key::Left));  // taken, then held through the flood
  Message m{};
  ASSERT_TRUE(takeMessage(&m, 0));
  queueWindowMessage(down(Key::Space));
  for (int i = 1; i < kMessageQueueCapacity; ++i) queueWindowMessage(down(Key::Space, true));
  ASSERT_EQ(queuedMessageCount(), kMessageQueueCapacity);
  // Full of repeats: a new key goes in and the oldest repeat makes room.
  queueWindowMessage(down(Key::Up));
  queueWindowMessage(down(Key::Space, true));
  // Releases of keys that went down, and focus changes, take the kept room.
  queueWindowMessage(up(Key::Left));
  queueWindowMessage(up(Key::Space));
  queueWindowMessage(focus(false));
  queueWindowMessage(focus(true));
  queueWindowMessage(focus(false));  // the newer of the two waiting gives way
  std::vector<Message> taken = takeAll();
  ASSERT_EQ(taken.size(), kMessageQueueCapacity + 4u);
  EXPECT_EQ(taken[0].key, Key::Space);
  EXPECT_FALSE(taken[0].repeat) << "the press itself is no repeat, and stays";
  EXPECT_EQ(taken[kMessageQueueCapacity - 2].key, Key::Up);
  EXPECT_FALSE(taken[kMessageQueueCapacity - 2].repeat);
  EXPECT_TRUE(taken[kMessageQueueCapacity - 1].repeat);
  EXPECT_EQ(taken[kMessageQueueCapacity].kind, MessageKind::KeyUp);
  EXPECT_EQ(taken[kMessageQueueCapacity].key, Key::Left);
  EXPECT_EQ(taken[kMessageQueueCapacity + 1].key, Key::Space);
  EXPECT_EQ(taken[kMessageQueueCapacity + 2].kind, MessageKind::Activate);
  EXPECT_FALSE(taken[kMessageQueueCapacity + 2].active);
  EXPECT_FALSE(taken[kMessageQueueCapacity + 3].active) << "the last state is what counts";

  // Full of presses, no repeats: a new press is dropped, and so is its release; a release of a
  // key whose press was queued is kept.
  for (int i = 0; i < kMessageQueueCapacity; ++i) queueWindowMessage(down(Key::Down));
  queueWindowMessage(down(Key::Right));
  queueWindowMessage(up(Key::Right));
  queueWindowMessage(up(Key::Down));
  queueWindowMessage(down(Key::Right));  // still full
  taken = takeAll();
  ASSERT_EQ(taken.size(), kMessageQueueCapacity + 1u);
  for (int i = 0; i < kMessageQueueCapacity; ++i) EXPECT_EQ(taken[i].key, Key::Down) << i;
  EXPECT_EQ(taken.back().kind, MessageKind::KeyUp);
  EXPECT_EQ(taken.back().key, Key::Down);
  // With room again, the dropped press's key-up no longer lingers: the next press and release
  // of that key come through.
  queueWindowMessage(up(Key::Right));
  queueWindowMessage(down(Key::Right));
  queueWindowMessage(up(Key::Right));
  taken = takeAll();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].kind, MessageKind::KeyDown);
  EXPECT_EQ(taken[1].kind, MessageKind::KeyUp);
}

// A flood that goes on while the game takes one message a frame: every release of a key whose
// press got in arrives, in order after its press, and the queue never grows past its room.
TEST_F(MessageQueue, ReleasesSurviveAFloodTakenOneAFrame) {
  const Key keys[] = {Key::Left, Key::Right, Key::Up, Key::Down, Key::Space};
  int pressed[16] = {};
  Message m{};
  for (int frame = 0; frame < 2000; ++frame) {
    for (int i = 0; i < 7; ++i) {
      const Key key = keys[(frame * 7 + i) % 5];
      queueWindowMessage(down(key));
      queueWindowMessage(down(key, true));
      queueWindowMessage(up(key));
    }
    ASSERT_LE(queuedMessageCount(), 3 * kMessageQueueCapacity) << frame;
    if (takeMessage(&m, 0)) {
      const int k = static_cast<int>(m.key);
      if (m.kind == MessageKind::KeyDown && !m.repeat) ++pressed[k];
      if (m.kind == MessageKind::KeyUp) {
        EXPECT_GT(pressed[k], 0) << "a release without its press, frame " << frame;
        --pressed[k];
      }
    }
  }
  for (const Message& left : takeAll()) {
    const int k = static_cast<int>(left.key);
    if (left.kind == MessageKind::KeyDown && !left.repeat) ++pressed[k];
    if (left.kind == MessageKind::KeyUp) --pressed[k];
  }
  for (const Key key : keys) EXPECT_EQ(pressed[static_cast<int>(key)], 0) << "a key left held";
}

TEST_F(MessageQueue, WrapsAroundItsStorage) {
  Message m{};
  for (int round = 0; round < 3 * kMessageQueueCapacity; ++round) {
    ASSERT_TRUE(postMessage({MessageKind::KeyDown, round % 3 ? Key::Left : Key::Right, false}));
    ASSERT_TRUE(postMessage({MessageKind::KeyUp, Key::Space, false}));
    ASSERT_TRUE(takeMessage(&m, 0));
    EXPECT_EQ(m.kind, MessageKind::KeyDown);
    EXPECT_EQ(m.key, round % 3 ? Key::Left : Key::Right);
    ASSERT_TRUE(takeMessage(&m, 0));
    EXPECT_EQ(m.kind, MessageKind::KeyUp);
  }
  EXPECT_EQ(queuedMessageCount(), 0);
}

}  // namespace
}  // namespace brackleton
