#pragma once
// Textures and meshes made and destroyed through the object registry, and a scoped change of the
// capability record.
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/objects/Object.h"

// An object that records the mesh messages it receives ("<message> <mesh name>"), optionally
// leaving the mesh's user list while it handles one.
class MeshUserRecorder;
void RegisterMeshUserRecorderClass() noexcept;

class TestTexture
{
public:
    TestTexture()
        : m_Texture(static_cast<Texture2D*>(
              Object::Produce(Texture2D::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread)))
    {
    }
    TestTexture(int32_t width, int32_t height, int32_t format, bool mips = false) : TestTexture()
    {
        m_Texture->InitTexture(width, height, format, mips ? Texture2D::kMipmapMask : 0, 1, -1);
    }
    ~TestTexture()
    {
        if (m_Texture != nullptr)
            DeleteObjectInternal(m_Texture);
    }
    TestTexture(const TestTexture&) = delete;
    TestTexture& operator=(const TestTexture&) = delete;

    Texture2D* operator->() const { return m_Texture; }
    Texture2D& operator*() const { return *m_Texture; }
    Texture2D* get() const { return m_Texture; }

private:
    Texture2D* m_Texture;
};

class TestMesh
{
public:
    TestMesh()
        : m_Mesh(static_cast<Mesh*>(
              Object::Produce(Mesh::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread)))
    {
    }
    ~TestMesh()
    {
        if (m_Mesh != nullptr)
            DeleteObjectInternal(m_Mesh);
    }
    TestMesh(const TestMesh&) = delete;
    TestMesh& operator=(const TestMesh&) = delete;
    Mesh* operator->() const { return m_Mesh; }
    Mesh& operator*() const { return *m_Mesh; }
    // Deletes the mesh before the holder goes, for tests of what its users see.
    void Destroy()
    {
        DeleteObjectInternal(m_Mesh);
        m_Mesh = nullptr;
    }

private:
    Mesh* m_Mesh;
};

// Sets the record's fields for one test and puts the defaults back afterwards.
class ScopedCaps
{
public:
    ScopedCaps() : m_Caps(*GetGraphicsCaps())
    {
        m_MaxTextureSize = m_Caps.maxTextureSize;
        m_Npot = m_Caps.npotTextureSupport;
        m_TextureStorage = m_Caps.gles.hasTextureStorage;
        std::memcpy(m_Support, m_Caps.textureFormatSupport, sizeof(m_Support));
    }
    ~ScopedCaps()
    {
        m_Caps.maxTextureSize = m_MaxTextureSize;
        m_Caps.npotTextureSupport = m_Npot;
        m_Caps.gles.hasTextureStorage = m_TextureStorage;
        std::memcpy(m_Caps.textureFormatSupport, m_Support, sizeof(m_Support));
    }
    GraphicsCaps* operator->() { return &m_Caps; }

private:
    GraphicsCaps& m_Caps;
    int32_t m_MaxTextureSize;
    int32_t m_Npot;
    bool m_TextureStorage;
    bool m_Support[kGraphicsCapsTextureFormatCount];
};
