// The frame the player draws from the sample bundle, against a reference drawn here from the same
// scene description with plain OpenGL ES calls: a program, buffers and matrices of this test's own,
// none of the engine's. Both pictures are 1334 x 750, rows top first.
//
// The reference is what the scene's cameras must show: every mesh renderer on a layer the camera
// sees, with its unlit colour or texture, over the camera's background colour. The scene also holds
// a mesh behind the camera and one on a layer outside the culling mask, both in a red no other
// material uses, so that either one drawn shows as red pixels.
//
// To look at the reference: VEMRO_REFERENCE_PNG=/tmp/reference.png build/dev/Player/vemro_player_frame_tests
// writes it there.
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport/ChildProcess.h"
#include "TestSupport/TempFolder.h"
#include "tools/datafolder/DataFolderBuilder.h"
#include "tools/datafolder/SceneBuilder.h"

namespace
{
// The player's frames show what the cameras draw once the forward render loop draws mesh
// renderers; until then the camera loop leaves the back buffer as it was and the comparison below
// cannot hold.
constexpr bool kCamerasDrawTheFrame = true;

using vemro_test::ChildExit;
using vemro_test::ChildProcess;

constexpr double kFrameRunBound = 60.0;
constexpr int kScreenWidth = 1334;
constexpr int kScreenHeight = 750;

struct Picture
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // rows top first

    std::array<int, 4> At(int x, int y) const
    {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    size_t CountNear(const std::array<int, 3>& rgb, int tolerance) const
    {
        size_t count = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (std::abs(rgba[i] - rgb[0]) <= tolerance && std::abs(rgba[i + 1] - rgb[1]) <= tolerance &&
                std::abs(rgba[i + 2] - rgb[2]) <= tolerance)
                ++count;
        return count;
    }
};

bool ReadPng(const std::string& path, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return read;
}

void WritePng(const std::string& path, const Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(picture.width);
    image.height = uint32_t(picture.height);
    image.format = PNG_FORMAT_RGBA;
    EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr)) << path;
}

std::string SampleSceneText()
{
    std::ifstream in(std::string(VEMRO_SOURCE_DIR) + "/Player/SampleScene.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int ToByte(float value)
{
    return int(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Column-major 4x4 matrices, as GL takes them.
struct Matrix
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }
    Matrix operator*(const Matrix& other) const
    {
        Matrix out;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                    sum += At(r, k) * other.At(k, c);
                out.At(r, c) = sum;
            }
        return out;
    }
};

Matrix Translation(const float t[3])
{
    Matrix out;
    for (int i = 0; i < 3; ++i)
        out.At(i, 3) = t[i];
    return out;
}

Matrix Scaling(const float s[3])
{
    Matrix out;
    for (int i = 0; i < 3; ++i)
        out.At(i, i) = s[i];
    return out;
}

// The turn about one axis (0 x, 1 y, 2 z) that a quaternion of that angle about it makes.
Matrix AxisRotation(int axis, float degrees)
{
    const float radians = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    Matrix out;
    out.At(a, a) = c;
    out.At(a, b) = -s;
    out.At(b, a) = s;
    out.At(b, b) = c;
    return out;
}

// Turned about z first, then x, then y.
Matrix EulerRotation(const float degrees[3])
{
    return AxisRotation(1, degrees[1]) * AxisRotation(0, degrees[0]) * AxisRotation(2, degrees[2]);
}

Matrix LocalMatrix(const datafolder::SceneObject& object)
{
    return Translation(object.position) * EulerRotation(object.rotation) * Scaling(object.scale);
}

Matrix WorldMatrix(const std::vector<datafolder::SceneObject>& objects, int index)
{
    Matrix world = LocalMatrix(objects[size_t(index)]);
    for (int parent = objects[size_t(index)].parent; parent >= 0; parent = objects[size_t(parent)].parent)
        world = LocalMatrix(objects[size_t(parent)]) * world;
    return world;
}

// The inverse of a rotation and translation (the camera carries no scale).
Matrix RigidInverse(const Matrix& m)
{
    Matrix out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.At(r, c) = m.At(c, r);
    for (int r = 0; r < 3; ++r)
        out.At(r, 3) = -(out.At(r, 0) * m.At(0, 3) + out.At(r, 1) * m.At(1, 3) + out.At(r, 2) * m.At(2, 3));
    return out;
}

// The camera looks down its +z; GL's eye space looks down -z.
Matrix ViewProjection(const datafolder::SceneObject& camera, const Matrix& cameraWorld, float aspect)
{
    Matrix flip;
    flip.At(2, 2) = -1.0f;
    const float f = 1.0f / std::tan(camera.fieldOfView * 3.14159265358979f / 360.0f);
    const float n = camera.nearClip, far = camera.farClip;
    Matrix projection;
    projection.At(0, 0) = f / aspect;
    projection.At(1, 1) = f;
    projection.At(2, 2) = (far + n) / (n - far);
    projection.At(2, 3) = 2.0f * far * n / (n - far);
    projection.At(3, 2) = -1.0f;
    projection.At(3, 3) = 0.0f;
    return projection * flip * RigidInverse(cameraWorld);
}

const char kReferenceVertex[] = R"(#version 300 es
uniform highp mat4 u_Matrix;
in highp vec3 a_Position;
in highp vec2 a_UV;
out highp vec2 v_UV;
void main() { v_UV = a_UV; gl_Position = u_Matrix * vec4(a_Position, 1.0); }
)";

