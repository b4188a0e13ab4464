// Whole-file text reads for scripts; the behaviour behind `Util.GetFileText`.
#pragma once

#include <string>

namespace Tessary
{

class TextFiles
{
public:
    // The whole text of the file; engine::Error when it is missing or unreadable.
    static std::string GetFileText(const std::string& path);
};

} // namespace Tessary
