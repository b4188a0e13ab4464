// The path functions of the script helper `Util`: its `DataPath`, `AppContentPath(async)` and
// `GetRelativePath()`, on the same folder rules as the settings record. `Util` forwards to these.
#pragma once

#include <string>

namespace Tessary
{

class UtilPaths
{
public:
    static std::string DataPath();
    static std::string AppContentPath(bool async);
    static std::string GetRelativePath();
};

} // namespace Tessary