const char kReferenceFragment[] = R"(#version 300 es
precision mediump float;
uniform mediump vec4 u_Color;
uniform bool u_Textured;
uniform mediump sampler2D u_Texture;
in highp vec2 v_UV;
out mediump vec4 o_Color;
void main() { o_Color = u_Textured ? texture(u_Texture, v_UV) : u_Color; }
)";

// The samples per pixel of the player's back buffer. The sample bundle lists no graphics APIs, so
// the player runs OpenGL ES 2, where Mesa offers no multisampled back buffer whatever the quality
// level's anti-aliasing asks.
int BackBufferSamples()
{
    return 0;
}

// A surfaceless EGL context of its own with a colour and depth framebuffer of the screen's size,
// multisampled as the player's back buffer is and resolved into a plain one that is read back.
class ReferenceDrawer
{
public:
    ReferenceDrawer()
    {
        const auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
            return;
        m_Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_Display == EGL_NO_DISPLAY || !eglInitialize(m_Display, nullptr, nullptr) ||
            !eglBindAPI(EGL_OPENGL_ES_API))
            return;
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        m_Context = eglCreateContext(m_Display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (m_Context == EGL_NO_CONTEXT ||
            !eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context))
            return;
        const int samples = BackBufferSamples();
        glGenRenderbuffers(3, m_Renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, kScreenWidth, kScreenHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, kScreenWidth,
                                         kScreenHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[2]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kScreenWidth, kScreenHeight);
        glGenFramebuffers(2, m_Framebuffers);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[1]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[2]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return;
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return;
        m_Program = LinkProgram();
        m_Ready = m_Program != 0;
    }
    ~ReferenceDrawer()
    {
        if (m_Context == EGL_NO_CONTEXT)
            return;
        if (m_Program != 0)
            glDeleteProgram(m_Program);
        glDeleteFramebuffers(2, m_Framebuffers);
        glDeleteRenderbuffers(3, m_Renderbuffers);
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_Display, m_Context);
    }
    ReferenceDrawer(const ReferenceDrawer&) = delete;
    ReferenceDrawer& operator=(const ReferenceDrawer&) = delete;

    bool IsReady() const { return m_Ready; }

    // What the description's first camera shows. With `ignoreCullingMask` every mesh renderer is
    // drawn whatever its layer.
    Picture Draw(const datafolder::SceneDescription& scene, bool ignoreCullingMask = false)
    {
        Picture picture;
        int cameraIndex = -1;
        for (size_t i = 0; i < scene.objects.size() && cameraIndex < 0; ++i)
            if (scene.objects[i].camera)
                cameraIndex = int(i);
        if (!m_Ready || cameraIndex < 0)
            return picture;
        const datafolder::SceneObject& camera = scene.objects[size_t(cameraIndex)];
        const Matrix viewProjection = ViewProjection(camera, WorldMatrix(scene.objects, cameraIndex),
                                                     float(kScreenWidth) / float(kScreenHeight));

        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[0]);
        glViewport(0, 0, kScreenWidth, kScreenHeight);
        glClearColor(camera.background[0], camera.background[1], camera.background[2], camera.background[3]);
        glClearDepthf(1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUseProgram(m_Program);

        std::vector<GLuint> textures(scene.textures.size());
        glGenTextures(GLsizei(textures.size()), textures.data());
        for (size_t k = 0; k < scene.textures.size(); ++k)
        {
            const std::vector<uint8_t> pixels = datafolder::SceneTexturePixels(scene.textures[k]);
            glBindTexture(GL_TEXTURE_2D, textures[k]);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, scene.textures[k].width, scene.textures[k].height, 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }

        for (size_t i = 0; i < scene.objects.size(); ++i)
        {
            const datafolder::SceneObject& object = scene.objects[i];
            if (object.mesh.empty() ||
                (!ignoreCullingMask && (camera.cullingMask & (1u << object.layer)) == 0))
                continue;
            const auto mesh =
                std::find_if(scene.meshes.begin(), scene.meshes.end(),
                             [&](const datafolder::SceneMesh& m) { return m.name == object.mesh; });
            const auto material =
                std::find_if(scene.materials.begin(), scene.materials.end(),
                             [&](const datafolder::SceneMaterial& m) { return m.name == object.material; });
            const Matrix matrix = viewProjection * WorldMatrix(scene.objects, int(i));
            glUniformMatrix4fv(glGetUniformLocation(m_Program, "u_Matrix"), 1, GL_FALSE, matrix.m);
            glUniform4fv(glGetUniformLocation(m_Program, "u_Color"), 1, material->color);
            glUniform1i(glGetUniformLocation(m_Program, "u_Textured"), material->textured ? 1 : 0);
            glUniform1i(glGetUniformLocation(m_Program, "u_Texture"), 0);
            if (material->textured)
            {
                const auto texture = std::find_if(scene.textures.begin(), scene.textures.end(),
                                                  [&](const datafolder::SceneTexture& t)
                                                  { return t.name == material->texture; });
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, textures[size_t(texture - scene.textures.begin())]);
            }
            DrawMesh(mesh->shape);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffers[0]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Framebuffers[1]);
        glBlitFramebuffer(0, 0, kScreenWidth, kScreenHeight, 0, 0, kScreenWidth, kScreenHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[1]);
        glFinish();

        picture.width = kScreenWidth;
        picture.height = kScreenHeight;
        std::vector<uint8_t> bottomFirst(size_t(kScreenWidth) * kScreenHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kScreenWidth, kScreenHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
        picture.rgba.resize(bottomFirst.size());
        const size_t row = size_t(kScreenWidth) * 4;
        for (int y = 0; y < kScreenHeight; ++y)
            std::copy_n(&bottomFirst[size_t(kScreenHeight - 1 - y) * row], row,
                        &picture.rgba[size_t(y) * row]);
        glDeleteTextures(GLsizei(textures.size()), textures.data());
        return picture;
    }

