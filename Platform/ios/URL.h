#pragma once
// URLs as the platform's URL loading layer takes them: parsed once into their components, with
// the text they were made from kept as the absolute string. Parsing follows RFC 3986 (through
// libcurl's URL parser); the components stay as written (percent-encoded), except the user and the
// password, which are decoded because they are sent as they are.
//
// Immutable once made; any thread.
#include <optional>
#include <string>

namespace host
{

class URL
{
public:
    // Nothing when the text is not an absolute URL.
    static std::optional<URL> WithString(const std::string& text);

    const std::string& AbsoluteString() const noexcept { return m_Absolute; }
    const std::string& Scheme() const noexcept { return m_Scheme; }
    const std::string& Host() const noexcept { return m_Host; }
    // Empty when the URL names no port.
    const std::string& Port() const noexcept { return m_Port; }
    const std::string& Path() const noexcept { return m_Path; }
    const std::optional<std::string>& Query() const noexcept { return m_Query; }
    const std::optional<std::string>& Fragment() const noexcept { return m_Fragment; }
    const std::optional<std::string>& User() const noexcept { return m_User; }
    const std::optional<std::string>& Password() const noexcept { return m_Password; }
    bool IsFileURL() const noexcept;
    // The local path of a file URL, percent-decoded; empty for other URLs.
    std::string FilePath() const;

private:
    std::string m_Absolute;
    std::string m_Scheme;
    std::string m_Host;
    std::string m_Port;
    std::string m_Path;
    std::optional<std::string> m_Query;
    std::optional<std::string> m_Fragment;
    std::optional<std::string> m_User;
    std::optional<std::string> m_Password;
};

// Decodes %XX escapes; other bytes are kept. A malformed escape is kept as written.
std::string PercentDecode(const std::string& text);

} // namespace host
