#pragma once
// The native style record of the immediate-mode GUI: what a managed GUIStyle holds natively and what
// the JSON transfer kinds fill and write. Its transfer function gives the members their stored names
// and order, so any transfer kind that visits native structures can read or write it.
//
// A plain value: no locks, owned by whoever holds it.
#include <cstdint>

#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/strings/String.h"

// Left, right, top and bottom, in pixels.
struct RectOffset
{
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;

    static const char* GetTypeString() noexcept { return "RectOffset"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};
static_assert(sizeof(RectOffset) == 16, "four 32-bit offsets");

// A style's texture and font references are stored as {"instanceID": n}, unlike other object
// references; a present member without an identifier reads as no object.
template <const char* TypeName>
struct GUIStyleObjectReference
{
    int32_t& instanceID;

    static const char* GetTypeString() noexcept { return TypeName; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        int32_t value = TransferFunction::IsReading() ? 0 : instanceID;
        transfer.Transfer(value, "instanceID");
        instanceID = value;
    }
};

inline constexpr char kGUIStyleTextureTypeName[] = "PPtr<Texture2D>";
inline constexpr char kGUIStyleFontTypeName[] = "PPtr<Font>";

struct GUIStyleState
{
    int32_t background; // instance identifier of a Texture2D, 0 for none
    ColorRGBAf textColor;

    static const char* GetTypeString() noexcept { return "GUIStyleState"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        GUIStyleObjectReference<kGUIStyleTextureTypeName> backgroundReference{background};
        transfer.Transfer(backgroundReference, "m_Background");
        transfer.Transfer(textColor, "m_TextColor");
    }
};

class GUIStyle
{
public:
    enum State
    {
        kNormal,
        kHover,
        kActive,
        kFocused,
        kOnNormal,
        kOnHover,
        kOnActive,
        kOnFocused,
        kStateCount,
    };

    // Text colours opaque black, rich text and stretch width on, everything else zero or empty.
    // Inline: the script-field converters below the GUI module make temporary styles too.
    GUIStyle() noexcept
        : m_Name(), m_States(), m_Border(), m_Margin(), m_Padding(), m_Overflow(), m_Font(0), m_Alignment(0),
          m_WordWrap(false), m_RichText(true), m_TextClipping(0), m_ImagePosition(0), m_ContentOffset(0.0f, 0.0f),
          m_FixedWidth(0.0f), m_FixedHeight(0.0f), m_FontSize(0), m_FontStyle(0), m_StretchWidth(true),
          m_StretchHeight(false)
    {
        for (GUIStyleState& state : m_States)
            state.textColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    }

    static const char* GetTypeString() noexcept { return "GUIStyle"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        static const char* const kStateNames[kStateCount] = {"m_Normal",   "m_Hover",    "m_Active",
                                                             "m_Focused",  "m_OnNormal", "m_OnHover",
                                                             "m_OnActive", "m_OnFocused"};
        transfer.Transfer(m_Name, "m_Name");
        for (int i = 0; i < kStateCount; ++i)
            transfer.Transfer(m_States[i], kStateNames[i]);
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_Margin, "m_Margin");
        transfer.Transfer(m_Padding, "m_Padding");
        transfer.Transfer(m_Overflow, "m_Overflow");
        GUIStyleObjectReference<kGUIStyleFontTypeName> fontReference{m_Font};
        transfer.Transfer(fontReference, "m_Font");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset");
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
    }

    core::string m_Name;
    GUIStyleState m_States[kStateCount];
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    int32_t m_Font; // instance identifier of a Font, 0 for none
    int32_t m_Alignment;
    bool m_WordWrap;
    bool m_RichText;
    int32_t m_TextClipping;
    int32_t m_ImagePosition;
    Vector2f m_ContentOffset;
    float m_FixedWidth;
    float m_FixedHeight;
    int32_t m_FontSize;
    int32_t m_FontStyle;
    bool m_StretchWidth;
    bool m_StretchHeight;
};
