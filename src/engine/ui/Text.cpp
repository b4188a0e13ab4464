#include "engine/ui/Text.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine
{

namespace
{
// The bitmap font's cell: glyphs advance by 0.6 of the font size, lines by the font size.
constexpr float ADVANCE = 0.6f;
} // namespace

Text::Text()
{
    SetName("Text");
}

void Text::SetText(std::string text)
{
    if (text == m_Text)
        return;
    m_Text = std::move(text);
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::SetFontSize(int size)
{
    size = std::max(size, 0);
    if (size == m_FontSize)
        return;
    m_FontSize = size;
    SetVerticesDirty();
    SetLayoutDirty();
}

Vector2 Text::PreferredSize() const
{
    if (m_Text.empty())
        return Vector2(0.0f);
    size_t longest = 0, current = 0, lines = 1;
    for (char c : m_Text)
    {
        if (c == '\n')
        {
            ++lines;
            current = 0;
            continue;
        }
        longest = std::max(longest, ++current);
    }
    float fs = static_cast<float>(m_FontSize);
    return Vector2(static_cast<float>(longest) * fs * ADVANCE, static_cast<float>(lines) * fs);
}

void Text::OnPopulateMesh(UiMesh& mesh)
{
    if (m_Text.empty() || m_FontSize <= 0)
        return;
    Rect r = rectTransform()->GetRect();
    float fs = static_cast<float>(m_FontSize);
    float advance = fs * ADVANCE;
    Vector2 size = PreferredSize();
    int a = static_cast<int>(alignment);
    int column = a % 3, row = a / 3;
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + size.y * 0.5f : r.yMin() + size.y;
    Color color = VertexColor();
    size_t start = 0;
    for (int line = 0; start <= m_Text.size(); ++line)
    {
        size_t end = m_Text.find('\n', start);
        if (end == std::string::npos)
            end = m_Text.size();
        float width = static_cast<float>(end - start) * advance;
        float left = column == 0 ? r.xMin() : column == 1 ? r.center().x - width * 0.5f : r.xMax() - width;
        float y = top - static_cast<float>(line + 1) * fs;
        for (size_t i = start; i < end; ++i)
        {
            unsigned char ch = static_cast<unsigned char>(m_Text[i]);
            if (ch == ' ')
                continue;
            // One cell per glyph; the uv's x carries the character code for the drawer's font.
            float x = left + static_cast<float>(i - start) * advance;
            mesh.AddQuad(Rect(x, y, advance, fs), color, Rect(static_cast<float>(ch), 0, 1, 1));
        }
        start = end + 1;
    }
}

} // namespace engine

TESSARY_REFLECT(Text)
{
    using namespace engine::reflect;
    using engine::Text;
    Register<Text>("Text")
        .Base<engine::MaskableGraphic>()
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
        .Field("alignment", &Text::alignment);
}
