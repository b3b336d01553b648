#pragma once
// What the file tests share: a fresh file system around a temporary folder of their own, small
// file helpers that go straight to the operating system (so a fault of the code under test cannot
// hide in the check), and a capture of what reaches the console.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>

#include "Runtime/content/FileSystem.h"
#include "Runtime/core/log/LogAssert.h"

class TemporaryFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vemro-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        CreateFileSystem();
        GetFileSystem()->SetCurrentDirectory(m_Root.c_str());
    }
    void TearDown() override
    {
        DestroyFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }

    // The absolute path of a name inside the temporary folder.
    std::string Path(const std::string& name) const { return name.empty() ? m_Root : m_Root + "/" + name; }

    void WriteFile(const std::string& name, const std::string& contents) const
    {
        std::ofstream out(Path(name), std::ios::binary);
        out << contents;
    }
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void MakeDirectory(const std::string& name) const { std::filesystem::create_directories(Path(name)); }
    void MakeSymlink(const std::string& target, const std::string& name) const
    {
        ASSERT_EQ(symlink(target.c_str(), Path(name).c_str()), 0);
    }
    bool IsDirectoryOnDisk(const std::string& name) const
    {
        return std::filesystem::is_directory(Path(name));
    }
    bool ExistsOnDisk(const std::string& name) const
    {
        return std::filesystem::exists(std::filesystem::symlink_status(Path(name)));
    }

    std::string m_Root;
};

// Collects the console text while it lives; one at a time.
class ConsoleText
{
public:
    ConsoleText()
    {
        Text().clear();
        SetConsoleLogHook(&Hook);
    }
    ~ConsoleText() { SetConsoleLogHook(nullptr); }
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;

    std::string Get()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Text();
    }

private:
    static std::string& Text()
    {
        static std::string text;
        return text;
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static bool Hook(int, const char* format, va_list args)
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof(buffer), format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Text() += buffer;
        return false;
    }
};
