#pragma once
// A readable form of the managed values a message hands to scripts: "null", "i:5", "f:2.5",
// "s:text", "[i:1,s:x]".
#include <string>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingApi.h"

inline std::string ManagedText(MorlatString* string)
{
    const int32_t length = morlat_string_length(string);
    std::string text(size_t(length) * 3, '\0');
    text.resize(morlat::Utf16ToUtf8(morlat_string_chars(string), size_t(length), text.data()));
    return text;
}

inline std::string DescribeManagedValue(MorlatObject* value)
{
    if (value == nullptr)
        return "null";
    MorlatClass* klass = morlat_object_get_class(value);
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (klass == classes.int_32)
        return "i:" + std::to_string(*static_cast<int32_t*>(morlat_object_unbox(value)));
    if (klass == classes.floatSingle)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "f:%g", double(*static_cast<float*>(morlat_object_unbox(value))));
        return text;
    }
    if (klass == classes.string)
        return "s:" + ManagedText(static_cast<MorlatString*>(value));
    if (morlat_class_get_element_class(klass) == classes.object)
    {
        MorlatArray* array = reinterpret_cast<MorlatArray*>(value);
        std::string text = "[";
        for (uintptr_t i = 0; i < morlat_array_length(array); ++i)
        {
            if (i != 0)
                text += ",";
            text += DescribeManagedValue(
                *reinterpret_cast<MorlatObject**>(morlat_array_addr_with_size(array, sizeof(void*), i)));
        }
        return text + "]";
    }
    return std::string("?") + morlat_class_get_name(klass);
}
