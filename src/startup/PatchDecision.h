// The patch folder decision of the startup, apart from the files it reads and deletes: from the
// packaged description and the device's record it finds the base folder and what is stale.
#pragma once
#include <optional>
#include <string>

namespace Tessary
{

struct PatchDecision
{
    bool hasDescription = false;
    int baseId = 0;  // B of the description
    int patchId = 0; // P of the description
    // The folder name (a base id) under the data folder to delete with everything in it.
    std::optional<int> deleteBase;
    // Why the record was set aside (it then counts as absent); empty when it was usable or empty.
    std::string recordProblem;

    // engine::Error with a clear text for a description that is not an object with whole-number
    // "B_ID" and "P_ID" (numbers or digit strings), or with a negative id. A damaged record counts as
    // absent: the device is taken to hold the packaged ids.
    static PatchDecision Decide(const std::string& description, const std::string& record);

    // A whole number from a JSON number or a digit string; nothing for anything else.
    static std::optional<int> WholeNumberOf(const std::string& jsonValueText);
};

} // namespace Tessary
