/*
 * Lays out a string with a resolved font and turns the glyphs into coloured quads. Setters only
 * mark the mesh or layout dirty; the work happens when OnPopulateMesh or PreferredSize runs, and
 * both use the same settings so that measuring matches drawing. Each rebuild records the font and
 * atlas generation it used, which lets the drawer notice through AtlasStale that the texture
 * coordinates are out of date.
 */
#include "engine/ui/Text.h"

#include "engine/core/Log.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/RectTransform.h"

#include <set>

#include <algorithm>

namespace engine
{

Text::Text()
{
    SetName("Text");
}

void Text::SetText(std::string text)
{
    // Assigning the same text every frame costs no rebuild.
    if (text == m_Text)
        return;
    m_Text = std::move(text);
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::SetFontSize(int size)
{
    // Clamped before the comparison, so a negative size on a label already at 0 is no change. Size
    // 0 draws nothing and measures as zero.
    size = std::max(size, 0);
    if (size == m_FontSize)
        return;
    m_FontSize = size;
    SetVerticesDirty();
    SetLayoutDirty();
}

Font* Text::GetFont() const
{
    // Null when the handle is empty or its object is not a Font; ResolvedFont then moves on to the
    // name.
    return dynamic_cast<Font*>(m_Font.Get());
}

void Text::SetFont(Font* font)
{
    if (font == GetFont())
        return;
    m_Font = Handle<Object>(font);
    SetAllDirty();
}

void Text::SetFontName(std::string name)
{
    if (name == m_FontName)
        return;
    m_FontName = std::move(name);
    SetAllDirty();
}

// The result is not cached here, so each call repeats the search in order: direct font, named
// font, default.
Font* Text::ResolvedFont() const
{
    if (Font* f = GetFont())
        return f;
    if (!m_FontName.empty())
    {
        if (Font* f = Font::FindByName(m_FontName))
            return f;
        // Once per name for the process: a label rebuilt every frame must not flood the log.
        static std::set<std::string, std::less<>> warned;
        if (warned.insert(m_FontName).second)
            Log::Warning("Text: no font \"{}\" in the loaded content; the default font is used", m_FontName);
    }
    return Font::Default();
}

namespace
{
TextSettings SettingsOf(const Text& t, Font* font)
{
    TextSettings s;
    s.font = font;
    s.fontSize = t.GetFontSize();
    const int a = static_cast<int>(t.alignment);
    // The anchor counts row by row in threes: MiddleRight is 5, so 5 % 3 = 2 is the column and 5 /
    // 3 = 1 the row. Renumbering TextAnchor would break this; the clamps catch values outside the
    // enum.
    s.horizontal = std::clamp(a % 3, 0, 2);
    s.vertical = std::clamp(a / 3, 0, 2);
    s.wrap = t.wrap;
    s.lineSpacing = t.lineSpacing;
    return s;
}
} // namespace

Vector2 Text::PreferredSize() const
{
    if (m_Text.empty() || m_FontSize <= 0)
        return Vector2(0.0f);
    Font* font = ResolvedFont();
    // When wrapping, the height depends on the rectangle's current width, so that width must be
    // settled before measuring. Without wrapping, 0 is passed.
    float width = wrap && rectTransform() ? rectTransform()->GetRect().width : 0.0f;
    return TextLayout::PreferredSize(m_Text, SettingsOf(*this, font), width);
}

bool Text::AtlasStale() const
{
    return m_MeshFont && m_MeshFont->AtlasGeneration() != m_AtlasGeneration;
}

void Text::OnPopulateMesh(UiMesh& mesh)
{
    // Reset first, so a text that ends up without glyphs is not reported stale.
    m_MeshFont = nullptr;
    if (m_Text.empty() || m_FontSize <= 0)
        return;
    Font* font = ResolvedFont();
    // Shared by all text rebuilds on this thread to reuse its buffers; its content holds only
    // until the next layout.
    thread_local TextLayoutResult layout;
    TextLayout::Layout(m_Text, SettingsOf(*this, font), rectTransform()->GetRect(), layout);
    m_MeshFont = font;
    // Taken from the layout itself, so it is the generation these quads' coordinates belong to.
    m_AtlasGeneration = layout.atlasGeneration;
    const Color color = VertexColor();
    // Colour glyphs keep their own colours and take only the text's alpha.
    const Color untinted(1.0f, 1.0f, 1.0f, color.a);
    for (const GlyphQuad& q : layout.quads)
        mesh.AddQuad(q.position, q.color ? untinted : color, q.uv);
}

} // namespace engine

TESSARY_REFLECT(Text)
{
    using namespace engine::reflect;
    using engine::Text;
    // Text, size and font are registered with their setters, so a write by reflection marks the
    // graphic dirty just as a call does.
    Register<Text>("Text")
        .Base<engine::ClippableGraphic>()
        .Property("text", &Text::GetText, &Text::SetText, Access::All)
        .Property("fontSize", &Text::GetFontSize, &Text::SetFontSize, Access::All)
        .Enum<engine::TextAnchor>("TextAnchor", {{"UpperLeft", engine::TextAnchor::UpperLeft},
                                                 {"UpperCenter", engine::TextAnchor::UpperCenter},
                                                 {"UpperRight", engine::TextAnchor::UpperRight},
                                                 {"MiddleLeft", engine::TextAnchor::MiddleLeft},
                                                 {"MiddleCenter", engine::TextAnchor::MiddleCenter},
                                                 {"MiddleRight", engine::TextAnchor::MiddleRight},
                                                 {"LowerLeft", engine::TextAnchor::LowerLeft},
                                                 {"LowerCenter", engine::TextAnchor::LowerCenter},
                                                 {"LowerRight", engine::TextAnchor::LowerRight}})
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing)
        .Property("font", &Text::GetFont, &Text::SetFont, Access::All)
        .Property("fontName", &Text::GetFontName, &Text::SetFontName, Access::All);
}
