#include <gtest/gtest.h>
#include <memory>

#include "Platform/ios/Screen.h"
#include "Platform/ios/View.h"
#include "Platform/ios/ViewController.h"

using namespace host;

TEST(ViewTree, AddingMovesAViewFromItsOldSuperviewToTheFront)
{
    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    auto child = std::make_shared<View>();
    auto other = std::make_shared<View>();
    a->AddSubview(child);
    a->AddSubview(other);
    b->AddSubview(child);
    EXPECT_EQ(child->Superview(), b.get());
    ASSERT_EQ(a->Subviews().size(), 1u);
    EXPECT_EQ(a->Subviews()[0], other);

    a->AddSubview(child);
    a->BringSubviewToFront(other.get());
    ASSERT_EQ(a->Subviews().size(), 2u);
    EXPECT_EQ(a->Subviews()[0], child);
    EXPECT_EQ(a->Subviews()[1], other);
    EXPECT_TRUE(b->Subviews().empty());

    // No view can become its own ancestor.
    child->AddSubview(a);
    EXPECT_EQ(a->Superview(), nullptr);
    child->AddSubview(child);
    EXPECT_TRUE(child->Subviews().empty());
}

TEST(ViewTree, RemovingTheLastReferenceFromTheSuperviewReleasesTheView)
{
    auto root = std::make_shared<View>();
    std::weak_ptr<View> snapshot;
    {
        auto view = std::make_shared<View>();
        snapshot = view;
        root->AddSubview(view);
    }
    EXPECT_FALSE(snapshot.expired()) << "the superview keeps its subviews";
    snapshot.lock()->RemoveFromSuperview();
    EXPECT_TRUE(snapshot.expired());
    EXPECT_TRUE(root->Subviews().empty());
}

TEST(ViewTree, WindowShowsItsRootControllersViewAndSwapsItForTheNext)
{
    auto window = std::make_shared<Window>(Screen::Main().Bounds());
    EXPECT_EQ(window->Frame(), (Rect{0.0, 0.0, 375.0, 667.0}));
    window->SetHidden(true);
    window->MakeKeyAndVisible();
    EXPECT_FALSE(window->IsHidden());
    EXPECT_TRUE(window->IsKeyWindow());
    EXPECT_EQ(Window::KeyWindow(), window.get());

    auto first = std::make_shared<ViewController>();
    window->SetRootViewController(first);
    ASSERT_EQ(window->Subviews().size(), 1u);
    EXPECT_EQ(window->Subviews()[0].get(), first->GetView());
    EXPECT_EQ(first->GetView()->Frame(), window->Bounds());

    auto second = std::make_shared<ViewController>();
    auto content = std::make_shared<View>();
    second->SetView(content);
    window->SetRootViewController(second);
    ASSERT_EQ(window->Subviews().size(), 1u);
    EXPECT_EQ(window->Subviews()[0], content);
    EXPECT_EQ(first->GetView()->Superview(), nullptr);
    EXPECT_EQ(window->RootViewController(), second.get());

    window->SetRootViewController(nullptr);
    EXPECT_TRUE(window->Subviews().empty());
    window.reset();
    EXPECT_EQ(Window::KeyWindow(), nullptr);
}

TEST(ViewControllers, SupportEveryOrientationButUpsideDownByDefault)
{
    ViewController controller;
    EXPECT_EQ(controller.SupportedInterfaceOrientations(),
              OrientationMask(1) | OrientationMask(3) | OrientationMask(4));
    EXPECT_FALSE(controller.IsViewLoaded());
    EXPECT_EQ(controller.GetView()->Frame(), Screen::Main().Bounds());
    EXPECT_TRUE(controller.IsViewLoaded());
}
