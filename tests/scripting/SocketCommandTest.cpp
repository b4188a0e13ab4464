/*
 * Checks the way of a socket event from a posted message to the Lua function Network.OnSocket, and
 * the byte buffers that travel with it. SetUp registers SocketCommand under "DispatchMessage" and
 * installs a handler that stores code and text in the global got. A further test covers how
 * PanelManager finds its parent.
 */
#include "ScriptHostFixture.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "framework/NetworkManager.h"
#include "framework/Protocal.h"
#include "scripting/PanelManager.h"
#include "scripting/SocketCommand.h"

#include "engine/core/MainThreadDispatcher.h"

using namespace Tessary;

namespace
{

class SocketCommandTest : public test::ScriptHostFixture
{
protected:
    void SetUp() override
    {
        ScriptHostFixture::SetUp();
        AppFacade::Instance().RegisterCommand<SocketCommand>("DispatchMessage");
        // The handler reads buffer.Length without a nil check, so an event posted with a null
        // buffer must still arrive with a buffer object, one of length 0.
        ASSERT_TRUE(Do(R"(
            got = {}
            Network = {}
            function Network.OnSocket(code, buffer)
                local text = buffer.Length > 0 and buffer:ReadString() or ""
                got[#got + 1] = code .. ":" .. text
            end
        )"));
    }
};

std::shared_ptr<ByteBuffer> Text(const std::string& s)
{
    auto b = std::make_shared<ByteBuffer>();
    b->WriteString(s);
    return b;
}

TEST_F(SocketCommandTest, WithoutABodyNoScriptIsCalled)
{
    AppFacade::Instance().SendMessageCommand("DispatchMessage");
    EXPECT_EQ(Num("#got"), 0);
}

TEST_F(SocketCommandTest, QueuedEventsReachNetworkOnSocketInOrderWithinOneFrame)
{
    // As the socket thread hands them over: through the dispatcher, drained once per frame.
    const SocketEvent events[] = {
        {Protocal::Connect, nullptr}, {2001, Text("hello")}, {Protocal::Disconnect, nullptr}};
    // The event is captured by value, so its shared buffer lives until the dispatcher runs the
    // call during the step.
    for (const SocketEvent& e : events)
        engine::MainThreadDispatcher::Instance().Post(
            [e] { AppFacade::Instance().SendMessageCommand("DispatchMessage", e); });
    world.Step();
    EXPECT_EQ(Str("table.concat(got, ' ')"), "101: 2001:hello 103:");
}

TEST_F(SocketCommandTest, ScriptsBuildAndReadBuffers)
{
    // The length adds up as 4 for the int, 2 + 6 for the string's length and its UTF-8 bytes, 8
    // for the double and 4 + 2 for the block: 26. Writing those bytes as a block puts another
    // 4-byte length in front, which the first ReadInt takes off. ReadByte then finds nothing left
    // and must raise a Lua error.
    ASSERT_TRUE(Do(R"(
        local b = ByteBuffer.New()
        b:WriteInt(-5) b:WriteString("名字") b:WriteDouble(2.5) b:WriteBytes("\0\1")
        assert(b.Length == 4 + 2 + 6 + 8 + 4 + 2)
        local bytes = b:ToBytes()
        b:Close()
        local r = ByteBuffer.New()
        r:WriteBytes(bytes)
        r:ReadInt() -- the block length
        assert(r:ReadInt() == -5 and r:ReadString() == "名字" and r:ReadDouble() == 2.5 and r:ReadBytes() == "\0\1")
        ok, err = pcall(function() return r:ReadByte() end)
        r:Close()
    )"));
    EXPECT_EQ(Str("tostring(ok)"), "false");
    EXPECT_NE(Str("err").find("ReadByte"), std::string::npos) << Str("err");
    world.Step();
}

TEST_F(SocketCommandTest, PanelParentIsFoundOnceTheGuiCameraExists)
{
    auto* panels = world.Create("Panels")->AddComponent<PanelManager>();
    // A lookup that finds nothing is not remembered: the same component finds the camera by its
    // tag later.
    EXPECT_EQ(panels->Parent(), nullptr);
    engine::SceneObject* camera = world.Create("UICamera");
    camera->SetTag("GuiCamera");
    EXPECT_EQ(panels->Parent(), camera->GetTransform());
    SetObject("panels", panels);
    EXPECT_EQ(Str("panels.Parent.name"), "UICamera");
}

} // namespace
