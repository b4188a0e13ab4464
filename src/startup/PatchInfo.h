// Reader of the full patch description "patch_info.json": its patch list and current patch id.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace Tessary
{

class PatchInfo
{
public:
    static constexpr const char* KEY_PATCH_LIST = "PATCH_LIST";
    static constexpr const char* KEY_SUB_PID = "pid";
    static constexpr const char* KEY_P_ID = "P_ID";
    static constexpr const char* KEY_HOST_CDN = "HOST_CDN";
    static constexpr const char* KEY_HOST = "HOST";
    static constexpr const char* KEY_PATCH_PATH = "PATCH_PATH";
    static constexpr const char* KEY_GIT_HASH = "GIT_HASH";
    static constexpr const char* KEY_CHANNEL = "CHANNEL";

    PatchInfo() = default;
    // engine::Error when the text is not a JSON object.
    explicit PatchInfo(const std::string& jsonStr);

    int getPatchListCount() const;
    // engine::Error when the entry is not an object (or the index is out of range).
    int getPatchIdAt(int index) const;
    int getCurPatchId() const;
    void printInfo() const;

    nlohmann::json patchInfo = nlohmann::json::object();
    nlohmann::json patchList; // null when the description has no list
};

} // namespace Tessary
