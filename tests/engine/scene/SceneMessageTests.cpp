/*
 * Posts texts to scene objects by name and checks what arrives when the world steps, what a full
 * queue drops and how often warnings are logged. The receiving component appends to a static list,
 * which the tests compare after stepping. That list and the queue are both static and outlast a
 * test, so the fixture clears them before it makes its receiver.
 */
#include "support/TestWorld.h"

#include "engine/reflect/Registry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::testing
{

namespace
{
class MessageReceiver : public Component
{
public:
    static inline std::vector<std::string> received;
    void OnResult(const std::string& text) { received.push_back(text); }
    // Not a message target: a sender has nowhere to put the answer or the out-value.
    bool IsDownOK(const std::string& text)
    {
        received.push_back("IsDownOK " + text);
        return true;
    }
    void Fill(std::string& text) { received.push_back("Fill " + text); }
};

// Matches by substring, so a test can count one kind of warning without spelling out the whole
// message.
size_t Warnings(TestWorld& w, std::string_view text)
{
    size_t n = 0;
    for (const LogEntry& e : w.log().Entries())
        n += e.level == LogLevel::Warning && e.message.find(text) != std::string::npos;
    return n;
}

struct SceneMessageTest : ::testing::Test
{
    void SetUp() override
    {
        SceneMessage::ClearQueue();
        MessageReceiver::received.clear();
        w.Create("Receiver")->AddComponent<MessageReceiver>();
    }
    void TearDown() override { SceneMessage::ClearQueue(); }
    TestWorld w;
};
} // namespace

// All three methods are registered, so a refused one is turned away for its signature and not for
// an unknown name.
TESSARY_REFLECT(MessageReceiver)
{
    using namespace engine::reflect;
    Register<MessageReceiver>("MessageReceiver")
        .Base<Component>()
        .Method("OnResult", &MessageReceiver::OnResult)
        .Method("IsDownOK", &MessageReceiver::IsDownOK)
        .Method("Fill", &MessageReceiver::Fill);
}

TEST_F(SceneMessageTest, OnlyMethodsTakingOneTextAndReturningNothingReceive)
{
    // The accepted method is posted last, which shows that a refusal does not hold up the texts
    // behind it.
    for (const char* method : {"IsDownOK", "Fill", "OnResult"})
        SceneMessage::Post("Receiver", method, "x");
    w.Step();
    EXPECT_EQ(MessageReceiver::received, std::vector<std::string>{"x"});
    EXPECT_EQ(Warnings(w, "has no method IsDownOK taking a text and returning nothing"), 1u);
    EXPECT_EQ(Warnings(w, "has no method Fill"), 1u);
}

// A sender without end kept every text and made one frame deliver them all.
TEST_F(SceneMessageTest, TheQueueKeepsTheNewestAndAFrameTakesOnlyItsShare)
{
    const size_t extra = 5;
    for (size_t i = 0; i < SceneMessage::MAX_QUEUED + extra; ++i)
        SceneMessage::Post("Receiver", "OnResult", std::to_string(i));
    EXPECT_EQ(SceneMessage::QueuedCount(), SceneMessage::MAX_QUEUED);
    w.Step();
    ASSERT_EQ(MessageReceiver::received.size(), SceneMessage::MAX_PER_FRAME);
    // Texts 0 to 4 were pushed out, so the oldest one left is "5".
    EXPECT_EQ(MessageReceiver::received.front(), std::to_string(extra));
    EXPECT_EQ(Warnings(w, "SceneMessage: 5 texts dropped"), 1u);
    // One share is already delivered, so this many further frames empty the queue even if the
    // division leaves a remainder.
    w.Step(int(SceneMessage::MAX_QUEUED / SceneMessage::MAX_PER_FRAME));
    EXPECT_EQ(MessageReceiver::received.size(), SceneMessage::MAX_QUEUED);
    EXPECT_EQ(MessageReceiver::received.back(), std::to_string(SceneMessage::MAX_QUEUED + extra - 1));
    EXPECT_EQ(Warnings(w, "texts dropped"), 1u);
}

TEST_F(SceneMessageTest, RepeatedDropsAreFoldedLikeScriptErrors)
{
    // 1,001 texts for nobody over 10 frames, then more after the fold's interval.
    for (int frame = 0; frame < 10; ++frame)
    {
        // The comparison adds 1 in the first frame: 101 + 9 * 100 = 1,001 texts, one reported and
        // 1,000 folded.
        for (int i = 0; i < 100 + (frame == 0); ++i)
            SceneMessage::Post("Nobody", "OnResult", "x");
        w.Step();
    }
    EXPECT_EQ(Warnings(w, "no scene object named Nobody"), 1u);
    w.StepSeconds(6);
    SceneMessage::Post("Nobody", "OnResult", "x");
    w.Step();
    EXPECT_EQ(Warnings(w, "no scene object named Nobody"), 2u);
    EXPECT_EQ(Warnings(w, "(1000 more times since the last report)"), 1u);
}

} // namespace engine::testing
