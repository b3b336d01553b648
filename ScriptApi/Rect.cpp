#include "ScriptApi/Rect.h"

#include "Platform/morlat/corlib/Format.h"
#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
typedef int32_t (*RectOffsetGet)(System::Object*);
typedef void (*RectOffsetSet)(System::Object*, int32_t);

WrapperSlot<void (*)(System::Object*)> gRectOffsetCallInit("VemroEngine.RectOffset::Init()");
WrapperSlot<void (*)(System::Object*)> gRectOffsetCallCleanup("VemroEngine.RectOffset::Cleanup()");
WrapperSlot<RectOffsetGet> gRectOffsetCallGetLeft("VemroEngine.RectOffset::get_left()");
WrapperSlot<RectOffsetSet> gRectOffsetCallSetLeft("VemroEngine.RectOffset::set_left(System.Int32)");
WrapperSlot<RectOffsetGet> gRectOffsetCallGetRight("VemroEngine.RectOffset::get_right()");
WrapperSlot<RectOffsetSet> gRectOffsetCallSetRight("VemroEngine.RectOffset::set_right(System.Int32)");
WrapperSlot<RectOffsetGet> gRectOffsetCallGetTop("VemroEngine.RectOffset::get_top()");
WrapperSlot<RectOffsetSet> gRectOffsetCallSetTop("VemroEngine.RectOffset::set_top(System.Int32)");
WrapperSlot<RectOffsetGet> gRectOffsetCallGetBottom("VemroEngine.RectOffset::get_bottom()");
WrapperSlot<RectOffsetSet> gRectOffsetCallSetBottom("VemroEngine.RectOffset::set_bottom(System.Int32)");
WrapperSlot<RectOffsetGet> gRectOffsetCallGetHorizontal("VemroEngine.RectOffset::get_horizontal()");
WrapperSlot<RectOffsetGet> gRectOffsetCallGetVertical("VemroEngine.RectOffset::get_vertical()");
} // namespace

bool Rect::Overlaps(Rect other, bool allowInverse) const noexcept
{
    Rect self = *this;
    if (allowInverse)
    {
        self = OrderMinMax(self);
        other = OrderMinMax(other);
    }
    return self.Overlaps(other);
}

Rect Rect::OrderMinMax(Rect rect) noexcept
{
    if (rect.x > rect.x + rect.width)
    {
        const float edge = rect.x + rect.width;
        rect.width = rect.x - edge;
        rect.x = edge;
    }
    if (rect.y > rect.y + rect.height)
    {
        const float edge = rect.y + rect.height;
        rect.height = rect.y - edge;
        rect.y = edge;
    }
    return rect;
}

morlat::Ref<System::String> Rect::ToString() const
{
    return System::Format(MORLAT_LITERAL(u"(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})"), x, y, width,
                          height);
}
bool Rect::Equals(morlat::Ref<System::Object> other) const
{
    return EqualsBoxedValue(*this, other);
}

RectOffset::RectOffset()
{
    Init();
}
RectOffset::RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    Init();
    set_left(left);
    set_right(right);
    set_top(top);
    set_bottom(bottom);
}
void RectOffset::Init()
{
    gRectOffsetCallInit.Get()(this);
}
void RectOffset::Cleanup()
{
    gRectOffsetCallCleanup.Get()(this);
}
int32_t RectOffset::get_left()
{
    return gRectOffsetCallGetLeft.Get()(this);
}
void RectOffset::set_left(int32_t value)
{
    gRectOffsetCallSetLeft.Get()(this, value);
}
int32_t RectOffset::get_right()
{
    return gRectOffsetCallGetRight.Get()(this);
}
void RectOffset::set_right(int32_t value)
{
    gRectOffsetCallSetRight.Get()(this, value);
}
int32_t RectOffset::get_top()
{
    return gRectOffsetCallGetTop.Get()(this);
}
void RectOffset::set_top(int32_t value)
{
    gRectOffsetCallSetTop.Get()(this, value);
}
int32_t RectOffset::get_bottom()
{
    return gRectOffsetCallGetBottom.Get()(this);
}
void RectOffset::set_bottom(int32_t value)
{
    gRectOffsetCallSetBottom.Get()(this, value);
}
int32_t RectOffset::get_horizontal()
{
    return gRectOffsetCallGetHorizontal.Get()(this);
}
int32_t RectOffset::get_vertical()
{
    return gRectOffsetCallGetVertical.Get()(this);
}

morlat::Ref<System::String> RectOffset::ToString()
{
    return System::Format(MORLAT_LITERAL(u"RectOffset (l:{0} r:{1} t:{2} b:{3})"), get_left(), get_right(),
                          get_top(), get_bottom());
}

void RectOffset::Finalize()
{
    try
    {
        if (m_SourceStyle.IsNull())
            Cleanup();
    }
    catch (...)
    {
        Base::Finalize();
        throw;
    }
    Base::Finalize();
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::RectOffset, r)
{
    r.field("m_Ptr", &RectOffset::m_Ptr);
    r.field("m_SourceStyle", &RectOffset::m_SourceStyle);
}

MORLAT_DESCRIBE(VemroEngine::Rect, r)
{
    r.method("get_xMin", &Rect::get_xMin);
    r.method("get_yMin", &Rect::get_yMin);
    r.method("get_xMax", &Rect::get_xMax);
    r.method("get_yMax", &Rect::get_yMax);
    r.method("set_xMin", &Rect::set_xMin);
    r.method("set_yMin", &Rect::set_yMin);
    r.method("set_xMax", &Rect::set_xMax);
    r.method("set_yMax", &Rect::set_yMax);
    r.method("get_position", &Rect::get_position);
    r.method("get_min", &Rect::get_min);
    r.method("get_max", &Rect::get_max);
    r.method("get_size", &Rect::get_size);
    r.method("get_center", &Rect::get_center);
    r.method("Contains", static_cast<bool (Rect::*)(Vector2) const noexcept>(&Rect::Contains));
    r.method("Contains", static_cast<bool (Rect::*)(Vector3) const noexcept>(&Rect::Contains));
    r.method("Overlaps", static_cast<bool (Rect::*)(Rect) const noexcept>(&Rect::Overlaps));
    r.method("Overlaps", static_cast<bool (Rect::*)(Rect, bool) const noexcept>(&Rect::Overlaps));
    r.method("Equals", static_cast<bool (Rect::*)(morlat::Ref<System::Object>) const>(&Rect::Equals));
    r.method("GetHashCode", &Rect::GetHashCode);
    r.method("ToString", &Rect::ToString);
}
