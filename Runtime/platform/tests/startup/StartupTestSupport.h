#pragma once
// Runs a whole start-up or shut-down in a child process (they touch process-wide state and may end
// the process), and writes the data folders the player boots from with the data-folder builder.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/EngineStartup.h"
#include "tools/datafolder/DataFolderBuilder.h"

struct ChildResult
{
    int exitCode;       // 128 + signal number when the child was killed
    std::string output; // standard output and error, interleaved as written
};

// These start-ups run without the shell, which is what selects the rendering API: the device
// creation gets the OpenGL ES device from the tests' factory instead.
inline GfxDevice* CreateStartupTestGfxDevice(GfxDeviceRenderer)
{
    GfxDeviceGLES* device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES20);
    device->Init();
    return device;
}

// Runs body in a forked child whose standard output and error go to a file; a body that returns
// ends the child with status 0.
template <class Body>
ChildResult RunInChild(Body body)
{
    std::fflush(stdout);
    std::fflush(stderr);
    char path[] = "/tmp/vemro_startup_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {-1, "cannot create the output file"};
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(fd, 1);
        dup2(fd, 2);
        SetRealGfxDeviceFactoryForTests(&CreateStartupTestGfxDevice);
        body();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    unlink(path);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {code, text.str()};
}

// One line of the child's order log.
inline void Note(const char* what)
{
    std::printf("@ %s\n", what);
    std::fflush(stdout);
}

// The order-log lines of a child's output, without the engine's own text.
inline std::vector<std::string> NotedLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("@ ", 0) == 0)
            lines.push_back(line.substr(2));
    return lines;
}

// The engine's module classes, the settings managers and the preload data among them. The start-up,
// shell and shut-down tests install it under this name.
inline void RegisterStartupStandIns()
{
    RegisterEngineModuleClasses();
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

struct DataFolderContents
{
    bool managers = true;       // "globalgamemanagers"
    bool playerSettings = true; // its slot 0
    bool preloadData = true;    // "globalgamemanagers.assets"
};

// A new application folder with the data folder "Data" inside; returns the application path.
inline std::string MakeApplicationFolder(const DataFolderContents& contents)
{
    char pattern[] = "/tmp/vemro_app_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr)
        return std::string();
    const std::string app = made;
    const std::string data = app + "/Data";
    mkdir(data.c_str(), 0755);

    datafolder::Options options;
    options.typeTrees = false;
    if (contents.managers)
    {
        std::vector<datafolder::ManagerObject> managers;
        for (const datafolder::ManagerObject& manager : datafolder::DefaultGlobalManagers())
            if (manager.slot != ManagerContext::kPlayerSettings || contents.playerSettings)
                managers.push_back(manager);
        WriteFile(data + "/globalgamemanagers",
                  datafolder::MakeGlobalGameManagers(managers, options).Build());
    }
    if (contents.preloadData)
        WriteFile(data + "/globalgamemanagers.assets",
                  datafolder::MakeGlobalGameManagers({datafolder::DefaultPreloadData()}, options).Build());
    return app;
}

inline void RemoveApplicationFolder(const std::string& app)
{
    std::error_code ignored;
    std::filesystem::remove_all(app, ignored);
}