private:
    static GLuint Compile(GLenum stage, const char* source)
    {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (compiled == 0)
        {
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    }

    static GLuint LinkProgram()
    {
        const GLuint vertex = Compile(GL_VERTEX_SHADER, kReferenceVertex);
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kReferenceFragment);
        if (vertex == 0 || fragment == 0)
            return 0;
        const GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glBindAttribLocation(program, 0, "a_Position");
        glBindAttribLocation(program, 1, "a_UV");
        glLinkProgram(program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked == 0)
        {
            glDeleteProgram(program);
            return 0;
        }
        return program;
    }

    static void DrawMesh(datafolder::SceneMeshShape shape)
    {
        std::vector<float> positions, uv;
        std::vector<uint16_t> indices;
        datafolder::SceneMeshGeometry(shape, positions, uv, indices);
        GLuint buffers[3];
        glGenBuffers(3, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(float)), positions.data(),
                     GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uv.size() * sizeof(float)), uv.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(1);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(3, buffers);
    }

    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    GLuint m_Renderbuffers[3] = {0, 0, 0}; // multisampled colour and depth, resolved colour
    GLuint m_Framebuffers[2] = {0, 0};     // drawn into, resolved into
    GLuint m_Program = 0;
    bool m_Ready = false;
};

// Runs the player for three frames on the sample bundle; the third frame's picture, empty when it
// is missing.
Picture ThirdFrame(vemro_test::TempFolder& folder, std::string& output)
{
    const std::string out = folder.Path("frames");
    const ChildExit result = ChildProcess::Run({VEMRO_PLAYER, "--frames", "3", "--dump-frames", out},
                                               std::string(), kFrameRunBound);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    output = result.out;
    Picture picture;
    EXPECT_TRUE(ReadPng(out + "/frame-000003.png", picture)) << result.out;
    return picture;
}

