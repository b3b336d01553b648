#include "Runtime/IMGUI/GUIStyle.h"

GUIStyle::GUIStyle() noexcept
    : m_Name(), m_States(), m_Border(), m_Margin(), m_Padding(), m_Overflow(), m_Font(0), m_Alignment(0),
      m_WordWrap(false), m_RichText(true), m_TextClipping(0), m_ImagePosition(0), m_ContentOffset(0.0f, 0.0f),
      m_FixedWidth(0.0f), m_FixedHeight(0.0f), m_FontSize(0), m_FontStyle(0), m_StretchWidth(true),
      m_StretchHeight(false)
{
    for (GUIStyleState& state : m_States)
        state.textColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
}
