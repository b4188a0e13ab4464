// The exception type of the content pipeline and the file helpers: one clear text, no codes.
#pragma once

#include <fmt/format.h>
#include <stdexcept>
#include <string>

namespace engine
{

class Error : public std::runtime_error
{
public:
    explicit Error(const std::string& text) : std::runtime_error(text) {}

    template <typename... Args>
    explicit Error(fmt::format_string<Args...> format, Args&&... args)
        : std::runtime_error(fmt::format(format, std::forward<Args>(args)...))
    {
    }
};

} // namespace engine
