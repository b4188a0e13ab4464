/*
 * Publishes the host's message names and the progress record through reflection, taking the values
 * from the same constants the C++ side uses, so the texts are spelled in one place.
 */
#include "startup/NotiConst.h"

#include "engine/reflect/Registry.h"

namespace Tessary
{

TESSARY_REFLECT(NotiConst)
{
    using namespace engine::reflect;
    Register<NotiConst>("NotiConst")
        .Constant("START_UP", NotiConst::START_UP)
        .Constant("DISPATCH_MESSAGE", NotiConst::DISPATCH_MESSAGE)
        .Constant("UPDATE_MESSAGE", NotiConst::UPDATE_MESSAGE)
        .Constant("UPDATE_EXTRACT", NotiConst::UPDATE_EXTRACT)
        .Constant("UPDATE_DOWNLOAD", NotiConst::UPDATE_DOWNLOAD)
        .Constant("UPDATE_PROGRESS", NotiConst::UPDATE_PROGRESS)
        .Constant("REBOOT_GAME", NotiConst::REBOOT_GAME)
        .Constant("LOADING_START", NotiConst::LOADING_START)
        .Constant("LOADING_PROGRESS", NotiConst::LOADING_PROGRESS)
        .Constant("LOADING_END", NotiConst::LOADING_END);
    // The nested struct is registered under its short name, and its fields keep their C++ names.
    Register<MsgProgress>("MsgProgress")
        .Field("notice", &MsgProgress::notice)
        .Field("progress", &MsgProgress::progress);
}

} // namespace Tessary
