/*
 * Checks message routing, start-up and manager registration of the facade singleton, with a shared
 * text journal as evidence. Test commands and views append one line per call, so comparing the
 * whole journal proves both who received a message and in which order. The journal, the counters
 * and the facade instance are static and outlive a test, so the fixture clears them before each
 * one. Scene objects live in a world that belongs to the fixture.
 */
#include "framework/AppFacade.h"
#include "framework/LuaManager.h"
#include "framework/View.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace Tessary;

namespace
{

std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

class CountingCommand : public ControllerCommand
{
public:
    // Counting in the constructor rather than in Execute lets the "#n" suffix reveal reuse: one
    // command object serving two messages would log "#1" twice.
    CountingCommand() { ++instances; }
    void Execute(const Message& message) override
    {
        // A message sent without a body gives a null pointer here and is logged as "-", while a
        // body of 7 gives "command Ping 7 #1".
        const int* n = message.BodyAs<int>();
        Journal().push_back("command " + message.GetName() + " " + (n ? std::to_string(*n) : "-") + " #" +
                            std::to_string(instances));
    }
    static inline int instances = 0;
};

class RecordingView : public View
{
public:
    void OnMessage(const Message& message) override
    {
        Journal().push_back(GetObjectName() + " got " + message.GetName());
    }
};

class ProbeManager : public Manager
{
public:
    void Awake() override { ++awakened; }
    static inline int awakened = 0;
};

class FacadeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppFacade::Reset();
        Journal().clear();
        CountingCommand::instances = 0;
        ProbeManager::awakened = 0;
    }
    void TearDown() override
    {
        // The start-up factory survives Reset, as the start-up test relies on, so it has to be
        // cleared separately or the next facade would pick it up.
        AppFacade::SetStartUpCommand(nullptr);
        AppFacade::Reset();
    }
    // Destroyed only after TearDown has run, so the facade is reset while the scene objects still
    // exist.
    engine::testing::TestWorld world;
};

TEST_F(FacadeTest, CommandGetsANewInstancePerMessageAndTakesPrecedenceOverViews)
{
    AppFacade& f = AppFacade::Instance();
    auto* view = world.Create("V")->AddComponent<RecordingView>();
    f.RegisterViewCommand(view, {"Ping"});
    f.RegisterCommand<CountingCommand>("Ping");
    f.SendMessageCommand("Ping", 7);
    f.SendMessageCommand("Ping");
    // The view registered first yet is missing here: a command for the same name keeps the message
    // from the views.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"command Ping 7 #1", "command Ping - #2"}));

    f.RemoveCommand("Ping");
    f.SendMessageCommand("Ping");
    EXPECT_EQ(Journal().back(), "V got Ping");
}

TEST_F(FacadeTest, ViewsReceiveInRegistrationOrderAndNotAfterRemovalOrDestruction)
{
    AppFacade& f = AppFacade::Instance();
    auto* a = world.Create("A")->AddComponent<RecordingView>();
    auto* b = world.Create("B")->AddComponent<RecordingView>();
    f.RegisterViewCommand(a, {"LoadingStart", "LoadingEnd"});
    f.RegisterViewCommand(b, {"LoadingStart"});
    f.RegisterViewCommand(b, {"LoadingStart"}); // twice is once
    f.SendMessageCommand("LoadingStart");
    f.SendMessageCommand("Nobody");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A got LoadingStart", "B got LoadingStart"}));

    Journal().clear();
    f.RemoveViewCommand(a, {"LoadingStart"});
    // The view is destroyed without being unregistered, so destruction alone must end its
    // delivery.
    world->DestroyNow(b->GetSceneObject());
    f.SendMessageCommand("LoadingStart");
    f.SendMessageCommand("LoadingEnd");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A got LoadingEnd"}));
}

TEST_F(FacadeTest, StartUpRunsItsCommandOnce)
{
    AppFacade::SetStartUpCommand([] { return std::make_unique<CountingCommand>(); });
    // A facade takes up the factory when it is built, so the old instance is dropped after the
    // factory is set.
    AppFacade::Reset();
    AppFacade& f = AppFacade::Instance();
    EXPECT_TRUE(f.HasCommand("StartUp"));
    f.StartUp();
    f.StartUp();
    // The command is gone after its first run, so neither the second StartUp nor this direct send
    // may add a journal line.
    f.SendMessageCommand("StartUp");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"command StartUp - #1"}));
    EXPECT_FALSE(f.HasCommand("StartUp"));
}

TEST_F(FacadeTest, AddManagerPutsTheComponentOnGameManagerOnceByName)
{
    engine::SceneObject* host = world.Create("GameManager");
    AppFacade& f = AppFacade::Instance();
    auto* first = f.AddManager<ProbeManager>("Probe");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSceneObject(), host);
    EXPECT_EQ(ProbeManager::awakened, 1); // the creation handler ran at once
    EXPECT_EQ(f.AddManager<ProbeManager>("Probe"), first);
    EXPECT_EQ(host->GetComponents<ProbeManager>().size(), 1u);
    EXPECT_EQ(f.GetManager<ProbeManager>("Probe"), first);
    EXPECT_EQ(f.GetManager<LuaManager>("Probe"), nullptr);
    EXPECT_EQ(f.GetManager<ProbeManager>("Other"), nullptr);

    // Destroyed without telling the facade; the lookup must then answer null instead of a dangling
    // pointer.
    world->DestroyNow(first);
    EXPECT_EQ(f.GetManager<ProbeManager>("Probe"), nullptr);
}

TEST_F(FacadeTest, AddManagerWithoutGameManagerObjectLogsAndAddsNothing)
{
    EXPECT_EQ(AppFacade::Instance().AddManager<ProbeManager>("Probe"), nullptr);
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "GameManager"));
}

TEST_F(FacadeTest, BaseAccessorsFindManagersByRegisteredName)
{
    world.Create("GameManager");
    auto* lua = AppFacade::Instance().AddManager<LuaManager>("LuaManager");
    auto* view = world.Create("V")->AddComponent<RecordingView>();
    EXPECT_EQ(view->GetLuaManager(), lua);
    EXPECT_EQ(view->GetResManager(), nullptr);
    view->RegisterMessage(view, {"X"});
    AppFacade::Instance().SendMessageCommand("X");
    view->RemoveMessage(view, {"X"});
    AppFacade::Instance().SendMessageCommand("X");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"V got X"}));
}

} // namespace
