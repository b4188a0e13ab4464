// The OpenAL Soft and libsndfile entry points the sound code calls, as pointers filled when sound is
// first needed: a run that plays and loads no sound maps neither library nor the codecs and audio
// backends they bring with them. Inside namespace engine the pointers hide the libraries' own
// declarations, so the sound code calls alSourcePlay(...) as it would call the library. An entry
// point the sound code starts to use goes into a list below (until then the link fails on it).
#pragma once

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <string>

#define TESSARY_OPENAL_FUNCTIONS(X)                                                                          \
    X(alBufferData)                                                                                          \
    X(alDeferUpdatesSOFT)                                                                                    \
    X(alDeleteBuffers)                                                                                       \
    X(alDeleteSources)                                                                                       \
    X(alDistanceModel)                                                                                       \
    X(alDopplerFactor)                                                                                       \
    X(alGenBuffers)                                                                                          \
    X(alGenSources)                                                                                          \
    X(alGetError)                                                                                            \
    X(alGetSourcei)                                                                                          \
    X(alIsExtensionPresent)                                                                                  \
    X(alListenerfv)                                                                                          \
    X(alProcessUpdatesSOFT)                                                                                  \
    X(alSourcePause)                                                                                         \
    X(alSourcePlay)                                                                                          \
    X(alSourceQueueBuffers)                                                                                  \
    X(alSourceStop)                                                                                          \
    X(alSourceUnqueueBuffers)                                                                                \
    X(alSourcef)                                                                                             \
    X(alSourcefv)                                                                                            \
    X(alSourcei)                                                                                             \
    X(alcCloseDevice)                                                                                        \
    X(alcCreateContext)                                                                                      \
    X(alcDestroyContext)                                                                                     \
    X(alcGetIntegerv)                                                                                        \
    X(alcLoopbackOpenDeviceSOFT)                                                                             \
    X(alcMakeContextCurrent)                                                                                 \
    X(alcOpenDevice)                                                                                         \
    X(alcRenderSamplesSOFT)

#define TESSARY_SNDFILE_FUNCTIONS(X)                                                                         \
    X(sf_close)                                                                                              \
    X(sf_command)                                                                                            \
    X(sf_error)                                                                                              \
    X(sf_error_number)                                                                                       \
    X(sf_open_virtual)                                                                                       \
    X(sf_readf_short)                                                                                        \
    X(sf_seek)                                                                                               \
    X(sf_strerror)

namespace engine
{

#define TESSARY_SOUND_POINTER(name) inline decltype(&::name) name = nullptr;
TESSARY_OPENAL_FUNCTIONS(TESSARY_SOUND_POINTER)
TESSARY_SNDFILE_FUNCTIONS(TESSARY_SOUND_POINTER)
#undef TESSARY_SOUND_POINTER

// Open the mixer's and the decoder's library (once each) and fill their pointers. False, with the
// reason in `error`, when the library or an entry point is missing; later calls give the same answer.
// The first failure of each is also logged once, so a machine without them hears why in one line.
bool LoadOpenAl(std::string& error);
bool LoadSndfile(std::string& error);

} // namespace engine
