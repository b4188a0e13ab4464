// A host notification travelling through the facade: a name and an optional body of any type.
#pragma once

#include <any>
#include <string>
#include <utility>

namespace Tessary
{

class Message
{
public:
    Message() = default;
    explicit Message(std::string name, std::any body = {}) : m_Name(std::move(name)), m_Body(std::move(body))
    {
    }

    const std::string& GetName() const { return m_Name; }
    const std::any& GetBody() const { return m_Body; }
    bool HasBody() const { return m_Body.has_value(); }
    // The body as T, or null when there is none or it holds another type.
    template <typename T> const T* BodyAs() const { return std::any_cast<T>(&m_Body); }

private:
    std::string m_Name;
    std::any m_Body;
};

} // namespace Tessary
