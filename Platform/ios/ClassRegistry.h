#pragma once
// Run-time class lookup by name, and the optional system frameworks that bring classes and
// functions of their own.
//
// The shell chooses some classes by name (its application delegate, replaceable transports) and
// probes optional frameworks (Metal, GameKit, GameController, AdSupport) before it uses them. None of
// those frameworks exists on this machine, so by default every probe answers "not there" and the
// calling code takes its unsupported path. A test installs a framework to make one present.
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

namespace host
{

// Every object the host creates by class name derives from this, so that a caller can ask with
// dynamic_cast whether the object implements the interface it needs, as a caller on the phone asks
// whether an object answers a selector.
class HostObject
{
public:
    HostObject() = default;
    virtual ~HostObject() = default;
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;
};

using ClassFactory = std::unique_ptr<HostObject> (*)();
// The class's one shared instance (the "shared manager" of a framework class); owned by the class.
using SharedInstanceGetter = HostObject* (*)();

struct ClassDescription
{
    const char* name;
    ClassFactory create;         // null: the class cannot be instantiated
    SharedInstanceGetter shared; // null: the class has no shared instance
};

struct FunctionDescription
{
    const char* name;
    void* address;
};

class HostClass
{
public:
    HostClass(const ClassDescription& description, std::string framework);
    HostClass(const HostClass&) = delete;
    HostClass& operator=(const HostClass&) = delete;

    const std::string& Name() const noexcept { return m_Name; }
    // The path of the framework that brings the class; empty for the program's own classes.
    const std::string& Framework() const noexcept { return m_Framework; }
    // Null when the class has no factory.
    std::unique_ptr<HostObject> CreateInstance() const;
    // Null when the class has no shared instance.
    HostObject* SharedInstance() const;

private:
    std::string m_Name;
    std::string m_Framework;
    ClassFactory m_Create;
    SharedInstanceGetter m_Shared;
};

// Classes of the program itself are always visible. False when the name is already taken.
bool RegisterClass(const ClassDescription& description) noexcept;
void UnregisterClass(const char* name) noexcept;

// The class of that name: the program's own first, then those of the loaded frameworks in the order
// the frameworks were installed. Null when no visible class has the name.
const HostClass* ClassFromName(const char* name) noexcept;
// A new instance of the named class; null when the class is not visible or cannot be instantiated.
std::unique_ptr<HostObject> CreateInstanceOfClass(const char* name);

// A function of a loaded framework, looked up the way a symbol is looked up in the main program's
// handle. Null when no loaded framework exports it.
void* FunctionFromName(const char* name) noexcept;

// What a present framework brings.
struct FrameworkDescription
{
    std::string path; // "/System/Library/Frameworks/<Name>.framework"
    std::vector<ClassDescription> classes;
    std::vector<FunctionDescription> functions;
};

// Makes a framework present (replacing what an earlier installation at the same path brought). Its
// classes and functions become visible once it is loaded.
void InstallFramework(const FrameworkDescription& description);
// Makes the framework at the path absent again: it is unloaded and no longer found. Framework objects
// handed out earlier stay valid.
void RemoveFramework(const char* path) noexcept;

class Framework
{
public:
    // The framework at the path; null when none is present there. The same object for the same path.
    static Framework* WithPath(const char* path) noexcept;

    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    const std::string& Path() const noexcept { return m_Description.path; }
    // True once loaded (loading twice is harmless). False when the framework was removed.
    bool Load() noexcept;
    void Unload() noexcept;
    bool IsLoaded() const noexcept { return m_Loaded; }
    bool IsPresent() const noexcept { return m_Present; }
    // classNamed: the framework's own class of that name; null while unloaded or when it has none.
    const HostClass* ClassNamed(const char* name) const noexcept;

private:
    friend struct FrameworkRegistry;
    explicit Framework(const FrameworkDescription& description);
    void Reinstall(const FrameworkDescription& description);

    FrameworkDescription m_Description;
    std::vector<std::unique_ptr<HostClass>> m_Classes;
    bool m_Loaded = false;
    bool m_Present = true;
};

} // namespace host
