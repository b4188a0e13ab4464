// The player's desktop window on a virtual X screen: it shows the frame, takes the mouse, keys and
// wheel into the game's input (every click reaching the UI, however short), follows a resize, quits when the
// window is closed, and without a display fails with one clear line.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"
#include "engine/render/Texture.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using engine::testing::TempFolder;
using tessary::integration::Slurp;

const std::string BINARY_DIR = TESSARY_BINARY_DIR;
const std::string SOURCE_DIR = TESSARY_SOURCE_DIR;

// Starts `args` with `env` added to this process's environment, output to `logFile`.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& logFile, int passFd = -1)
{
    // Both arrays only point into the caller's strings, and each must end with a null pointer,
    // which is how the spawn call finds their length.
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    // The inherited variables come after the given ones, so a DISPLAY passed in `env` stands
    // before one already set in this process, and a lookup from the start finds the given one.
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The order matters: descriptor 1 is opened on the log first and then copied to 2. The other
    // way round, errors would go to the old standard output.
    posix_spawn_file_actions_addopen(&fa, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    // The passed descriptor becomes number 3 in the child, the number that the virtual screen
    // names in its -displayfd argument.
    if (passFd >= 0)
        posix_spawn_file_actions_adddup2(&fa, passFd, 3);
    // A failed start gives 0, which is why callers test for a pid greater than zero.
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Reads the whole log again every 50 ms until the text turns up or the time is over. It also
// matches lines written before the call, and parts of longer lines: "ui: click 1" is found in "ui:
// click 11" too. The text waited for must therefore be new at that step.
bool WaitFor(const std::string& logFile, const std::string& text, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (Slurp(logFile).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A virtual X screen on a display number of its own choosing.
class VirtualScreen
{
public:
    // Makes up to four attempts, with pauses of 200, 400 and 600 ms before the later ones. If all
    // fail, `display` stays empty, and the tests check that before they go on.
    explicit VirtualScreen(const std::string& log)
    {
        // Servers starting at the same moment (other test runs on the machine) may race for one
        // display number and all but one fail: try again.
        for (int attempt = 0; attempt < 4 && display.empty(); ++attempt)
        {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
            Start(log);
        }
    }
    // One attempt: the server picks a free display number and writes it to a pipe, and `display`
    // is set only once a connection to that number has succeeded.
    void Start(const std::string& log)
    {
        // Ends the server of an earlier attempt, which may be running without ever having
        // answered.
        Stop();
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_Pid = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {}, log,
                      fds[1]);
        // The parent must drop its copy of the write end before reading. Otherwise a server that
        // dies without writing would leave the read waiting forever, since the end of a pipe is
        // seen only when all its writers are closed.
        close(fds[1]);
        char number[16] = {};
        ssize_t n = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        if (m_Pid <= 0 || n <= 0)
            return;
        // Cuts at the line end: "99\n" becomes ":99". Without a line end, find gives npos and the
        // whole text is kept.
        const std::string name =
            ":" + std::string(number, static_cast<size_t>(n)).substr(0, std::string(number).find('\n'));
        // The number may come before the server takes connections: wait until it does.
        for (int i = 0; i < 100; ++i)
        {
            if (Display* d = XOpenDisplay(name.c_str()))
            {
                XCloseDisplay(d);
                display = name;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    void Stop()
    {
        // The test keeps pid 0 or less away from kill, which would take it as a whole group of
        // processes. Waiting after the signal collects the child, and setting the pid to 0
        // afterwards makes a second Stop, such as the destructor's, do nothing.
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
        }
        m_Pid = 0;
    }
    ~VirtualScreen() { Stop(); }
    // The name in the form DISPLAY takes, such as ":99"; empty means that no server answered.
    std::string display;

private:
    pid_t m_Pid = 0;
};

// What closing a window with the title bar's button sends: WM_DELETE_WINDOW.
void CloseWindow(const std::string& display, unsigned long window)
{
    Display* d = XOpenDisplay(display.c_str());
    // A failed assertion returns from this function only; the calling test carries on and then
    // finds that the player has not quit.
    ASSERT_NE(d, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    // Format 32 makes the server read the data as the long values filled in below.
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, here the
    // player, whatever events it has selected.
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
}

// Returns what the command writes to standard output. Its exit code is dropped and its error
// output is not caught, so callers that need them add "2>&1" and "echo status $?" to the command.
// A command that cannot be started gives an empty text.
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// The sample scene, a game manager, and a script that logs what input it gets.
void WriteApp(const fs::path& src)
{
    fs::create_directories(src / "lua");
    std::string scene = Slurp(SOURCE_DIR + "/content/sample/first.scene.json");
    const size_t objects = scene.find("\"objects\": [");
    ASSERT_NE(objects, std::string::npos);
    // The 12 is the length of the text searched for, so the new object goes in right behind the
    // opening bracket. It ends with a comma, which relies on the sample scene having at least one
    // object of its own.
    scene.insert(objects + 12,
                 "\n    { \"name\": \"GameManager\", \"components\": [ { \"type\": \"Main\" } ] },");
    std::ofstream(src / "first.scene.json") << scene;
    // The window the game asks for: its title and size (no --screen on the command line).
    std::ofstream(src / "game.json") << R"({"title": "Tap Test", "width": 320, "height": 240})";
    std::ofstream(src / "lua" / "Main.lua") << R"(Main = {}
-- A clear UI element over the whole window that counts its clicks.
function Main.main()
    local canvas = SceneObject.New("Canvas")
    canvas:AddComponent(Canvas)
    canvas:AddComponent(RectTransform)
    local tap = SceneObject.New("Tap")
    tap.transform:SetParent(canvas.transform, false)
    local rt = tap:AddComponent(RectTransform)
    rt.anchorMin = { x = 0, y = 0 }
    rt.anchorMax = { x = 1, y = 1 }
    rt.sizeDelta = { x = 0, y = 0 }
    tap:AddComponent(Image).color = { r = 1, g = 1, b = 1, a = 0 }
    local clicks = 0
    UIEventListener.Get(tap).onClick = function()
        clicks = clicks + 1
        Util.Log("ui: click " .. clicks)
    end
    -- A name entry, selected by Tab.
    local entry = SceneObject.New("Entry")
    entry.transform:SetParent(canvas.transform, false)
    entry:AddComponent(RectTransform).sizeDelta = { x = 200, y = 30 }
    field = entry:AddComponent(InputField)
    local label = SceneObject.New("Label")
    label.transform:SetParent(entry.transform, false)
    field.textComponent = label:AddComponent(Text)
end
local typed = ""
local w, h = 0, 0
function Update()
    if Screen.width ~= w or Screen.height ~= h then
        w, h = Screen.width, Screen.height
        Util.Log("input: screen " .. w .. "x" .. h)
    end
    if Input.GetMouseButtonDown(0) then
        local x, y = Input.GetMousePosition()
        local touched = Input.GetTouch(0)
        Util.Log(string.format("input: click at %d %d touch %s", x, y, tostring(touched)))
    end
    if Input.GetKeyDown("space") then Util.Log("input: key space") end
    if Input.GetKeyDown("tab") then
        field:Select()
        Util.Log("ui: field selected")
    end
    if field and field.text ~= typed then
        typed = field.text
        Util.Log("ui: field " .. typed)
    end
    local _, sy = Input.GetScrollDelta()
    if sy ~= 0 then Util.Log("input: scroll " .. sy) end
end
)";
}

TEST(PlayerWindow, ShowsTheFrameTakesInputFollowsResizeAndQuitsOnClose)
{
    TempFolder dir;
    const std::string player = BINARY_DIR + "/src/app/tessary";
    // The scene and script are packed first, so this test drives a package and not the source
    // tree.
    WriteApp(dir / "src");
    ASSERT_EQ(std::system((player + " pack " + (dir / "src") + " " + (dir / "app") +
                           " --platform desktop > /dev/null")
                              .c_str()),
              0);
    VirtualScreen screen((dir / "xvfb.log"));
    ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start: " << Slurp(dir / "xvfb.log");
    const std::string log = (dir / "run.log");
    // The video driver is fixed to x11 so that SDL does not choose another display system present
    // on the machine, where the X tools used below would not find the window.
    const pid_t pid = Spawn({player, "run", (dir / "app"), "--platform", "desktop", "--window", "--data",
                             (dir / "data"), "--out", (dir / "shots"), "--seconds", "60"},
                            {"DISPLAY=" + screen.display, "SDL_VIDEODRIVER=x11"}, log);
    ASSERT_GT(pid, 0);
    // The script logs the screen size from its first update, so this line shows that the window is
    // up at the size from game.json and that scripts are running. Input sent earlier could be
    // lost.
    ASSERT_TRUE(WaitFor(log, "input: screen 320x240", 20)) << Slurp(log);

    const std::string x = "DISPLAY=" + screen.display + " ";
    // The window is found by the title in game.json. The check for an empty answer comes before
    // stoul, which throws when there is no number to read; the line end after the number does it
    // no harm.
    const std::string window = Shell(x + "xdotool search --name 'Tap Test' | head -n 1");
    ASSERT_FALSE(window.empty());
    const unsigned long id = std::stoul(window);
    Shell(x + "xdotool mousemove --window " + std::to_string(id) + " 100 60 click 1");
    Shell(x + "xdotool key --window " + std::to_string(id) + " space");
    // X reports the wheel as buttons, and button 4 is one notch up, which the script sees as a
    // scroll of 1.
    Shell(x + "xdotool click 4");
    // The pointer was put 60 rows below the top of a window 240 rows high, and the game counts
    // from the bottom: 239 - 60 = 179.
    EXPECT_TRUE(WaitFor(log, "input: click at 100 179 touch true", 15))
        << Slurp(log); // y up from the bottom row
    EXPECT_TRUE(WaitFor(log, "input: key space", 15));
    EXPECT_TRUE(WaitFor(log, "input: scroll 1", 15));
    // Clicks held for no time at all, one a frame and then several within a frame: each reaches
    // the UI (the first click above was one too).
    EXPECT_TRUE(WaitFor(log, "ui: click 1", 15)) << Slurp(log);
    // The counter stands at 1, so ten more clicks give 11, and the ten after those give 21. The
    // delay of 60 ms spreads this first batch over separate frames, while 1 ms puts several of the
    // second batch into one.
    Shell(x + "xdotool click --repeat 10 --delay 60 1");
    EXPECT_TRUE(WaitFor(log, "ui: click 11", 15)) << Slurp(log);
    Shell(x + "xdotool click --repeat 10 --delay 1 1");
    EXPECT_TRUE(WaitFor(log, "ui: click 21", 15)) << Slurp(log);
    // Waits the full half second to show that no click was counted twice.
    EXPECT_FALSE(WaitFor(log, "ui: click 22", 0.5)) << Slurp(log);

    // The screen shows the frame: the camera's background and the floor fill the window.
    const std::string shot = (dir / "shot.png");
    // Captures the whole 800x600 screen and not only the window, so the picture also holds the
    // black area around it.
    Shell(x + "import -window root " + shot);
    engine::Texture picture;
    const std::string bytes = Slurp(shot);
    ASSERT_TRUE(picture.LoadImage(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    int sky = 0, floor = 0;
    // Counts pixels within a small distance of the two expected colours, as rendering may round
    // them. Sky and floor must each fill about a fifth of the window, so an empty or
    // single-coloured window fails.
    for (const engine::Color32& c : picture.Pixels())
    {
        sky += (std::abs(c.r - 48) <= 2 && std::abs(c.g - 77) <= 2 && std::abs(c.b - 120) <= 2) ? 1 : 0;
        floor += (std::abs(c.r - 89) <= 3 && std::abs(c.g - 97) <= 3 && std::abs(c.b - 107) <= 3) ? 1 : 0;
    }
    EXPECT_GT(sky, 15000); // of the window's 76,800 pixels
    EXPECT_GT(floor, 15000);
    EXPECT_EQ(picture.GetPixel32(5, 5), (engine::Color32{0, 0, 0, 255})); // outside the window

    // Typed text reaches the selected field.
    Shell(x + "xdotool key --window " + std::to_string(id) + " Tab");
    // Text that arrives in the frame before the field is selected goes nowhere, as in a game.
    ASSERT_TRUE(WaitFor(log, "ui: field selected", 15)) << Slurp(log);
    Shell(x + "xdotool type --window " + std::to_string(id) + " --delay 20 'hi there'");
    // The script logs the field at each change, so shorter pieces of the text may come first; only
    // the complete text satisfies this wait.
    EXPECT_TRUE(WaitFor(log, "ui: field hi there", 15)) << Slurp(log);

    // F12: the frame shown, as a PNG in the snapshot folder.
    Shell(x + "xdotool key --window " + std::to_string(id) + " F12");
    ASSERT_TRUE(WaitFor(log, "screenshot: ", 5)) << Slurp(log);
    std::vector<fs::path> shots;
    // Looks for up to five seconds for a PNG that is not empty. The error code form of the
    // iterator makes a folder that does not exist yet count as empty instead of throwing.
    for (int i = 0; i < 50 && shots.empty(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir / "shots", ec))
            if (entry.path().extension() == ".png" && entry.file_size() > 0)
                shots.push_back(entry.path());
    }
    ASSERT_EQ(shots.size(), 1u);
    engine::Texture screenshot;
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // written whole by now
    const std::string shotBytes = Slurp(shots[0]);
    ASSERT_TRUE(screenshot.LoadImage(std::vector<uint8_t>(shotBytes.begin(), shotBytes.end())));
    // Still the size from game.json, so this check has to stay ahead of the resize below.
    EXPECT_EQ(screenshot.width(), 320);
    EXPECT_EQ(screenshot.height(), 240);

    Shell(x + "xdotool windowsize " + std::to_string(id) + " 400 300");
    EXPECT_TRUE(WaitFor(log, "input: screen 400x300", 15)) << Slurp(log);

    CloseWindow(screen.display, id);
    // waitpid gives 0 while the player runs, so the loop allows it about ten seconds. The start
    // value matters: -1 does not read as a normal exit, so a player that is still running falls
    // into the branch below instead of passing as exit code 0.
    int status = -1;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!WIFEXITED(status))
    {
        // Without this the player would outlive the test.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the player did not quit when its window was closed";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(Slurp(log).find("Player stopped"), std::string::npos);
}

// A game whose picture follows the person's input and the engine's random numbers.
const char* RECORDED_GAME = R"(Main = {}
local box
function Main.main()
    local camera = SceneObject.New("Main Camera")
    camera.tag = "MainCamera"
    camera:AddComponent(Camera)
    camera.transform:SetPosition(0, 3, -8)
    camera.transform:SetEulerAngles(15, 0, 0)
    box = SceneObject.New("Box")
    box:AddComponent(MeshFilter).mesh = Mesh.CreateBox(1, 1, 1)
    box:AddComponent(MeshRenderer).material.color = {0.9, 0.2, 0.2, 1}
end
function Update()
    if not box then return end
    local x, y, z = box.transform:GetPosition()
    x = x + Input.GetAxis("Horizontal") * Time.delta * 4
    local _, wheel = Input.GetScrollDelta()
    if Input.GetMouseButtonDown(0) then
        local px, py = Input.GetMousePosition()
        y = py / Screen.height * 3
        box:GetComponent(MeshRenderer).material.color = {Util.Random(0.01, 0.99), Util.Random(0.01, 0.99), 0.5, 1}
        Util.Log("game: click at frame " .. Time.frame)
    end
    box.transform:SetPosition(x, y, z + wheel)
    local rx, ry, rz = box.transform:GetEulerAngles()
    box.transform:SetEulerAngles(rx, ry + Time.delta * 45, rz)
    if Time.frame == 10 then Util.Log("game: ready") end
end
)";

TEST(PlayerWindow, ARecordedSessionReplaysHeadlessToTheSameFrames)
{
    TempFolder dir;
    const std::string player = BINARY_DIR + "/src/app/tessary";
    tessary::integration::Put(dir / "src/lua/Main.lua", RECORDED_GAME);
    VirtualScreen screen((dir / "xvfb.log"));
    ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start: " << Slurp(dir / "xvfb.log");
    const std::string log = dir / "window.log", feed = dir / "session.feed";
    // Both runs take their pictures at these frames, and the file names compared at the end must
    // match them: 20 gives frame_000020.png.
    const std::string frames = "20,60,100,140";
    // The run ends by itself after 150 frames, so all the input below has to arrive before then.
    const pid_t pid =
        Spawn({player, "run", dir / "src", "--window", "--record", feed, "--data", dir / "data1", "--screen",
               "320x240", "--frames", "150", "--snapshot-at", frames, "--out", dir / "window"},
              {"DISPLAY=" + screen.display, "SDL_VIDEODRIVER=x11"}, log);
    ASSERT_GT(pid, 0);
    // The script logs this at frame 10, when the box exists, so no input is sent to a game that is
    // still starting.
    ASSERT_TRUE(WaitFor(log, "game: ready", 20)) << Slurp(log);
    const std::string x = "DISPLAY=" + screen.display + " ";
    const std::string window = Shell(x + "xdotool search --name Tessary | head -n 1");
    ASSERT_FALSE(window.empty());
    // Going through a number drops the line end, which would otherwise cut the shell commands
    // below in two.
    const std::string id = std::to_string(std::stoul(window));
    Shell(x + "xdotool mousemove --window " + id + " 200 50 click 1");
    // One xdotool call chains the steps, so the key is held for 0.4 seconds and the box moves over
    // many frames. The "a" below does the same in the other direction.
    Shell(x + "xdotool keydown --window " + id + " d sleep 0.4 keyup --window " + id + " d");
    Shell(x + "xdotool mousemove --window " + id + " 90 150 click 1 click 4 click 4");
    Shell(x + "xdotool keydown --window " + id + " a sleep 0.3 keyup --window " + id + " a");
    int status = -1;
    // Up to ten seconds in steps of 50 ms. If the player is still running then, `status` keeps its
    // -1 and the assertion below fails.
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(log);
    const std::string recorded = Slurp(log);
    ASSERT_NE(recorded.find("game: click at frame"), std::string::npos) << recorded;
    const std::string text = Slurp(feed);
    // Checks that every kind of input reached the recording: button, key, wheel and pointer. If
    // one were missing, the comparison below would say less than it seems to.
    EXPECT_NE(text.find("press 0 "), std::string::npos) << text;
    EXPECT_NE(text.find("key d down"), std::string::npos) << text;
    EXPECT_NE(text.find("wheel 0 1"), std::string::npos) << text;
    EXPECT_NE(text.find(" pointer\n"), std::string::npos) << text;
    const size_t seedAt = recorded.find("seed ");
    ASSERT_NE(seedAt, std::string::npos) << recorded;
    // Takes the characters after "seed ", which is five long, up to the next space, comma, bracket
    // or line end: "seed 42)" gives "42".
    const std::string seed =
        recorded.substr(seedAt + 5, recorded.find_first_of(" ,)\n", seedAt + 5) - seedAt - 5);

    // Runs without a display or a window and with a data folder of its own, but with the same
    // size, frame count and snapshot frames. The seed has to be passed because a click gives the
    // box random colours. The box also moves and turns by Time.delta, so the pictures agree only
    // if the frame times do as well.
    const std::string replay =
        Shell("env -u DISPLAY " + player + " run " + (dir / "src") + " --input " + feed + " --seed " + seed +
              " --data " + (dir / "data2") + " --screen 320x240 --frames 150 --snapshot-at " + frames +
              " --out " + (dir / "replay") + " 2>&1");
    // The same clicks at the same frames, and the same pictures.
    auto clicks = [](const std::string& out)
    {
        // Gathers the click lines in order, each from the searched text to its line end, so
        // whatever the log puts in front of them does not count.
        std::string lines;
        for (size_t at = out.find("game: click at frame"); at != std::string::npos;
             at = out.find("game: click at frame", at + 1))
            lines += out.substr(at, out.find('\n', at) - at) + "\n";
        return lines;
    };
    EXPECT_EQ(clicks(replay), clicks(recorded)) << replay;
    for (const char* name : {"frame_000020.png", "frame_000060.png", "frame_000100.png", "frame_000140.png"})
    {
        const std::string shown = Slurp(fs::path(dir / "window") / name);
        const std::string replayed = Slurp(fs::path(dir / "replay") / name);
        // Two missing files would compare as equal, so the picture from the window must be there
        // first.
        ASSERT_FALSE(shown.empty()) << name;
        // Compares the bytes of the files, not pixels with a tolerance. Comparing inside
        // EXPECT_TRUE keeps the binary data out of the failure message.
        EXPECT_TRUE(shown == replayed) << name << " differs between the window and the replay";
    }
}

TEST(PlayerWindow, WithoutADisplayFailsWithOneLine)
{
    TempFolder dir;
    const std::string player = BINARY_DIR + "/src/app/tessary";
    WriteApp(dir / "src");
    ASSERT_EQ(std::system((player + " pack " + (dir / "src") + " " + (dir / "app") +
                           " --platform desktop > /dev/null")
                              .c_str()),
              0);
    // Both variables are removed because either one would count as a display. The echo at the end
    // brings the exit code into the text, as Shell does not return it.
    const std::string out =
        Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + player + " run " + (dir / "app") +
              " --platform desktop --window --frames 3 --data " + (dir / "data") + " 2>&1; echo status $?");
    // The whole output is compared, so any further line would fail the test.
    EXPECT_EQ(out,
              "tessary: --window needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set\nstatus 1\n");
    ASSERT_EQ(std::system((player + " pack " + (dir / "src") + " " + (dir / "app.apk") +
                           " --platform android > /dev/null")
                              .c_str()),
              0);
    // The display variables are left as they are here: the platform must be refused whether or not
    // there is a display.
    const std::string android = Shell(player + " run " + (dir / "app.apk") + " --window --frames 3 --data " +
                                      (dir / "data") + " 2>&1; echo status $?");
    EXPECT_EQ(android,
              "tessary: --window runs on the desktop and editor platforms, not on android\nstatus 1\n");
}

} // namespace
