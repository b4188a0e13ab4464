// A fresh folder under the system's temporary folder for one test, removed with its contents at
// the end, and the check that a write left none of its temporary files behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace engine::testing
{

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessary-test-XXXXXX").string();
        m_Path = ::mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// True when a file being written whole (its ".tessary-part" temporary) is still somewhere below
// `folder`.
inline bool AnyTempLeft(const std::string& folder)
{
    std::error_code ec;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
        if (e.path().string().find(".tessary-part") != std::string::npos)
            return true;
    return false;
}

} // namespace engine::testing
