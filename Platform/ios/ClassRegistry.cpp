#include "Platform/ios/ClassRegistry.h"

#include <cstring>

namespace host
{

HostClass::HostClass(const ClassDescription& description, std::string framework)
    : m_Name(description.name ? description.name : ""), m_Framework(std::move(framework)),
      m_Create(description.create), m_Shared(description.shared)
{
}

std::unique_ptr<HostObject> HostClass::CreateInstance() const
{
    return m_Create ? m_Create() : nullptr;
}

HostObject* HostClass::SharedInstance() const
{
    return m_Shared ? m_Shared() : nullptr;
}

struct FrameworkRegistry
{
    std::vector<std::unique_ptr<HostClass>> programClasses;
    // In installation order; removed frameworks stay, marked absent, so that pointers to them live on.
    std::vector<std::unique_ptr<Framework>> frameworks;

    static FrameworkRegistry& Get()
    {
        static FrameworkRegistry registry;
        return registry;
    }

    Framework* Find(const char* path)
    {
        if (!path)
            return nullptr;
        for (const std::unique_ptr<Framework>& framework : frameworks)
            if (framework->Path() == path)
                return framework.get();
        return nullptr;
    }

    void Install(const FrameworkDescription& description)
    {
        if (Framework* existing = Find(description.path.c_str()))
            existing->Reinstall(description);
        else
            frameworks.push_back(std::unique_ptr<Framework>(new Framework(description)));
    }

    void Remove(const char* path)
    {
        if (Framework* framework = Find(path))
        {
            framework->m_Loaded = false;
            framework->m_Present = false;
        }
    }

    const HostClass* FindLoadedClass(const char* name) const
    {
        for (const std::unique_ptr<Framework>& framework : frameworks)
        {
            if (!framework->m_Loaded)
                continue;
            for (const std::unique_ptr<HostClass>& cls : framework->m_Classes)
                if (cls->Name() == name)
                    return cls.get();
        }
        return nullptr;
    }

    void* FindLoadedFunction(const char* name) const
    {
        for (const std::unique_ptr<Framework>& framework : frameworks)
        {
            if (!framework->m_Loaded)
                continue;
            for (const FunctionDescription& function : framework->m_Description.functions)
                if (function.name && std::strcmp(function.name, name) == 0)
                    return function.address;
        }
        return nullptr;
    }
};

Framework::Framework(const FrameworkDescription& description)
{
    Reinstall(description);
}

void Framework::Reinstall(const FrameworkDescription& description)
{
    m_Description = description;
    m_Classes.clear();
    for (const ClassDescription& cls : description.classes)
        m_Classes.push_back(std::make_unique<HostClass>(cls, description.path));
    m_Loaded = false;
    m_Present = true;
}

Framework* Framework::WithPath(const char* path) noexcept
{
    Framework* framework = FrameworkRegistry::Get().Find(path);
    return framework && framework->m_Present ? framework : nullptr;
}

bool Framework::Load() noexcept
{
    if (m_Present)
        m_Loaded = true;
    return m_Loaded;
}

void Framework::Unload() noexcept
{
    m_Loaded = false;
}

const HostClass* Framework::ClassNamed(const char* name) const noexcept
{
    if (!m_Loaded || name == nullptr)
        return nullptr;
    for (const std::unique_ptr<HostClass>& cls : m_Classes)
        if (cls->Name() == name)
            return cls.get();
    return nullptr;
}

bool RegisterClass(const ClassDescription& description) noexcept
{
    if (!description.name || !*description.name)
        return false;
    FrameworkRegistry& registry = FrameworkRegistry::Get();
    for (const std::unique_ptr<HostClass>& cls : registry.programClasses)
        if (cls->Name() == description.name)
            return false;
    registry.programClasses.push_back(std::make_unique<HostClass>(description, std::string()));
    return true;
}

void UnregisterClass(const char* name) noexcept
{
    if (!name)
        return;
    std::vector<std::unique_ptr<HostClass>>& classes = FrameworkRegistry::Get().programClasses;
    for (auto it = classes.begin(); it != classes.end(); ++it)
    {
        if ((*it)->Name() == name)
        {
            classes.erase(it);
            return;
        }
    }
}

const HostClass* ClassFromName(const char* name) noexcept
{
    if (!name)
        return nullptr;
    FrameworkRegistry& registry = FrameworkRegistry::Get();
    for (const std::unique_ptr<HostClass>& cls : registry.programClasses)
        if (cls->Name() == name)
            return cls.get();
    return registry.FindLoadedClass(name);
}

std::unique_ptr<HostObject> CreateInstanceOfClass(const char* name)
{
    const HostClass* cls = ClassFromName(name);
    return cls ? cls->CreateInstance() : nullptr;
}

void* FunctionFromName(const char* name) noexcept
{
    return name ? FrameworkRegistry::Get().FindLoadedFunction(name) : nullptr;
}

void InstallFramework(const FrameworkDescription& description)
{
    FrameworkRegistry::Get().Install(description);
}

void RemoveFramework(const char* path) noexcept
{
    FrameworkRegistry::Get().Remove(path);
}

} // namespace host
