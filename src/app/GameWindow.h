// The desktop window of `tessary run --window`: an SDL2 window with an OpenGL ES 3.0 context that
// shows every frame the renderer draws, and feeds the mouse, keyboard and wheel to the engine's
// input. Resizing sets the screen size; closing the window quits the game.
#pragma once

#include <string>

struct SDL_Window;

namespace engine
{
class World;
}

namespace Tessary
{

class GameWindow
{
public:
    GameWindow() = default;
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;
    ~GameWindow();

    // Opens the window and hands its context to the renderer. False with a one-line reason when
    // there is no display (SDL quietly picks an off-screen driver then) or no ES 3.0 context.
    struct Settings
    {
        int width = 1280, height = 720;
        std::string title = "Tessary";
        bool fullscreen = false; // the desktop's own resolution, without a mode change
        bool vsync = false;      // swaps wait for the display's refresh
    };
    bool Open(engine::World& world, const Settings& settings, std::string& error);
    // Takes the window's pending events into the world's input (applied at the start of the next
    // frame), the screen size and the quit request.
    void PumpEvents(engine::World& world);
    // Where F12 writes the frame it shows.
    void SetScreenshotFolder(std::string folder) { m_ScreenshotFolder = std::move(folder); }

private:
    // Gives the context back: the renderer stops drawing into it, then the window and SDL go.
    void Close();

    engine::World* m_World = nullptr;
    bool m_SdlStarted = false;
    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    bool m_LeftDown = false;
    std::string m_ScreenshotFolder = "snapshots";
};

} // namespace Tessary
