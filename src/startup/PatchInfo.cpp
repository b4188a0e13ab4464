/*
 * Parses a JSON patch description once, in the constructor, and answers questions about it
 * afterwards. The constructor keeps the whole object and a separate copy of its list, and the
 * getters read these two without changing them. Absent values read as 0, while values of the wrong
 * kind raise engine::Error. The last part registers the class by name with its keys and methods.
 */
#include "startup/PatchInfo.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"

#include <cmath>

namespace Tessary
{

namespace
{

// Null gives 0 and a fraction is cut towards zero, so 7.9 becomes 7 and -7.9 becomes -7. A digit
// string such as "12" is refused.
int WholeNumber(const nlohmann::json& value, const char* what)
{
    if (value.is_null())
        return 0;
    if (value.is_number())
        return int(std::trunc(value.get<double>()));
    throw engine::Error(std::string("patch description: ") + what + " is not a number");
}

} // namespace

PatchInfo::PatchInfo(const std::string& jsonStr)
{
    // With exceptions switched off, malformed text gives a discarded value, which the object test
    // below refuses just as it does an array or a plain number.
    patchInfo = nlohmann::json::parse(jsonStr, nullptr, false);
    if (!patchInfo.is_object())
        throw engine::Error("patch description is not a JSON object");
    auto it = patchInfo.find(KEY_PATCH_LIST);
    if (it != patchInfo.end() && it->is_array())
        patchList = *it;
}

int PatchInfo::getPatchListCount() const
{
    return patchList.is_array() ? int(patchList.size()) : 0;
}

int PatchInfo::getPatchIdAt(int index) const
{
    if (!patchList.is_array() || index < 0 || size_t(index) >= patchList.size())
        throw engine::Error("patch list has no entry " + std::to_string(index));
    const nlohmann::json& entry = patchList[size_t(index)];
    // An empty entry still holds its place in the count, so it reads as id 0 instead of raising an
    // error.
    if (entry.is_null() || (entry.is_object() && entry.empty()))
        return 0;
    if (!entry.is_object())
        throw engine::Error("patch list entry " + std::to_string(index) + " is not an object");
    auto it = entry.find(KEY_SUB_PID);
    return it == entry.end() ? 0 : WholeNumber(*it, KEY_SUB_PID);
}

int PatchInfo::getCurPatchId() const
{
    auto it = patchInfo.find(KEY_P_ID);
    return it == patchInfo.end() ? 0 : WholeNumber(*it, KEY_P_ID);
}

void PatchInfo::printInfo() const
{
    engine::Log::Info("path list count:{}, cur pid:{}", getPatchListCount(), getCurPatchId());
}

TESSARY_REFLECT(PatchInfo)
{
    using namespace engine::reflect;
    Register<PatchInfo>("PatchInfo")
        .Constant("KEY_PATCH_LIST", PatchInfo::KEY_PATCH_LIST)
        .Constant("KEY_SUB_PID", PatchInfo::KEY_SUB_PID)
        .Constant("KEY_P_ID", PatchInfo::KEY_P_ID)
        .Constant("KEY_HOST_CDN", PatchInfo::KEY_HOST_CDN)
        .Constant("KEY_HOST", PatchInfo::KEY_HOST)
        .Constant("KEY_PATCH_PATH", PatchInfo::KEY_PATCH_PATH)
        .Constant("KEY_GIT_HASH", PatchInfo::KEY_GIT_HASH)
        .Constant("KEY_CHANNEL", PatchInfo::KEY_CHANNEL)
        .Method("getPatchListCount", &PatchInfo::getPatchListCount)
        .Method("getPatchIdAt", &PatchInfo::getPatchIdAt, {"index"})
        .Method("getCurPatchId", &PatchInfo::getCurPatchId)
        .Method("printInfo", &PatchInfo::printInfo);
}

} // namespace Tessary
