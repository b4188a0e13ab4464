// Feeds arbitrary bytes to content fonts: FreeType opens them, HarfBuzz shapes a text of several
// scripts with them and every glyph the layout uses, and a range of glyph ids, is rasterized at a
// small and a large size. A refused font must give a reason.
#include "engine/core/Log.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::Log::SetConsoleEnabled(false);
    engine::Font::Default(); // the fallback faces, opened once
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    auto font = engine::Font::FromBytes(std::vector<uint8_t>(data, data + size), "fuzz", error);
    if (!font)
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    static const std::string text = "Hello AÄ fi 1.5% 你好。 مرحبا بالعالم שָׁלוֹם नमस्ते สวัสดี 😀";
    for (int pixels : {7, 48})
    {
        engine::TextSettings settings;
        settings.font = font.get();
        settings.fontSize = pixels;
        settings.wrap = true;
        engine::TextLayoutResult layout;
        engine::TextLayout::Layout(text, settings, engine::Rect(0, 0, 120, 400), layout);
        for (uint32_t glyph = 0; glyph < 64; ++glyph)
            font->GetGlyph(0, glyph, pixels);
    }
    return 0;
}
