#include "engine/text/TextShaper.h"

#include "engine/text/Font.h"
#include "engine/text/FontFace.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextLibraries.h"

#include <algorithm>
#include <functional>
#include <mutex>

namespace engine
{

namespace
{

// Texts a font keeps shaped before it forgets them all (a damage counter makes a new text each
// frame; the cache must not grow with them).
constexpr size_t MAX_SHAPED_TEXTS = 8192;
constexpr size_t MAX_SHAPED_CHARS = 1 << 20;

// Pictographs drawn in colour by default (and the regional indicators of flags).
bool IsEmoji(char32_t c)
{
    return (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0x1F000 && c <= 0x1F0FF);
}

// Characters that belong with the one before them whatever their script: joiners, variation
// selectors, skin tones and tags of emoji sequences.
bool JoinsPrevious(char32_t c)
{
    return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

bool Neutral(hb_script_t s)
{
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

struct Scratch
{
    hb_buffer_t* buffer = hb_buffer_create();
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    std::vector<hb_script_t> scripts;
    std::vector<uint16_t> faces;
    std::vector<char> breaks;
    std::vector<utf32_t> breakChars;
    // Scripts of the characters met last, by a hash of the codepoint.
    struct RecentScript
    {
        char32_t codepoint = 0xFFFFFFFF;
        hb_script_t script = HB_SCRIPT_UNKNOWN;
    };
    std::vector<RecentScript> recentScripts = std::vector<RecentScript>(4096);
    hb_script_t ScriptOf(hb_unicode_funcs_t* unicode, char32_t c)
    {
        RecentScript& r = recentScripts[(c * 2654435761u >> 20) & 4095];
        if (r.codepoint != c)
            r = {c, hb_unicode_script(unicode, c)};
        return r.script;
    }
    ~Scratch() { hb_buffer_destroy(buffer); }
};

uint64_t Key(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

} // namespace

uint16_t TextShaper::FaceFor(const Font& font, char32_t c, uint32_t script, int previous)
{
    const uint32_t covered = font.FacesWith(c);
    const auto has = [&](size_t face)
    { return face < 32 ? (covered >> face & 1) != 0 : font.m_Faces[face]->GlyphFor(c) != 0; };
    const size_t count = font.m_Faces.size();
    const hb_script_t s = static_cast<hb_script_t>(script);
    // A mark, joiner or neutral character stays in its neighbour's face when that face has it, so
    // a run is not cut in the middle of a word or an emoji sequence.
    if (previous >= 0 && size_t(previous) < count && (JoinsPrevious(c) || s == HB_SCRIPT_INHERITED) &&
        (has(size_t(previous)) || font.m_Faces[size_t(previous)]->IsColor()))
        return uint16_t(previous);
    for (size_t i = 0; i < font.m_OwnFaces; ++i)
        if (has(i))
            return uint16_t(i);
    const uint32_t wanted = IsEmoji(c) ? HB_TAG('Z', 's', 'y', 'e') : script;
    if (!Neutral(s) || IsEmoji(c))
        for (size_t i = font.m_OwnFaces; i < count; ++i)
            if (font.m_FaceScripts[i] == wanted && has(i))
                return uint16_t(i);
    // (Not an emoji face: its spaces are as wide as its pictures.)
    if (previous >= 0 && size_t(previous) < count && Neutral(s) &&
        !font.m_Faces[size_t(previous)]->IsColor() && has(size_t(previous)))
        return uint16_t(previous);
    // Any face but the colour ones (a digit or '#' has an emoji form too), then those.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < count; ++i)
            if (font.m_Faces[i]->IsColor() == (pass == 1) && !font.m_Faces[i]->IsBitmap() && has(i))
                return uint16_t(i);
    // The built-in glyphs serve only a font that has nothing else.
    return 0;
}

void TextShaper::ShapeInto(Font& font, std::string_view text, ShapedText& out)
{
    out.text.assign(text);
    out.chars.clear();
    out.glyphs.clear();
    out.runs.clear();
    if (std::string error; !LoadTextLibraries(error))
        return;
    static std::once_flag breaksReady;
    std::call_once(breaksReady, [] { init_linebreak(); });
    thread_local Scratch scratch;
    out.chars.reserve(text.size());
    for (size_t at = 0; at < text.size();)
    {
        const char32_t c = DecodeUtf8(text, at);
        if (c != '\r')
            out.chars.push_back(c);
    }
    const size_t n = out.chars.size();
    out.advance.assign(n, 0.0f);
    out.breakAfter.assign(n, 0);
    out.clusterStart.assign(n + 1, 0);
    out.clusterStart[n] = 1;
    if (n == 0)
        return;

    // The break rules of this libunibreak abort the process on a regional indicator (half of a
    // flag) and on U+FFFF: they are looked at as an ideograph and a replacement character, which
    // break the same way around them (a shaped flag is one cluster, so it is never cut).
    const utf32_t* breakInput = reinterpret_cast<const utf32_t*>(out.chars.data());
    const auto unsafe = [](char32_t c) { return (c >= 0x1F1E6 && c <= 0x1F1FF) || (c & 0xFFFE) == 0xFFFE; };
    if (std::any_of(out.chars.begin(), out.chars.end(), unsafe))
    {
        scratch.breakChars.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            const char32_t c = out.chars[i];
            scratch.breakChars[i] = !unsafe(c) ? c : (c & 0xFFFE) == 0xFFFE ? 0xFFFD : 0x4E00;
        }
        breakInput = scratch.breakChars.data();
    }
    scratch.breaks.resize(n);
    set_linebreaks_utf32(breakInput, n, nullptr, scratch.breaks.data());
    for (size_t i = 0; i < n; ++i)
        out.breakAfter[i] = scratch.breaks[i] == LINEBREAK_ALLOWBREAK;

    // Directions, paragraph by paragraph.
    scratch.types.resize(n);
    scratch.brackets.resize(n);
    scratch.levels.assign(n, 0);
    const auto* fchars = reinterpret_cast<const FriBidiChar*>(out.chars.data());
    for (size_t p = 0; p < n;)
    {
        size_t e = p;
        while (e < n && out.chars[e] != '\n')
            ++e;
        if (e > p)
        {
            const auto len = static_cast<FriBidiStrIndex>(e - p);
            FriBidiCharType* types = scratch.types.data() + p;
            fribidi_get_bidi_types(fchars + p, len, types);
            // Most texts are of one direction without numbers among right-to-left letters nor
            // explicit embeddings: their levels are known without running the algorithm.
            bool left = false, right = false, numbers = false, arabicNumbers = false, explicitMarks = false;
            for (FriBidiStrIndex i = 0; i < len; ++i)
            {
                const FriBidiCharType t = types[i];
                left |= t == FRIBIDI_TYPE_LTR;
                right |= t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL;
                numbers |= FRIBIDI_IS_NUMBER(t) != 0;
                arabicNumbers |= t == FRIBIDI_TYPE_AN;
                explicitMarks |= FRIBIDI_IS_EXPLICIT(t) || FRIBIDI_IS_ISOLATE(t);
            }
            if (!explicitMarks && !right && !arabicNumbers)
                std::fill(scratch.levels.begin() + long(p), scratch.levels.begin() + long(e), 0);
            else if (!explicitMarks && right && !left && !numbers)
                std::fill(scratch.levels.begin() + long(p), scratch.levels.begin() + long(e), 1);
            else
            {
                fribidi_get_bracket_types(fchars + p, len, types, scratch.brackets.data() + p);
                FriBidiParType base = FRIBIDI_PAR_ON;
                if (fribidi_get_par_embedding_levels_ex(types, scratch.brackets.data() + p, len, &base,
                                                        scratch.levels.data() + p) == 0)
                    std::fill(scratch.levels.begin() + long(p), scratch.levels.begin() + long(e), 0);
            }
        }
        p = e + 1;
    }

    // Scripts: neutral characters take the script of the text before them (at the start, after).
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    scratch.scripts.resize(n);
    hb_script_t last = HB_SCRIPT_COMMON;
    for (size_t i = 0; i < n; ++i)
    {
        scratch.scripts[i] = scratch.ScriptOf(unicode, out.chars[i]);
        if (last == HB_SCRIPT_COMMON && !Neutral(scratch.scripts[i]))
            last = scratch.scripts[i];
    }
    // Faces, with each character's own script (a neutral one keeps its neighbour's face).
    scratch.faces.resize(n);
    int previous = -1;
    for (size_t i = 0; i < n; ++i)
    {
        if (out.chars[i] == '\n')
        {
            previous = -1;
            scratch.faces[i] = 0;
            continue;
        }
        const hb_script_t own = scratch.scripts[i];
        // A letter of the same script as the one before it goes where that one went, if it can.
        uint16_t face;
        if (previous >= 0 && previous < 32 && !Neutral(own) && own == scratch.scripts[i - 1] &&
            !IsEmoji(out.chars[i]) && (font.FacesWith(out.chars[i]) >> previous & 1))
            face = uint16_t(previous);
        else
            face = FaceFor(font, out.chars[i], own, previous);
        scratch.faces[i] = face;
        previous = face;
    }
    for (size_t i = 0; i < n; ++i)
        if (Neutral(scratch.scripts[i]))
            scratch.scripts[i] = last;
        else
            last = scratch.scripts[i];

    // Runs of one level, script and face, each shaped on its own with the whole text as context.
    for (size_t b = 0; b < n;)
    {
        if (out.chars[b] == '\n')
        {
            out.clusterStart[b] = 1;
            ++b;
            continue;
        }
        size_t e = b + 1;
        while (e < n && out.chars[e] != '\n' && scratch.levels[e] == scratch.levels[b] &&
               scratch.faces[e] == scratch.faces[b] && scratch.scripts[e] == scratch.scripts[b])
            ++e;
        ShapedRun run;
        run.charBegin = uint32_t(b);
        run.charEnd = uint32_t(e);
        run.level = uint8_t(scratch.levels[b]);
        run.glyphBegin = uint32_t(out.glyphs.size());
        const uint16_t faceIndex = scratch.faces[b];
        const FontFace& face = font.FaceAt(faceIndex);
        const float em = 1.0f / static_cast<float>(face.UnitsPerEm());
        if (face.IsBitmap())
        {
            for (size_t i = b; i < e; ++i)
            {
                out.glyphs.push_back({face.GlyphFor(out.chars[i]), uint32_t(i), faceIndex, 0.6f, 0.0f, 0.0f});
                out.clusterStart[i] = 1;
            }
            if (run.level & 1)
                std::reverse(out.glyphs.begin() + run.glyphBegin, out.glyphs.end());
        }
        else
        {
            hb_buffer_t* buf = scratch.buffer;
            hb_buffer_clear_contents(buf);
            hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(out.chars.data()), int(n), unsigned(b),
                                int(e - b));
            hb_buffer_set_direction(buf, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buf, scratch.scripts[b]);
            hb_buffer_set_language(buf, hb_language_get_default());
            hb_shape(face.Shaper(), buf, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
            const size_t first = out.glyphs.size();
            out.glyphs.resize(first + count);
            ShapedGlyph* dst = out.glyphs.data() + first;
            for (unsigned g = 0; g < count; ++g)
            {
                const uint32_t cluster = std::clamp<uint32_t>(info[g].cluster, uint32_t(b), uint32_t(e - 1));
                dst[g] = {info[g].codepoint,
                          cluster,
                          faceIndex,
                          float(pos[g].x_advance) * em,
                          float(pos[g].x_offset) * em,
                          float(pos[g].y_offset) * em};
                out.advance[cluster] += float(pos[g].x_advance) * em;
                out.clusterStart[cluster] = 1;
            }
        }
        run.glyphEnd = uint32_t(out.glyphs.size());
        out.runs.push_back(run);
        b = e;
    }
}

const ShapedText& TextShaper::Shape(Font& font, std::string_view text)
{
    const uint64_t key = Key(text);
    if (auto it = font.m_Shaped.find(key); it != font.m_Shaped.end() && it->second->text == text)
        return *it->second;
    if (font.m_Shaped.size() >= MAX_SHAPED_TEXTS || font.m_ShapedGlyphs > MAX_SHAPED_CHARS)
        font.ClearShapeCache();
    auto& slot = font.m_Shaped[key];
    if (!slot && !font.m_SpareShapes.empty())
    {
        slot = std::move(font.m_SpareShapes.back());
        font.m_SpareShapes.pop_back();
    }
    if (!slot)
        slot = std::make_unique<ShapedText>();
    else
        font.m_ShapedGlyphs -= std::min(font.m_ShapedGlyphs, slot->chars.size());
    ShapeInto(font, text, *slot);
    font.m_ShapedGlyphs += slot->chars.size();
    return *slot;
}

} // namespace engine
