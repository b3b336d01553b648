#include "ScriptApi/Display.h"

#include <mutex>

#include "Platform/morlat/Arithmetic.h"
#include "Platform/morlat/Exception.h"
#include "ScriptApi/EventField.h"
#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)(void*, int32_t*, int32_t*)> gDisplayCallRenderingExt(
    "VemroEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)");
WrapperSlot<void (*)(void*, int32_t*, int32_t*)>
    gDisplayCallSystemExt("VemroEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)");
WrapperSlot<int32_t (*)(int32_t, int32_t, int32_t*, int32_t*)> gDisplayCallRelativeMouseAt(
    "VemroEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)");

using DisplayArray = morlat::Array<morlat::Ref<Display>>;

std::once_flag gDisplayListMade;

// (width, height) of the display, both 0 when native code writes nothing.
struct Extent
{
    int32_t width = 0;
    int32_t height = 0;
};
Extent ExtentOf(WrapperSlot<void (*)(void*, int32_t*, int32_t*)>& slot, intptr_t nativeDisplay)
{
    Extent extent;
    slot.Get()(reinterpret_cast<void*>(nativeDisplay), &extent.width, &extent.height);
    return extent;
}
} // namespace

morlat::Ref<DisplayArray> Display::displays;
morlat::Ref<Display> Display::_mainDisplay;
morlat::Ref<Display::DisplaysUpdatedDelegate> Display::onDisplaysUpdated;

void Display::EnsureDisplayList()
{
    std::call_once(gDisplayListMade,
                   []
                   {
                       morlat::Ref<DisplayArray> list = DisplayArray::New(1);
                       list[0] = morlat::New<Display>();
                       displays = list;
                       _mainDisplay = list[0];
                   });
}

int32_t Display::get_renderingWidth()
{
    return ExtentOf(gDisplayCallRenderingExt, nativeDisplay).width;
}
int32_t Display::get_renderingHeight()
{
    return ExtentOf(gDisplayCallRenderingExt, nativeDisplay).height;
}
int32_t Display::get_systemWidth()
{
    return ExtentOf(gDisplayCallSystemExt, nativeDisplay).width;
}
int32_t Display::get_systemHeight()
{
    return ExtentOf(gDisplayCallSystemExt, nativeDisplay).height;
}

Vector3 Display::RelativeMouseAt(Vector3 inputMouseCoordinates)
{
    int32_t relativeX = 0;
    int32_t relativeY = 0;
    const int32_t display = gDisplayCallRelativeMouseAt.Get()(
        morlat::ConvertToInteger<int32_t>(inputMouseCoordinates.x),
        morlat::ConvertToInteger<int32_t>(inputMouseCoordinates.y), &relativeX, &relativeY);
    return Vector3(float(relativeX), float(relativeY), float(display));
}

morlat::Ref<DisplayArray> Display::get_displays()
{
    EnsureDisplayList();
    return displays;
}

morlat::Ref<Display> Display::get_main()
{
    EnsureDisplayList();
    return _mainDisplay;
}

void Display::RecreateDisplayList(morlat::Ref<morlat::Array<void*>> nativeDisplay)
{
    EnsureDisplayList();
    // Checked before anything is stored: an empty list would leave no display and a main display
    // that is no longer in the list.
    const int32_t count = nativeDisplay->get_Length();
    if (count == 0)
        morlat::RaiseNew<System::IndexOutOfRangeException>(
            MORLAT_LITERAL(u"Index was outside the bounds of the array."));
    morlat::Ref<DisplayArray> list = DisplayArray::New(count);
    for (int32_t i = 0; i < count; ++i)
        list[i] = morlat::New<Display>(reinterpret_cast<intptr_t>(nativeDisplay[i]));
    displays = list;
    _mainDisplay = list[0];
}

void Display::FireDisplaysUpdated()
{
    EnsureDisplayList();
    morlat::Ref<DisplaysUpdatedDelegate> handler = LoadEventField(onDisplaysUpdated);
    if (!handler.IsNull())
        handler->Invoke();
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Display, r)
{
    r.field("nativeDisplay", &Display::nativeDisplay);
    r.staticField("displays", &Display::displays);
    r.staticField("_mainDisplay", &Display::_mainDisplay);
    r.staticField("onDisplaysUpdated", &Display::onDisplaysUpdated);
    r.property("renderingWidth", &Display::get_renderingWidth);
    r.property("renderingHeight", &Display::get_renderingHeight);
    r.property("systemWidth", &Display::get_systemWidth);
    r.property("systemHeight", &Display::get_systemHeight);
    r.method("RelativeMouseAt", &Display::RelativeMouseAt);
    r.property("main", &Display::get_main);
    r.method("RecreateDisplayList", &Display::RecreateDisplayList);
    r.method("FireDisplaysUpdated", &Display::FireDisplaysUpdated);
}
