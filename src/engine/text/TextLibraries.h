// The FreeType, HarfBuzz, FriBidi and libunibreak entry points the text code calls, as pointers
// filled when the first font is read or the first text shaped: a run that shows no text maps none
// of them, nor what they bring with them (GLib, Graphite, Brotli, PCRE2). Inside namespace engine
// the pointers hide the libraries' own declarations, so the text code calls hb_shape(...) as it would
// call the library. An entry point the text code starts to use goes into a list below (until then
// the link fails on it).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>
#include <linebreak.h>

#include <string>

#define TESSARY_FREETYPE_FUNCTIONS(X)                                                                        \
    X(FT_Done_Face)                                                                                          \
    X(FT_Get_Char_Index)                                                                                     \
    X(FT_Init_FreeType)                                                                                      \
    X(FT_Load_Glyph)                                                                                         \
    X(FT_New_Face)                                                                                           \
    X(FT_New_Memory_Face)                                                                                    \
    X(FT_Render_Glyph)                                                                                       \
    X(FT_Select_Charmap)                                                                                     \
    X(FT_Select_Size)                                                                                        \
    X(FT_Set_Pixel_Sizes)

#define TESSARY_HARFBUZZ_FUNCTIONS(X)                                                                        \
    X(hb_buffer_add_utf32)                                                                                   \
    X(hb_buffer_clear_contents)                                                                              \
    X(hb_buffer_create)                                                                                      \
    X(hb_buffer_destroy)                                                                                     \
    X(hb_buffer_get_glyph_infos)                                                                             \
    X(hb_buffer_get_glyph_positions)                                                                         \
    X(hb_buffer_set_direction)                                                                               \
    X(hb_buffer_set_language)                                                                                \
    X(hb_buffer_set_script)                                                                                  \
    X(hb_face_destroy)                                                                                       \
    X(hb_face_get_upem)                                                                                      \
    X(hb_face_set_upem)                                                                                      \
    X(hb_font_create)                                                                                        \
    X(hb_font_destroy)                                                                                       \
    X(hb_font_get_glyph_h_advance)                                                                           \
    X(hb_font_set_scale)                                                                                     \
    X(hb_ft_face_create_referenced)                                                                          \
    X(hb_language_get_default)                                                                               \
    X(hb_shape)                                                                                              \
    X(hb_unicode_funcs_get_default)                                                                          \
    X(hb_unicode_script)

#define TESSARY_FRIBIDI_FUNCTIONS(X)                                                                         \
    X(fribidi_get_bidi_types)                                                                                \
    X(fribidi_get_bracket_types)                                                                             \
    X(fribidi_get_par_embedding_levels_ex)

#define TESSARY_UNIBREAK_FUNCTIONS(X)                                                                        \
    X(init_linebreak)                                                                                        \
    X(set_linebreaks_utf32)

namespace engine
{

#define TESSARY_TEXT_POINTER(name) inline decltype(&::name) name = nullptr;
TESSARY_FREETYPE_FUNCTIONS(TESSARY_TEXT_POINTER)
TESSARY_HARFBUZZ_FUNCTIONS(TESSARY_TEXT_POINTER)
TESSARY_FRIBIDI_FUNCTIONS(TESSARY_TEXT_POINTER)
TESSARY_UNIBREAK_FUNCTIONS(TESSARY_TEXT_POINTER)
#undef TESSARY_TEXT_POINTER

// Opens the four libraries (once) and fills every pointer. False, with the reason in `error`, when
// one of them or an entry point is missing; later calls give the same answer. The first failure is
// also logged once: text then stays blank, and the run goes on.
bool LoadTextLibraries(std::string& error);

} // namespace engine
