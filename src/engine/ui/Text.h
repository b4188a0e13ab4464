// A UI graphic that shows UTF-8 text in a font, size and colour, aligned in its rectangle and
// optionally wrapped at its width. The mesh holds one quad per visible glyph, textured by the
// font's atlas (Font::Atlas()).
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/ClippableGraphic.h"

#include <string>

namespace engine
{

class Font;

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

class Text : public ClippableGraphic
{
public:
    Text();

    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text);
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size);
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Break lines at the rectangle's width (at spaces, between CJK characters, inside a word only
    // when it is wider than the rectangle). Off: lines break at '\n' only and may run past.
    bool wrap = false;
    float lineSpacing = 1.0f;

    // The font set directly (a font asset), else the content font named `fontName`, else the
    // packaged default. A name that finds no font warns once and uses the default.
    Font* GetFont() const;
    void SetFont(Font* font);
    const std::string& GetFontName() const { return m_FontName; }
    void SetFontName(std::string name);
    Font* ResolvedFont() const;

    // The width and height the text needs at the font size: wrapped at the rectangle's width when
    // wrapping, else its natural size (lines split at '\n').
    Vector2 PreferredSize() const;
    // The glyph quads of the last rebuild refer to an atlas that has since grown or started over.
    bool AtlasStale() const;

protected:
    void OnPopulateMesh(UiMesh& mesh) override;

private:
    std::string m_Text;
    int m_FontSize = 14;
    Handle<Object> m_Font;
    std::string m_FontName;
    uint32_t m_AtlasGeneration = 0;
    const Font* m_MeshFont = nullptr;
};

} // namespace engine
