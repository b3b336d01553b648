#include "ScriptApi/CharacterInfo.h"

MORLAT_DESCRIBE(VemroEngine::CharacterInfo, r)
{
    r.field("index", &CharacterInfo::index);
    r.field("uv", &CharacterInfo::uv);
    r.field("vert", &CharacterInfo::vert);
    r.field("width", &CharacterInfo::width);
    r.field("size", &CharacterInfo::size);
    r.field("style", &CharacterInfo::style);
    r.field("flipped", &CharacterInfo::flipped);
    r.property("advance", &CharacterInfo::get_advance);
    r.property("minX", &CharacterInfo::get_minX);
    r.property("maxX", &CharacterInfo::get_maxX);
    r.property("minY", &CharacterInfo::get_minY);
    r.property("maxY", &CharacterInfo::get_maxY);
    r.property("uvBottomLeft", &CharacterInfo::get_uvBottomLeft);
    r.property("uvBottomRight", &CharacterInfo::get_uvBottomRight);
    r.property("uvTopRight", &CharacterInfo::get_uvTopRight);
    r.property("uvTopLeft", &CharacterInfo::get_uvTopLeft);
}
