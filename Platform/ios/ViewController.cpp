#include "Platform/ios/ViewController.h"

namespace host
{

View* ViewController::GetView()
{
    return ViewHandle().get();
}

const std::shared_ptr<View>& ViewController::ViewHandle()
{
    if (!m_View)
        m_View = LoadView();
    return m_View;
}

std::shared_ptr<View> ViewController::LoadView()
{
    return std::make_shared<View>(Screen::Main().Bounds());
}

} // namespace host
