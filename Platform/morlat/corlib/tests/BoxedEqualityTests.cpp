#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/corlib/Comparer.h"
#include "Platform/morlat/corlib/Hashtable.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

namespace BoxedEquality
{
// A value type with its own equality and text, and one without.
struct Tagged
{
    MORLAT_MEMBERS(Tagged);
    int32_t id;
    int32_t ignored;
    bool Equals(morlat::Ref<System::Object> other) const;
    int32_t GetHashCode() const noexcept { return id; }
    morlat::Ref<System::String> ToString() const { return System::String::FromUtf8("tagged"); }
    void Bump() noexcept { ++id; }
};
struct Plain
{
    int32_t a;
    int32_t b;
};
} // namespace BoxedEquality

MORLAT_VALUE_TYPE_WITH_MEMBERS(BoxedEquality::Tagged, "CorlibTests", "BoxedEquality", "Tagged", true);
MORLAT_VALUE_TYPE(BoxedEquality::Plain, "CorlibTests", "BoxedEquality", "Plain", true);

bool BoxedEquality::Tagged::Equals(morlat::Ref<System::Object> other) const
{
    return other.Get() != nullptr && other->GetClass() == morlat::ValueClass<Tagged>::Get() &&
           morlat::Unbox<Tagged>(other).id == id;
}

MORLAT_DESCRIBE(BoxedEquality::Tagged, r)
{
    r.method("Bump", &Tagged::Bump);
}

using corlibtest::S;
using corlibtest::Utf8;
using morlat::BoxValue;

namespace
{

TEST(BoxedEquality, BoxesCompareByTheirTypesOwnMembersElseByClassAndValue)
{
    using BoxedEquality::Plain;
    using BoxedEquality::Tagged;
    // Own members: only the id counts.
    EXPECT_TRUE(BoxValue(Tagged{1, 5})->Equals(BoxValue(Tagged{1, 6})));
    EXPECT_EQ(BoxValue(Tagged{7, 5})->GetHashCode(), 7);
    EXPECT_EQ(Utf8(BoxValue(Tagged{1, 5})->ToString()), "tagged");
    // No members of its own: class and bytes.
    EXPECT_TRUE(BoxValue(Plain{1, 2})->Equals(BoxValue(Plain{1, 2})));
    EXPECT_FALSE(BoxValue(Plain{1, 2})->Equals(BoxValue(Plain{1, 3})));
    EXPECT_EQ(BoxValue(Plain{1, 2})->GetHashCode(), BoxValue(Plain{1, 2})->GetHashCode());
    // Numbers: by value within one type, NaN equal to NaN, 0 equal to -0 with one hash.
    EXPECT_TRUE(BoxValue<int32_t>(5)->Equals(BoxValue<int32_t>(5)));
    EXPECT_FALSE(BoxValue<int32_t>(5)->Equals(BoxValue<int64_t>(5)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(BoxValue(nan)->Equals(BoxValue(nan)));
    EXPECT_TRUE(BoxValue(0.0f)->Equals(BoxValue(-0.0f)));
    EXPECT_EQ(BoxValue(0.0f)->GetHashCode(), BoxValue(-0.0f)->GetHashCode());
    EXPECT_FALSE(BoxValue<int32_t>(5)->Equals(nullptr));
}

TEST(BoxedEquality, StringsEqualStringsOfTheSameText)
{
    morlat::Ref<System::Object> a = S(u"pitch");
    EXPECT_TRUE(a->Equals(S(u"pitch")));
    EXPECT_FALSE(a->Equals(S(u"Pitch")));
    EXPECT_FALSE(a->Equals(BoxValue<int32_t>(1)));
    EXPECT_FALSE(a->Equals(nullptr));
}

TEST(BoxedEquality, UntypedCollectionsUseTheBoxesOwnEquality)
{
    using BoxedEquality::Tagged;
    auto table = morlat::New<System::Collections::Hashtable>();
    table->Add(BoxValue(Tagged{3, 1}), S(u"three"));
    EXPECT_EQ(Utf8(morlat::Cast<System::String>(table->get_Item(BoxValue(Tagged{3, 99})))), "three");
    EXPECT_TRUE(morlat::corlib::ObjectEquals(BoxValue(Tagged{3, 1}).Get(), BoxValue(Tagged{3, 2}).Get()));
}

TEST(BoxedEquality, ReflectionRunsAValueTypesMemberOnTheBoxedCopy)
{
    using BoxedEquality::Tagged;
    morlat::Ref<System::Object> boxed = BoxValue(Tagged{3, 0});
    const morlat::Method* bump = morlat::FindMethod(morlat::ValueClass<Tagged>::Get(), "Bump", 0);
    ASSERT_NE(bump, nullptr);
    morlat::InvokeReflection(bump, boxed, nullptr, 0);
    morlat::InvokeReflection(bump, boxed, nullptr, 0);
    EXPECT_EQ(morlat::Unbox<Tagged>(boxed).id, 5);
    EXPECT_THROW(morlat::InvokeReflection(bump, BoxValue<int32_t>(1), nullptr, 0),
                 morlat::Thrown<System::Reflection::TargetException>);
}

} // namespace
