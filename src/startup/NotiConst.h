// The names of every host message, shared with the scripts so both sides send and recognise the
// same texts, and the progress record the extraction sends to the loading view.
#pragma once
#include <string>

namespace Tessary
{

class NotiConst
{
public:
    static constexpr const char* START_UP = "StartUp";
    static constexpr const char* DISPATCH_MESSAGE = "DispatchMessage";
    static constexpr const char* UPDATE_MESSAGE = "UpdateMessage";
    static constexpr const char* UPDATE_EXTRACT = "UpdateExtract";
    static constexpr const char* UPDATE_DOWNLOAD = "UpdateDownload";
    static constexpr const char* UPDATE_PROGRESS = "UpdateProgress";
    static constexpr const char* REBOOT_GAME = "RebootGame";
    static constexpr const char* LOADING_START = "LoadingStart";
    static constexpr const char* LOADING_PROGRESS = "LoadingProgress";
    static constexpr const char* LOADING_END = "LoadingEnd";

    // Body of "LoadingProgress": the text to show and the fraction done.
    struct MsgProgress
    {
        std::string notice;
        float progress = 0.0f;
    };
};

using MsgProgress = NotiConst::MsgProgress;

} // namespace Tessary
