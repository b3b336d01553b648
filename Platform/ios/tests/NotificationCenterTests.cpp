#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Platform/ios/NotificationCenter.h"

using namespace host;

namespace
{
struct Center : ::testing::Test
{
    NotificationCenter center;
    std::vector<std::string> heard;
    int objectA = 0;
    int objectB = 0;

    NotificationCallback Record(std::string who)
    {
        return [this, who](const Notification& n) { heard.push_back(who + ":" + n.name); };
    }
};
} // namespace

TEST_F(Center, DeliversByNameAndObjectInRegistrationOrder)
{
    const int observer1 = 0, observer2 = 0, observer3 = 0, observer4 = 0;
    center.AddObserver(&observer1, "Ping", nullptr, Record("any object"));
    center.AddObserver(&observer2, "Ping", &objectA, Record("only A"));
    center.AddObserver(&observer3, nullptr, nullptr, Record("every name"));
    center.AddObserver(&observer4, "Pong", nullptr, Record("other name"));

    center.Post("Ping", &objectA);
    center.Post("Ping", &objectB);
    center.Post("Pong", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"any object:Ping", "only A:Ping", "every name:Ping",
                                               "any object:Ping", "every name:Ping", "every name:Pong",
                                               "other name:Pong"}));
}

TEST_F(Center, PassesObjectAndUserInformation)
{
    PropertyList info = PropertyList::NewDictionary();
    info.Set("url", PropertyList::NewString("vemro://open"));
    const void* seenObject = nullptr;
    std::string seenUrl;
    const int observer = 0;
    center.AddObserver(&observer, "Open", nullptr,
                       [&](const Notification& n)
                       {
                           seenObject = n.object;
                           n.userInfo.Get("url").GetString(seenUrl);
                       });
    center.Post("Open", &objectA, info.Root());
    EXPECT_EQ(seenObject, &objectA);
    EXPECT_EQ(seenUrl, "vemro://open");
}

TEST_F(Center, ObserverRemovedDuringDeliveryHearsNothingMore)
{
    const int remover = 0, removed = 0;
    center.AddObserver(&remover, "Ping", nullptr,
                       [&](const Notification&)
                       {
                           heard.push_back("remover");
                           center.RemoveObserver(&removed);
                       });
    center.AddObserver(&removed, "Ping", nullptr, Record("removed"));
    center.Post("Ping", nullptr);
    center.Post("Ping", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"remover", "remover"}));
}

TEST_F(Center, ObserverAddedDuringDeliveryHearsFromTheNextPost)
{
    const int adder = 0, added = 0;
    center.AddObserver(&adder, "Ping", nullptr,
                       [&](const Notification&)
                       {
                           if (heard.empty())
                               center.AddObserver(&added, "Ping", nullptr, Record("added"));
                           heard.push_back("adder");
                       });
    center.Post("Ping", nullptr);
    center.Post("Ping", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"adder", "adder", "added:Ping"}));
}

TEST_F(Center, RemovingOneNameKeepsTheObserversOtherNames)
{
    const int observer = 0;
    center.AddObserver(&observer, "Ping", nullptr, Record("o"));
    center.AddObserver(&observer, "Pong", nullptr, Record("o"));
    center.RemoveObserver(&observer, "Ping");
    center.Post("Ping", nullptr);
    center.Post("Pong", nullptr);
    center.RemoveObserver(&observer);
    center.Post("Pong", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"o:Pong"}));
}
