#include "ScriptApi/UIVertex.h"

MORLAT_DESCRIBE(VemroEngine::UIVertex, r)
{
    r.field("position", &UIVertex::position);
    r.field("normal", &UIVertex::normal);
    r.field("color", &UIVertex::color);
    r.field("uv0", &UIVertex::uv0);
    r.field("uv1", &UIVertex::uv1);
    r.field("uv2", &UIVertex::uv2);
    r.field("uv3", &UIVertex::uv3);
    r.field("tangent", &UIVertex::tangent);
}
MORLAT_DESCRIBE(VemroEngine::UICharInfo, r)
{
    r.field("cursorPos", &UICharInfo::cursorPos);
    r.field("charWidth", &UICharInfo::charWidth);
}
MORLAT_DESCRIBE(VemroEngine::UILineInfo, r)
{
    r.field("startCharIdx", &UILineInfo::startCharIdx);
    r.field("height", &UILineInfo::height);
    r.field("topY", &UILineInfo::topY);
    r.field("leading", &UILineInfo::leading);
}
