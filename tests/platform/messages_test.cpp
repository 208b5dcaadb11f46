/*
 * Checks the message queue as a bounded first-in, first-out store: the order of taking, refusal
 * when full, and reuse of its storage. No call names a queue, so all tests share one, and the
 * fixture empties it before and after each of them.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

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
  ASSERT_TRUE(takeMessage(&m));
  EXPECT_EQ(m.kind, MessageKind::KeyDown);
  EXPECT_EQ(m.key, Key::Space);
  ASSERT_TRUE(takeMessage(&m));
  EXPECT_EQ(m.kind, MessageKind::Activate);
  EXPECT_TRUE(m.active);
  ASSERT_TRUE(takeMessage(&m));
  EXPECT_EQ(m.kind, MessageKind::KeyUp);
  EXPECT_EQ(m.key, Key::Left);
  EXPECT_FALSE(takeMessage(&m));
}

TEST_F(MessageQueue, FullQueueDropsNewMessagesAndKeepsOldOnes) {
  for (int i = 0; i < kMessageQueueCapacity; ++i) {
    // Alternating keys make a lost or shifted message show up at its index when they are taken
    // back.
    ASSERT_TRUE(postMessage({MessageKind::KeyDown, i % 2 ? Key::Up : Key::Down, false}));
  }
  // Its key, Other, matches neither Up nor Down, so the loop below would also notice if it had
  // replaced an older message.
  EXPECT_FALSE(postMessage({MessageKind::Close, Key::Other, false}));
  Message m{};
  for (int i = 0; i < kMessageQueueCapacity; ++i) {
    ASSERT_TRUE(takeMessage(&m));
    EXPECT_EQ(m.key, i % 2 ? Key::Up : Key::Down) << i;
  }
  EXPECT_FALSE(takeMessage(&m));
}

TEST_F(MessageQueue, WrapsAroundItsStorage) {
  Message m{};
  // Each round posts two and takes two, so the queue never fills, yet six times its capacity
  // passes through and the positions must wrap.
  for (int round = 0; round < 3 * kMessageQueueCapacity; ++round) {
    ASSERT_TRUE(postMessage({MessageKind::KeyDown, round % 3 ? Key::Left : Key::Right, false}));
    ASSERT_TRUE(postMessage({MessageKind::KeyUp, Key::Space, false}));
    ASSERT_TRUE(takeMessage(&m));
    EXPECT_EQ(m.kind, MessageKind::KeyDown);
    EXPECT_EQ(m.key, round % 3 ? Key::Left : Key::Right);
    ASSERT_TRUE(takeMessage(&m));
    EXPECT_EQ(m.kind, MessageKind::KeyUp);
  }
  EXPECT_EQ(queuedMessageCount(), 0);
}

}  // namespace
}  // namespace brackleton
