// A work item of the download worker: the kind of work and its parameters (for a download: the URL,
// the local path and, optionally, the digest the file must have).
#pragma once
#include <any>
#include <string>
#include <vector>

namespace Tessary
{

class ThreadEvent
{
public:
    std::string Key;
    std::vector<std::any> evParams;
};

} // namespace Tessary
