// A notification of the download worker, handed to the main thread: a name and a value.
#pragma once
#include <any>
#include <string>
#include <utility>

namespace Tessary
{

class NotiData
{
public:
    NotiData(std::string name, std::any param) : evName(std::move(name)), evParam(std::move(param)) {}

    std::string evName;
    std::any evParam;
};

} // namespace Tessary
