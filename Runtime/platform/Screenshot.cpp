#include "Runtime/platform/Screenshot.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/platform/SystemInfo.h"

namespace
{
struct ScreenshotJob
{
    core::string path;
    dynamic_array<uint8_t> rgba{kMemNewDelete}; // bottom row first; freed by the writer thread
    int width = 0;
    int height = 0;
};

bool DeviceScreenshotReadback(int x, int y, int width, int height, uint8_t* rgba) noexcept
{
    return IsGfxDevice() && GetGfxDevice().CaptureScreenshot(x, y, width, height, rgba);
}

bool ScreenManagerScreenSize(int& width, int& height) noexcept
{
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return false;
    width = int(screen->GetWidth());
    height = int(screen->GetHeight());
    return true;
}

ScreenshotScreenSize gScreenshotScreenSize = &ScreenManagerScreenSize;
core::string gScreenshotPath;
bool gScreenshotRequested = false;
int gScreenshotSuperSize = 0;
ScreenshotReadback gScreenshotReadback = &DeviceScreenshotReadback;
ScreenshotFrameRender gScreenshotFrameRender = nullptr;
core::string gScreenshotFolder;
bool gScreenshotFolderSet = false;
Thread* gScreenshotWriter = nullptr;

// Handed to the writer thread, which frees it.
intptr_t WriteScreenshotJob(void* userData)
{
    ScreenshotJob* job = static_cast<ScreenshotJob*>(userData);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    if (!EncodeScreenshotPNG(job->rgba.data(), job->width, job->height, png) ||
        !WriteBytesToFile(png.data(), png.size(), job->path))
        ErrorString(FormatString("Failed to store screen shot (%s)", job->path.c_str()).c_str());
    VEMRO_DELETE(job, kMemNewDelete);
    return 0;
}

void WritePngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushPngBytes(png_structp) {}

// A file name that stays inside the documents folder.
bool IsSafeScreenshotName(const core::string& name) noexcept
{
    if (name.empty())
        return false;
    // Each component between separators; ".." alone climbs out.
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i)
    {
        if (i < name.size() && name[i] != '/' && name[i] != '\\')
            continue;
        if (i - start == 2 && name[start] == '.' && name[start + 1] == '.')
            return false;
        start = i + 1;
    }
    return true;
}

void ClearScreenshotRequest() noexcept
{
    gScreenshotRequested = false;
    gScreenshotPath.clear();
}
} // namespace

void SetScreenshotReadback(ScreenshotReadback readback) noexcept
{
    gScreenshotReadback = readback != nullptr ? readback : &DeviceScreenshotReadback;
}

void SetScreenshotScreenSize(ScreenshotScreenSize size) noexcept
{
    gScreenshotScreenSize = size != nullptr ? size : &ScreenManagerScreenSize;
}

void SetScreenshotFrameRender(ScreenshotFrameRender render) noexcept
{
    gScreenshotFrameRender = render;
}

void SetScreenshotFolder(const core::string& folder) noexcept
{
    // Putting the default back frees the storage: the global outlives the memory manager at exit.
    if (folder.empty())
        gScreenshotFolder.clear();
    else
        gScreenshotFolder = folder;
    gScreenshotFolderSet = !folder.empty();
}

