/*
 * Shows the running game in an SDL window and turns what the person does there into engine input.
 * Open loads SDL, makes sure a real display answers, creates an OpenGL ES 3.0 context for the
 * graphics device to adopt, and gives the renderer two callbacks: one for the drawable size, one
 * for the swap. From then on PumpEvents, called between frames, translates SDL's queue into events
 * pushed on the world's InputSystem. Close undoes this in reverse and serves both the destructor
 * and failures inside Open. The SDL names used here are pointers that start out null, so LoadSdl
 * has to succeed before the first SDL call.
 */
#include "app/GameWindow.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/gles/GraphicsDevice.h"
#include "engine/scene/World.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

// The SDL calls of the window, reached through pointers filled when a window is first asked for:
// SDL and the display, sound and input libraries it brings cost every other run several
// milliseconds of loading. The pointers hide SDL's own declarations inside namespace Tessary.
#define TESSARY_SDL_FUNCTIONS(X)                                                                             \
    X(SDL_CreateWindow)                                                                                      \
    X(SDL_DestroyWindow)                                                                                     \
    X(SDL_GL_CreateContext)                                                                                  \
    X(SDL_GL_DeleteContext)                                                                                  \
    X(SDL_GL_GetDrawableSize)                                                                                \
    X(SDL_GL_MakeCurrent)                                                                                    \
    X(SDL_GL_SetAttribute)                                                                                   \
    X(SDL_GL_SetSwapInterval)                                                                                \
    X(SDL_GL_SwapWindow)                                                                                     \
    X(SDL_GameControllerClose)                                                                               \
    X(SDL_GameControllerFromInstanceID)                                                                      \
    X(SDL_GameControllerGetJoystick)                                                                         \
    X(SDL_GameControllerGetStringForAxis)                                                                    \
    X(SDL_GameControllerGetStringForButton)                                                                  \
    X(SDL_GameControllerName)                                                                                \
    X(SDL_GameControllerOpen)                                                                                \
    X(SDL_InitSubSystem)                                                                                     \
    X(SDL_JoystickInstanceID)                                                                                \
    X(SDL_StartTextInput)                                                                                    \
    X(SDL_GetCurrentVideoDriver)                                                                             \
    X(SDL_GetError)                                                                                          \
    X(SDL_GetKeyName)                                                                                        \
    X(SDL_GetWindowSize)                                                                                     \
    X(SDL_Init)                                                                                              \
    X(SDL_PollEvent)                                                                                         \
    X(SDL_SetHint)

