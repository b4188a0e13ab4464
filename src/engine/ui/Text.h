// A UI graphic that shows a string in a font size and colour. Its glyphs are drawn with the
// engine's bitmap font; the mesh holds one quad per visible glyph cell.
#pragma once

#include "engine/ui/MaskableGraphic.h"

#include <string>

namespace engine
{

enum class TextAnchor
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8
};

class Text : public MaskableGraphic
{
public:
    Text();

    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text);
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size);
    TextAnchor alignment = TextAnchor::UpperLeft;

    // The width and height the string needs at the font size (no wrapping; lines split at '\n').
    Vector2 PreferredSize() const;

protected:
    void OnPopulateMesh(UiMesh& mesh) override;

private:
    std::string m_Text;
    int m_FontSize = 14;
};

} // namespace engine