// The red only the two meshes that must stay out of the frame wear.
std::array<int, 3> AbsentMeshRed(const datafolder::SceneDescription& scene)
{
    for (const datafolder::SceneMaterial& material : scene.materials)
        if (material.name == "SignalRed")
            return {ToByte(material.color[0]), ToByte(material.color[1]), ToByte(material.color[2])};
    ADD_FAILURE() << "the sample scene lost its SignalRed material";
    return {-1000, -1000, -1000};
}

class SampleSceneFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        std::string error;
        ASSERT_TRUE(datafolder::ParseSceneDescription(SampleSceneText(), m_Scene, error)) << error;
        ASSERT_TRUE(m_Drawer.IsReady()) << "no OpenGL ES 3 context on Mesa for the reference";
    }

    datafolder::SceneDescription m_Scene;
    ReferenceDrawer m_Drawer;
};

TEST_F(SampleSceneFrame, ReferenceShowsEveryVisibleMaterialOverTheBackgroundAndNoHiddenMesh)
{
    const Picture reference = m_Drawer.Draw(m_Scene);
    ASSERT_EQ(reference.width, kScreenWidth);
    if (const char* path = std::getenv("VEMRO_REFERENCE_PNG"))
        WritePng(path, reference);

    const datafolder::SceneObject& camera = m_Scene.objects[0];
    ASSERT_TRUE(camera.camera);
    const std::array<int, 3> background = {ToByte(camera.background[0]), ToByte(camera.background[1]),
                                           ToByte(camera.background[2])};
    const std::array<int, 4> topLeft = reference.At(0, 0);
    EXPECT_EQ((std::array<int, 3>{topLeft[0], topLeft[1], topLeft[2]}), background)
        << "the sky above the stands";
    const size_t pixels = size_t(kScreenWidth) * kScreenHeight;
    EXPECT_LT(reference.CountNear(background, 0), pixels * 3 / 4)
        << "the meshes cover a good part of the frame";
    // Each unlit colour shows, and both colours of the checker texture.
    for (const datafolder::SceneMaterial& material : m_Scene.materials)
    {
        if (material.textured || material.name == "SignalRed")
            continue;
        const std::array<int, 3> rgb = {ToByte(material.color[0]), ToByte(material.color[1]),
                                        ToByte(material.color[2])};
        EXPECT_GT(reference.CountNear(rgb, 1), size_t(500)) << material.name;
    }
    ASSERT_FALSE(m_Scene.textures.empty());
    for (const uint8_t* color : {m_Scene.textures[0].colors[0], m_Scene.textures[0].colors[1]})
        EXPECT_GT(reference.CountNear({color[0], color[1], color[2]}, 2), size_t(500))
            << int(color[0]) << "," << int(color[1]) << "," << int(color[2]);
    EXPECT_EQ(reference.CountNear(AbsentMeshRed(m_Scene), 40), 0u) << "a hidden mesh was drawn";
}

// The red check above can fail: with the culling mask ignored, the banner on the left-out layer
// shows in front of everything.
TEST_F(SampleSceneFrame, ReferenceShowsTheMaskedBannerOnlyWhenTheMaskIsIgnored)
{
    const Picture everything = m_Drawer.Draw(m_Scene, true);
    ASSERT_EQ(everything.width, kScreenWidth);
    EXPECT_GT(everything.CountNear(AbsentMeshRed(m_Scene), 0), size_t(10000));
}

