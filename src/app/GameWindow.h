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
    bool Open(engine::World& world, int width, int height, const std::string& title, std::string& error);
    // Takes the window's pending events into the world's input (applied at the start of the next
    // frame), the screen size and the quit request.
    void PumpEvents(engine::World& world);

private:
    // Gives the context back: the renderer stops drawing into it, then the window and SDL go.
    void Close();

    engine::World* m_World = nullptr;
    bool m_SdlStarted = false;
    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    bool m_LeftDown = false;
};

} // namespace Tessary
