// A frame-rate and device read-out drawn with the immediate-mode GUI: the measured rate (or a text
// the scripts put in `str`), memory and processor count, processor type.
#pragma once

#include "engine/scene/Component.h"

#include <string>

namespace game
{

class ShowFps : public engine::Component
{
public:
    float f_UpdateInterval = 0.5f;
    // When not empty, shown instead of the measured rate.
    static inline std::string str;

    // Switches the world's GUI pass on.
    void Awake() override;
    // First-frame step: starts the interval and reads the device facts.
    void Start() override;
    void Update() override;
    void OnImmediateGui() override;

    float Fps() const { return f_Fps; }
    // The three lines as drawn.
    std::string FpsText() const;
    std::string MemText() const;
    std::string CpuText() const;

private:
    float f_LastInterval = 0.0f;
    int i_Frames = 0;
    float f_Fps = 0.0f;
    int mem = 0;
    int proCount = 0;
    std::string cpuType;
};

} // namespace game