// A quad straight ahead of a camera fills the middle of the picture with its colour, upright: the
// matrices the reference is drawn with, checked on a scene small enough to reason about.
TEST_F(SampleSceneFrame, ReferenceDrawsAQuadAheadOfTheCameraWhereItStands)
{
    datafolder::SceneDescription small;
    std::string error;
    ASSERT_TRUE(datafolder::ParseSceneDescription(
        "@mesh Q: quad\n@material Green: colour 0,1,0,1\n@material Blue: colour 0,0,1,1\n"
        "Eye | camera fov=90 near=0.5 far=10 clear=0,0,0,1 position=0,0,-2\n"
        "Ahead | mesh=Q material=Green scale=2,2,1\n"
        // Above the centre and nearer: covers the top middle, in front of the green quad.
        "Upper | mesh=Q material=Blue position=0,0.5,-1 scale=0.5,0.5,1\n"
        "Behind | mesh=Q material=Blue position=0,0,-3 scale=5,5,1\n",
        small, error))
        << error;
    const Picture picture = m_Drawer.Draw(small);
    ASSERT_EQ(picture.width, kScreenWidth);
    const int cx = kScreenWidth / 2, cy = kScreenHeight / 2;
    // At 2 units with a 90-degree view the green quad spans half the height around the centre.
    EXPECT_EQ(picture.At(cx, cy + kScreenHeight / 8), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(picture.At(cx, cy - kScreenHeight / 4), (std::array<int, 4>{0, 0, 255, 255})) << "top is up";
    EXPECT_EQ(picture.At(cx, cy + kScreenHeight / 3), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(picture.At(5, 5), (std::array<int, 4>{0, 0, 0, 255})) << "the quad behind the camera";
}

// The scene's cameras, meshes, shaders, materials and texture load and render three frames without
// a word of failure, and the third frame is dumped at the screen's size.
TEST_F(SampleSceneFrame, PlayerRendersTheSceneForThreeFramesWithoutReportingAFault)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::string output;
    const Picture frame = ThirdFrame(folder, output);
    EXPECT_EQ(frame.width, kScreenWidth);
    EXPECT_EQ(frame.height, kScreenHeight);
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        for (const char* fault : {"rror", "ailed", "nvalid", "not be loaded", "missing"})
            EXPECT_TRUE(line.find(fault) == std::string::npos || line.find("GL_") != std::string::npos)
                << line;
}

TEST_F(SampleSceneFrame, ThirdFrameMatchesTheReference)
{
    if (!kCamerasDrawTheFrame)
        GTEST_SKIP() << "cameras do not draw mesh renderers until the forward render loop is in";
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::string output;
    const Picture frame = ThirdFrame(folder, output);
    // Two loop passes run before the display link fires, so the third frame is the fifth pass: the
    // sample script destroys its game object in its fifth update, before that pass draws.
    datafolder::SceneDescription shown = m_Scene;
    for (datafolder::SceneObject& object : shown.objects)
        if (std::find(object.scripts.begin(), object.scripts.end(), "SampleBehaviour") != object.scripts.end())
            object.mesh.clear();
    const Picture reference = m_Drawer.Draw(shown);
    ASSERT_EQ(frame.width, reference.width);
    ASSERT_EQ(frame.height, reference.height);

    const int w = frame.width, h = frame.height;
    double total = 0.0;
    size_t farOff = 0;
    for (size_t pixel = 0; pixel < size_t(w) * size_t(h); ++pixel)
    {
        int worst = 0;
        for (int c = 0; c < 4; ++c)
        {
            const int difference =
                std::abs(int(frame.rgba[pixel * 4 + c]) - int(reference.rgba[pixel * 4 + c]));
            total += difference;
            worst = std::max(worst, difference);
        }
        farOff += worst > 8 ? 1 : 0;
    }
    EXPECT_LE(total / (double(w) * h * 4), 0.5) << "mean difference per channel";
    EXPECT_LE(double(farOff) / (double(w) * h), 0.005) << farOff << " pixels off by more than 8";
    EXPECT_EQ(frame.CountNear(AbsentMeshRed(m_Scene), 40), 0u) << "a hidden mesh was drawn";
}
} // namespace
