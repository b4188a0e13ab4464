// The EGL and OpenGL ES entry points the renderer calls, as pointers that LoadGles fills from the
// driver libraries when the first device starts: a run that never draws does not load them, nor
// what they bring with them. Inside namespace engine the pointers hide the libraries' own
// declarations, so the drawing code calls glClear(...) as it would call the library. An entry
// point the renderer starts to use goes into the list below (until then the link fails on it).
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <string>

// X stands for a macro that takes one name, so a single list serves both the pointer definitions
// below and the lookups in LoadGles. X(eglGetError) becomes a pointer named eglGetError here, and
// there a search of the EGL library for that name which fills it. An entry must be a function the
// EGL headers declare, since its type is taken from that declaration. One name that is not found
// makes LoadGles fail as a whole, so an optional extension does not belong here:
// GraphicsDevice::Start asks eglGetProcAddress for eglGetPlatformDisplayEXT and handles null
// itself.
#define TESSARY_EGL_FUNCTIONS(X)                                                                             \
    X(eglBindAPI)                                                                                            \
    X(eglChooseConfig)                                                                                       \
    X(eglCreateContext)                                                                                      \
    X(eglGetError)                                                                                           \
    X(eglGetProcAddress)                                                                                     \
    X(eglInitialize)                                                                                         \
    X(eglMakeCurrent)

// These names are searched in the OpenGL ES library, after the EGL list has been found in full, so
// an EGL function placed here would be looked for in the wrong library. The order decides only
// which missing name is met first. Each line but the last ends in a backslash, which a new entry
// has to keep for the macro to go on. Finding them all says nothing about the version of the
// context: glBlitFramebuffer and glGenSamplers need OpenGL ES 3, which GraphicsDevice::Start asks
// for or checks once the pointers are filled.
#define TESSARY_GLES_FUNCTIONS(X)                                                                            \
    X(glActiveTexture)                                                                                       \
    X(glAttachShader)                                                                                        \
    X(glBindBuffer)                                                                                          \
    X(glBindFramebuffer)                                                                                     \
    X(glBindRenderbuffer)                                                                                    \
    X(glBindSampler)                                                                                         \
    X(glBindTexture)                                                                                         \
    X(glBindVertexArray)                                                                                     \
    X(glBlendFuncSeparate)                                                                                   \
    X(glBlitFramebuffer)                                                                                     \
    X(glBufferData)                                                                                          \
    X(glClear)                                                                                               \
    X(glClearColor)                                                                                          \
    X(glClearDepthf)                                                                                         \
    X(glCompileShader)                                                                                       \
    X(glCreateProgram)                                                                                       \
    X(glCreateShader)                                                                                        \
    X(glCullFace)                                                                                            \
    X(glDeleteFramebuffers)                                                                                  \
    X(glDeleteProgram)                                                                                       \
    X(glDeleteRenderbuffers)                                                                                 \
    X(glDeleteShader)                                                                                        \
    X(glDeleteTextures)                                                                                      \
    X(glDepthFunc)                                                                                           \
    X(glDepthMask)                                                                                           \
    X(glDisable)                                                                                             \
    X(glDisableVertexAttribArray)                                                                            \
    X(glDrawArrays)                                                                                          \
    X(glDrawElements)                                                                                        \
    X(glEnable)                                                                                              \
    X(glEnableVertexAttribArray)                                                                             \
    X(glFramebufferRenderbuffer)                                                                             \
    X(glFramebufferTexture2D)                                                                                \
    X(glFrontFace)                                                                                           \
    X(glGenBuffers)                                                                                          \
    X(glGenFramebuffers)                                                                                     \
    X(glGenRenderbuffers)                                                                                    \
    X(glGenSamplers)                                                                                         \
    X(glGenTextures)                                                                                         \
    X(glGenVertexArrays)                                                                                     \
    X(glGetActiveUniform)                                                                                    \
    X(glGetIntegerv)                                                                                         \
    X(glGetProgramInfoLog)                                                                                   \
    X(glGetProgramiv)                                                                                        \
    X(glGetShaderInfoLog)                                                                                    \
    X(glGetShaderiv)                                                                                         \
    X(glGetString)                                                                                           \
    X(glGetUniformLocation)                                                                                  \
    X(glLinkProgram)                                                                                         \
    X(glPixelStorei)                                                                                         \
    X(glReadPixels)                                                                                          \
    X(glRenderbufferStorage)                                                                                 \
    X(glRenderbufferStorageMultisample)                                                                      \
    X(glSamplerParameteri)                                                                                   \
    X(glScissor)                                                                                             \
    X(glShaderSource)                                                                                        \
    X(glTexImage2D)                                                                                          \
    X(glTexParameteri)                                                                                       \
    X(glTexSubImage2D)                                                                                       \
    X(glUniform1f)                                                                                           \
    X(glUniform1i)                                                                                           \
    X(glUniform2f)                                                                                           \
    X(glUniform3f)                                                                                           \
    X(glUniform3fv)                                                                                          \
    X(glUniform4f)                                                                                           \
    X(glUniform4fv)                                                                                          \
    X(glUniformMatrix3x4fv)                                                                                  \
    X(glUniformMatrix4fv)                                                                                    \
    X(glUseProgram)                                                                                          \
    X(glVertexAttribPointer)                                                                                 \
    X(glViewport)

namespace engine
{

// The leading :: picks the library's own declaration, so the pointer gets its exact signature and
// a wrong argument fails to compile as in a direct call. That declaration is named only inside
// decltype, which is not evaluated, so no reference to the library is left for the linker. For
// glClear the result is inline decltype(&::glClear) glClear = nullptr. Being inline, the variable
// is one object shared by the source files that include this header, which is why one LoadGles
// serves them all.
#define TESSARY_GLES_POINTER(name) inline decltype(&::name) name = nullptr;
// The pointers are null from the start, before static constructors run, and must not be called
// until LoadGles has returned true. After a failed load, those found before the missing name may
// be set while the rest remain null, so go by the result of LoadGles and not by testing a pointer.
// The hiding works by name lookup from inside namespace engine: code outside it that writes
// glClear(...) means the library's function and not this pointer.
TESSARY_EGL_FUNCTIONS(TESSARY_GLES_POINTER)
TESSARY_GLES_FUNCTIONS(TESSARY_GLES_POINTER)
#undef TESSARY_GLES_POINTER

// Opens the EGL and OpenGL ES libraries (once) and fills every pointer. False, with the reason in
// `error`, when a library or an entry point is missing; later calls give the same answer.
bool LoadGles(std::string& error);

} // namespace engine