bool EncodeScreenshotPNG(const uint8_t* rgba, int width, int height, dynamic_array<uint8_t>& out) noexcept
{
    if (rgba == nullptr || width <= 0 || height <= 0)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    dynamic_array<uint8_t> row(kMemTempAlloc);
    row.resize_uninitialized(size_t(width) * 3);
    // libpng reports failures by jumping back here; nothing with a destructor is created below.
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, &WritePngBytes, &FlushPngBytes);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The frame was read bottom row first; the file starts at the top.
    for (int y = height - 1; y >= 0; --y)
    {
        const uint8_t* source = rgba + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x)
        {
            row[size_t(x) * 3 + 0] = source[x * 4 + 0];
            row[size_t(x) * 3 + 1] = source[x * 4 + 1];
            row[size_t(x) * 3 + 2] = source[x * 4 + 2];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

void RequestScreenshot(const core::string& fileName, int superSize) noexcept
{
    if (!IsSafeScreenshotName(fileName))
    {
        ErrorString(
            FormatString("Screen shot name '%s' is not a file in the documents folder", fileName.c_str())
                .c_str());
        return;
    }
    const core::string folder = gScreenshotFolderSet ? gScreenshotFolder : PlatformGetDocumentsFolder();
    gScreenshotPath = AppendPathName(folder, fileName);
    gScreenshotRequested = true;
    gScreenshotSuperSize = std::clamp(superSize, 0, int(kMaxScreenshotSuperSize));
}

bool IsScreenshotRequested() noexcept
{
    return gScreenshotRequested;
}

void CaptureScreenshot() noexcept
{
    if (!gScreenshotRequested)
        return;
    int width = 0;
    int height = 0;
    if (!gScreenshotScreenSize(width, height))
        width = height = 0;
    int factor = gScreenshotSuperSize;
    // A factor whose image cannot be held is lowered until it can.
    while (factor >= 2 && uint64_t(factor) * uint64_t(factor) * uint64_t(width) * uint64_t(height) * 4u >
                              uint64_t(kMaxScreenshotBytes))
        --factor;
    if (factor != gScreenshotSuperSize && gScreenshotSuperSize >= 2)
        WarningString(FormatString("Screen shot super size lowered from %d to %d to fit in memory",
                                   gScreenshotSuperSize, factor)
                          .c_str());

    ScreenshotJob* job = VEMRO_NEW(ScreenshotJob, kMemNewDelete)();
    job->path = gScreenshotPath;
    bool captured = width > 0 && height > 0;
    if (captured && factor < 2)
    {
        job->width = width;
        job->height = height;
        job->rgba.resize_uninitialized(size_t(width) * size_t(height) * 4);
        captured = gScreenshotReadback(0, 0, width, height, job->rgba.data());
    }
    else if (captured)
    {
        job->width = width * factor;
        job->height = height * factor;
        job->rgba.resize_uninitialized(size_t(job->width) * size_t(job->height) * 4);
        dynamic_array<uint8_t> tile(kMemTempAlloc);
        tile.resize_uninitialized(size_t(width) * size_t(height) * 4);
        for (int l = 0; l < factor && captured; ++l)
            for (int i = 0; i < factor && captured; ++i)
            {
                if (gScreenshotFrameRender != nullptr)
                    gScreenshotFrameRender(i, l, factor);
                captured = gScreenshotReadback(0, 0, width, height, tile.data());
                for (int y = 0; y < height && captured; ++y)
                    for (int x = 0; x < width; ++x)
                        std::memcpy(&job->rgba[(size_t(y * factor + l) * size_t(job->width) +
                                                size_t(x * factor + i)) *
                                               4],
                                    &tile[(size_t(y) * size_t(width) + size_t(x)) * 4], 4);
            }
    }
    if (!captured)
    {
        // A single failed tile drops the whole request, as a failed single read does.
        ErrorString("Failed to capture screen shot");
        VEMRO_DELETE(job, kMemNewDelete);
        ClearScreenshotRequest();
        return;
    }

    WaitForScreenshotWriter();
    gScreenshotWriter = VEMRO_NEW(Thread, kMemThread)();
    gScreenshotWriter->Run(&WriteScreenshotJob, job);
    ClearScreenshotRequest();
}

void WaitForScreenshotWriter() noexcept
{
    if (gScreenshotWriter == nullptr)
        return;
    gScreenshotWriter->WaitForExit(true);
    VEMRO_DELETE(gScreenshotWriter, kMemThread);
    gScreenshotWriter = nullptr;
}

bool ScreenshotService::IsPending() noexcept
{
    return IsScreenshotRequested();
}

void ScreenshotService::Capture(ScreenshotReadback readBound) noexcept
{
    if (readBound == nullptr)
    {
        CaptureScreenshot();
        return;
    }
    const ScreenshotReadback configured = gScreenshotReadback;
    gScreenshotReadback = readBound;
    CaptureScreenshot();
    gScreenshotReadback = configured;
}
