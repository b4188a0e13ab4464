// The table of every close-up by name, read from and written to the close-up file. One per
// process, made and loaded from the default file when first asked for. Close-up players hold the
// table's curves and share them.
#pragma once

#include "cutscene/CloseupCurve.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace game
{

class CloseupLoader
{
public:
    static constexpr const char* FILE_IN_APPLICATION = "/Game/Res/Builds/Data/Closeup_data.json";

    // The application data folder followed by FILE_IN_APPLICATION, fixed when first asked for.
    static const std::string& DefaultFile();
    // The loader, made and loaded from DefaultFile() on the first call. A damaged file is logged;
    // the loader then keeps what it read before the damage.
    static CloseupLoader& GetInstance();
    // Forgets the loader and the default file (tests, restarts); later calls start afresh.
    static void ResetInstance();

    void LoadFromDefaultFile();
    // Replaces the table by the file's content. A missing file, or one that is not a JSON array,
    // leaves the table as it was (logged). An entry of the wrong shape, or a name given twice,
    // stops loading with an engine::Error; the curves before it stay.
    void LoadFromFile(const std::string& file);
    // The same for a file's text already read; `file` names it in messages.
    void LoadFromText(const std::string& text, const std::string& file);
    void SaveToDefaultFile() const;
    // Writes the whole table (creating the folder), through a temporary file renamed over the old
    // one, so a failed write leaves the old file whole. engine::Error when it cannot.
    void SaveToFile(const std::string& file) const;

    // Stores the curve under its name, unless the name is taken and `overwrite` is false (logged).
    void AddCurve(std::shared_ptr<CloseupCurve> newCurve, bool overwrite);
    void RemoveCurve(const std::string& name);
    bool ContainCurve(const std::string& name) const;
    // A refused rename (the new name taken, no overwrite) leaves the curve where and as it was.
    void RenameCurve(const std::string& oldName, const std::string& newName, bool overwrite);
    std::vector<std::string> GetAllNames() const;
    // Null for an unknown name.
    std::shared_ptr<CloseupCurve> GetCurveByName(const std::string& name) const;
    int Count() const { return int(m_Order.size()); }

    // The file's text for the current table.
    std::string WriteText() const;

private:
    void Store(std::shared_ptr<CloseupCurve> curve);
    void Clear();

    // Table order is the order names arrived in; the index finds a name's place. The key is kept
    // apart from the curve's own name, which its holders may change.
    std::vector<std::pair<std::string, std::shared_ptr<CloseupCurve>>> m_Order;
    std::unordered_map<std::string, size_t> m_Index;

    static inline std::unique_ptr<CloseupLoader> m_Instance;
};

} // namespace game