namespace Tessary
{

namespace
{

// The type of each pointer is taken from SDL.h's own declaration, `::name`, so calls stay
// type-checked without a signature being written twice. The variable carries the same name inside
// this namespace, and that is the one the unqualified calls below find.
#define TESSARY_SDL_POINTER(name) decltype(&::name) name = nullptr;
TESSARY_SDL_FUNCTIONS(TESSARY_SDL_POINTER)
#undef TESSARY_SDL_POINTER

// Opens SDL once for the process (it stays loaded, as SDL itself stays up) and fills the pointers.
bool LoadSdl(std::string& error)
{
    // Kept beside the flag because the lambda below runs a single time: a second call after a
    // failed load still has the reason to hand out. It is declared first, since the lambda writes
    // to it.
    static std::string failure;
    // The initialiser of a function-local static runs once, also when several threads arrive
    // together, so the library is opened and searched a single time however often a window is
    // asked for.
    static const bool loaded = []
    {
        constexpr const char* LIBRARY = "libSDL2-2.0.so.0";
        // RTLD_NOW resolves the library's symbols here, so an unresolved one fails this call and
        // not some later SDL call. RTLD_LOCAL keeps its symbols out of the global lookup; they are
        // reached through dlsym. The handle is not closed, because the pointers lead into the
        // library.
        void* sdl = ::dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!sdl)
        {
            // dlerror clears its message when read and may return null, so it is read once into a
            // variable.
            const char* why = ::dlerror();
            failure = std::string("cannot load ") + LIBRARY + (why ? std::string(": ") + why : std::string());
            return false;
        }
// The pointer and the text handed to dlsym both come from `name`, so they cannot drift apart. The
// first missing symbol ends the load with, for example, "libSDL2-2.0.so.0 has no SDL_SetHint".
// Pointers found before it stay filled, but the false result makes Open stop before it uses them.
#define TESSARY_SDL_FIND(name)                                                                               \
    name = reinterpret_cast<decltype(name)>(::dlsym(sdl, #name));                                            \
    if (!name)                                                                                               \
    {                                                                                                        \
        failure = std::string(LIBRARY) + " has no " #name;                                                   \
        return false;                                                                                        \
    }
        TESSARY_SDL_FUNCTIONS(TESSARY_SDL_FIND)
#undef TESSARY_SDL_FIND
        return true;
    }();
    // On success the caller's text is left untouched.
    if (!loaded)
        error = failure;
    return loaded;
}

// Drivers that show nothing on a screen: SDL falls back to them without a display.
bool ShowsNothing(std::string_view driver)
{
    // An exact comparison with SDL's driver names: "x11" and "wayland" give false, and Open goes
    // on.
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// The first touch, made from the primary button: scripts written for a phone see the mouse.
engine::InputEvent PointerTouch(engine::TouchPhase phase, const engine::Vector2& position)
{
    engine::InputEvent touch;
    touch.type = engine::InputEventType::Touch;
    touch.code = 0;
    touch.phase = phase;
    touch.position = position;
    // The same press also goes out as a button event, so this mark lets a reader tell a touch made
    // from the mouse from one made by a finger.
    touch.fromPointer = true;
    return touch;
}

// Key names reach the engine in lower case: SDL's "Space" becomes "space" and "Left Shift" becomes
// "left shift". SDL gives an empty text for a key without a name, so the result can be empty.
std::string KeyName(SDL_Keycode key)
{
    // The returned text belongs to SDL and can change with the next call, so it is copied before
    // it is altered.
    std::string name = SDL_GetKeyName(key);
    // std::tolower takes values that fit an unsigned char, while a plain char can be negative, as
    // in the bytes of a UTF-8 name. The lambda's parameter type converts before the call.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

} // namespace

// The world has to outlive the window, because Close reaches through m_World to unhook the
// renderer. RunApplication declares the window after the world, so it is destroyed first.
GameWindow::~GameWindow()
{
    Close();
}

// Works on a half-opened window and can run twice: each step tests its own member and clears it.
// After a failed Open the destructor therefore finds nothing left to do.
void GameWindow::Close()
{
    // The renderer's callbacks hold the raw window pointer, so they are replaced by empty ones
    // before the window goes. m_World is set near the end of Open, after the last check, so a
    // failed Open skips this step.
    if (m_World)
        m_World->GetSystem<engine::RenderSystem>().SetWindow({}, {});
    m_World = nullptr;
    if (m_Context)
    {
        // The order matters: the graphics device lets go of the context while it still exists,
        // then the context is deleted, and the window it was made for comes last.
        engine::GraphicsDevice::ReleaseContext();
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
    }
    if (m_Window)
        SDL_DestroyWindow(m_Window);
    m_Window = nullptr;
    // SDL itself stays up until the process ends: quitting it unloads the X and EGL libraries it
    // opened, with memory they still hold, which leak checkers then report.
    m_SdlStarted = false;
}

// The checks build on each other: a display variable, the library, the video driver, then the
// window, its context and the adoption. m_World and the renderer's callbacks are set after the
// last step that can fail, so a false result leaves the renderer as it was.
bool GameWindow::Open(engine::World& world, const Settings& settings, std::string& error)
{
#ifdef __linux__
    // Without either, SDL probes its drivers noisily and settles on an off-screen one.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset, and one of the two is enough: DISPLAY=":0" without
    // WAYLAND_DISPLAY passes.
    if ((!x11 || !*x11) && (!wayland || !*wayland))
    {
        error = "--window needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
#endif
    if (std::string why; !LoadSdl(why))
    {
        error = "--window needs SDL 2: " + why;
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        error = std::string("--window needs a display: ") + SDL_GetError();
        return false;
    }
    m_SdlStarted = true;
    // SDL_Init can succeed without a screen by settling on one of the drivers ShowsNothing lists,
    // so its success alone proves no display. The name is also used in the log line at the end.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || ShowsNothing(driver))
    {
        error = std::string("--window needs a display; SDL found none and chose the '") +
                (driver ? driver : "none") + "' video driver";
        Close();
        return false;
    }
    // Game controllers come as events (connected ones too, at the first pump); a machine without
    // the subsystem plays on without pads.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine::Log::Warning("window: no game controllers: {}", SDL_GetError());
    // The hint and the attributes shape the window and context as they are created, so they come
    // before SDL_CreateWindow. The hint makes SDL use EGL instead of GLX on X11 for the ES context
    // requested here.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // In full screen the window takes the desktop's size: 1280 x 720 asked for on a 1920 x 1080
    // desktop becomes 1920 x 1080. The real size is therefore read back further down.
    m_Window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                settings.width, settings.height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN |
                                    (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!m_Window)
    {
        error = std::string("cannot open the window: ") + SDL_GetError();
        Close();
        return false;
    }
    m_Context = SDL_GL_CreateContext(m_Window);
    // SDL_GL_MakeCurrent returns 0 on success. The context must be current before
    // AdoptCurrentContext, which is given no context and takes the current one.
    if (!m_Context || SDL_GL_MakeCurrent(m_Window, m_Context) != 0)
    {
        error = std::string("the window has no OpenGL ES 3.0 context: ") + SDL_GetError();
        Close();
        return false;
    }
    // The engine's clock paces the frames; with vsync a swap also waits for the display.
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    if (!engine::GraphicsDevice::AdoptCurrentContext())
    {
        error = "the window's context cannot draw the game (see the log)";
        // The graphics device did not take this context, so it is deleted and cleared here. Close
        // then skips its ReleaseContext step and goes on to the window.
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
        Close();
        return false;
    }
    // Typed text and the input method's composition arrive as text events.
    SDL_StartTextInput();
    int w = 0, h = 0;
    // The screen size is the drawable size in pixels, set before the game starts so that its first
    // code already sees it. Later changes come through PumpEvents.
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    engine::Screen::SetResolution(w, h);
    m_World = &world;
    // The callbacks capture a copy of this pointer and not `this`, so they are valid for as long
    // as the SDL window exists; Close takes them away before destroying it.
    SDL_Window* window = m_Window;
    world.GetSystem<engine::RenderSystem>().SetWindow([window](int& dw, int& dh)
                                                      { SDL_GL_GetDrawableSize(window, &dw, &dh); },
                                                      [window] { SDL_GL_SwapWindow(window); });
    engine::Log::Info("window: {} x {} on SDL's {} driver", w, h, driver);
    return true;
}

// Needs a window that Open succeeded on. It empties SDL's queue and pushes the events in the order
// SDL gives them; event types without a case here are dropped. The run loop calls it before
// World::Step.
void GameWindow::PumpEvents(engine::World& world)
{
    auto& input = world.GetSystem<engine::InputSystem>();
    int windowW = 1, windowH = 1, drawW = 1, drawH = 1;
    // Both sizes are read once, ahead of the loop, so the positions of one pump share the same
    // scale.
    SDL_GetWindowSize(m_Window, &windowW, &windowH);
    SDL_GL_GetDrawableSize(m_Window, &drawW, &drawH);
    // Window points to drawable pixels, origin at the bottom left as the engine counts.
    auto toScreen = [&](int x, int y)
    {
        // With a window of 1280 x 720 points and a drawable of 2560 x 1440 pixels both factors are
        // 2: point (10, 0) at the top becomes (20, 1439), and (10, 719) becomes (20, 1). The max
        // keeps a size of zero from being a divisor.
        const float sx = static_cast<float>(drawW) / static_cast<float>(std::max(1, windowW));
        const float sy = static_cast<float>(drawH) / static_cast<float>(std::max(1, windowH));
        return engine::Vector2(static_cast<float>(x) * sx,
                               static_cast<float>(drawH) - 1.0f - static_cast<float>(y) * sy);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        switch (e.type)
        {
        case SDL_QUIT:
            // This asks for the end with code 0 and goes on with the queue; the run loop notices
            // the request when it next tests its condition, after the current frame's step.
            world.RequestQuit(0);
            break;
        case SDL_WINDOWEVENT:
            // SDL sends this event for a change by the person, the system or the program, whereas
            // its RESIZED event covers outside changes alone.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            {
                int w = 0, h = 0;
                SDL_GL_GetDrawableSize(m_Window, &w, &h);
                // Queued with the input instead of set at once, so the size changes in order with
                // the events around it. The lambda copies w and h, which end with this block.
                input.Queue([w, h] { engine::Screen::SetResolution(w, h); });
            }
            break;
        case SDL_MOUSEMOTION:
        {
            engine::InputEvent move;
            move.type = engine::InputEventType::PointerMove;
            move.position = toScreen(e.motion.x, e.motion.y);
            input.Push(move);
            // A touch moves only between its beginning and its end, so without the left button
            // held the motion is a pointer move and nothing more.
            if (m_LeftDown)
                input.Push(PointerTouch(engine::TouchPhase::Moved, move.position));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            // SDL numbers left 1, middle 2, right 3; the engine left 0, right 1, middle 2.
            const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                               : e.button.button == SDL_BUTTON_RIGHT  ? 1
                               : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
            // Other buttons, such as those on the side of a mouse, have no number here and are
            // dropped.
            if (button < 0)
                break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            engine::InputEvent press;
            press.type = down ? engine::InputEventType::ButtonDown : engine::InputEventType::ButtonUp;
            press.code = button;
            press.position = toScreen(e.button.x, e.button.y);
            input.Push(press);
            // The left button is also the first touch, as on a phone.
            if (button == 0)
            {
                // Remembered for the motion case: a press, two movements and a release become
                // Began, Moved, Moved, Ended.
                m_LeftDown = down;
                input.Push(PointerTouch(down ? engine::TouchPhase::Began : engine::TouchPhase::Ended,
                                        press.position));
            }
            break;
        }
        case SDL_MOUSEWHEEL:
        {
            engine::InputEvent wheel;
            wheel.type = engine::InputEventType::Wheel;
            // For the wheel the position field carries the scroll amount, x sideways and y
            // vertical, and not a place on the screen.
            wheel.position = engine::Vector2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y));
            input.Push(wheel);
            break;
        }
        case SDL_TEXTINPUT:
        {
            engine::InputEvent text;
            text.type = engine::InputEventType::Text;
            // SDL delivers UTF-8, and one event may hold several characters or one of several
            // bytes, which is why text is separate from the key events.
            text.name = e.text.text;
            input.Push(std::move(text));
            break;
        }
        case SDL_TEXTEDITING:
        {
            engine::InputEvent composing;
            composing.type = engine::InputEventType::Composition;
            composing.name = e.edit.text;
            // The unfinished text travels in `name`, and the place in it that SDL reports as the
            // start of the edit in `value`.
            composing.value = static_cast<float>(e.edit.start);
            input.Push(std::move(composing));
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        {
            // `which` is a device index here; the pad is known by its instance id from now on.
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            // A controller that cannot be opened is passed over, and the engine hears of no
            // connection.
            if (!pad)
                break;
            engine::InputEvent connected;
            connected.type = engine::InputEventType::PadConnected;
            // The handle is not stored: the instance id becomes the pad's code, and the removal
            // case finds the handle again by that id.
            connected.code = static_cast<int>(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)));
            const char* name = SDL_GameControllerName(pad);
            // SDL returns null for a controller it has no name for.
            connected.name = name ? name : "game controller";
            input.Push(std::move(connected));
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
        {
            // In this event `which` is already the instance id. The lookup gives null for a pad
            // that is not open; the disconnection is pushed in either case.
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which))
                SDL_GameControllerClose(pad);
            engine::InputEvent gone;
            gone.type = engine::InputEventType::PadDisconnected;
            gone.code = static_cast<int>(e.cdevice.which);
            input.Push(std::move(gone));
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        {
            const char* name =
                SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            // The engine receives SDL's own button names, such as "a" or "dpup". A button SDL
            // cannot name gives null and is dropped.
            if (!name)
                break;
            engine::InputEvent button;
            button.type = e.type == SDL_CONTROLLERBUTTONDOWN ? engine::InputEventType::PadButtonDown
                                                             : engine::InputEventType::PadButtonUp;
            button.code = static_cast<int>(e.cbutton.which);
            button.name = name;
            input.Push(std::move(button));
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
        {
            const char* name =
                SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
            // Axes follow the same rule, with names such as "leftx" or "lefttrigger".
            if (!name)
                break;
            engine::InputEvent axis;
            axis.type = engine::InputEventType::PadAxis;
            axis.code = static_cast<int>(e.caxis.which);
            axis.name = name;
            // SDL counts stick y downwards; the engine's axes count up as positive.
            const float v = std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f);
            // SDL's values run from -32768 to 32767, so the lowest one divides to just under -1
            // and is clamped. A stick pushed fully up reports -32768, which becomes -1 and,
            // negated, 1. The x axes and the triggers keep their sign.
            const bool y =
                e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY || e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY;
            axis.value = y ? -v : v;
            input.Push(std::move(axis));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        {
            // A held key arrives as repeated key-down events; dropping them leaves the engine one
            // press and one release.
            if (e.key.repeat)
                break;
            // The screenshot key: the next frame as a PNG in the snapshot folder (the game sees the
            // key too).
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12)
                world.GetSystem<engine::RenderSystem>().RequestSnapshot(m_ScreenshotFolder);
            engine::InputEvent key;
            key.type =
                e.type == SDL_KEYDOWN ? engine::InputEventType::KeyDown : engine::InputEventType::KeyUp;
            // The name comes from the key symbol, which follows the keyboard layout, and not from
            // the key's position.
            key.name = KeyName(e.key.keysym.sym);
            input.Push(std::move(key));
            break;
        }
        default:
            break;
        }
    }
}

} // namespace Tessary
