// Small file helpers shared by the file helper tests.
#pragma once

#include "files/Bytes.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Tessary::test
{

using engine::testing::TempFolder;

// Creates the parent folders first, because opening a stream does not, and replaces any earlier
// content. Binary mode keeps line ends as given.
inline void WriteFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Copies by length, so zero bytes are kept.
inline Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}
inline std::string ToText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// True when the command is on the search path.
inline bool HasTool(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Gives the raw status of std::system: 0 is success, but on POSIX another value is a wait status,
// not the exit code.
inline int Run(const std::string& command)
{
    return std::system(command.c_str());
}

} // namespace Tessary::test
