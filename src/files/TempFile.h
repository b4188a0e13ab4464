// Temporary files beside their final name, so a file is written whole and then renamed into place.
#pragma once

#include <string>

namespace Tessary
{

class TempFile
{
public:
    // Creates a new file in `folder` with the usual permissions (the process's mask applies) and returns
    // its descriptor, or -1 with errno set; `path` receives its name.
    static int Create(const std::string& folder, std::string& path);
};

} // namespace Tessary
