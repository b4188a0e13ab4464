// Immediate-mode labels: during the GUI pass each frame, components call Label with a screen
// rectangle given from the top-left corner, a text and a style; the frame's labels are recorded
// (and drawn over the camera image). The pass calls OnImmediateGui of every active component that
// overrides it; a world gets the pass with Use().
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/WorldSystem.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class World;

struct GuiStyle
{
    int fontSize = 14;
    Color textColor = Color::White();
};

struct GuiLabel
{
    // x, y from the top-left corner of the screen, y down, in pixels.
    Rect position;
    std::string text;
    int fontSize = 14;
    // The GUI colour times the style's text colour.
    Color color = Color::White();
};

class ImmediateGui : public WorldSystem
{
public:
    explicit ImmediateGui(World& world);

    // Makes sure `world` runs the GUI pass each frame.
    static void Use(World& world);

    // Tints everything drawn after it in this pass; reset to white at the start of each pass.
    static inline Color color = Color::White();
    static void Label(const Rect& position, std::string_view text);
    static void Label(const Rect& position, std::string_view text, const GuiStyle& style);
    // The labels of the last pass, in call order.
    static const std::vector<GuiLabel>& Labels() { return s_Labels; }

    // After the canvases rebuild, before the cameras draw.
    int Order() const override { return 50; }
    void Render() override;

private:
    World& m_World;
    static inline std::vector<GuiLabel> s_Labels;
};

} // namespace engine
