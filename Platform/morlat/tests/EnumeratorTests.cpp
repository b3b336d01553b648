#include <gtest/gtest.h>
#include <string>

#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"

using namespace morlat;
using System::Collections::IEnumerator;

namespace
{

std::string g_Trace;

Ref<IEnumerator> Counter(int32_t from)
{
    g_Trace += "start;";
    for (int32_t i = from; i > 0; --i)
        co_yield i;
    co_yield MORLAT_LITERAL(u"done");
    co_yield nullptr;
    g_Trace += "end;";
}

Ref<IEnumerator> Throws()
{
    co_yield 1;
    RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"inside"));
}

Ref<IEnumerator> Endless()
{
    for (;;)
        co_yield 0;
}

TEST(Enumerator, BodyStartsAtTheFirstMoveNextAndYieldsInOrder)
{
    g_Trace.clear();
    Ref<IEnumerator> e = Counter(2);
    EXPECT_EQ(g_Trace, "");
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(g_Trace, "start;");
    EXPECT_EQ(Unbox<int32_t>(e->get_Current()), 2);
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(Unbox<int32_t>(e->get_Current()), 1);
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(Ref<System::String>(static_cast<System::String*>(e->get_Current().Get())),
              MORLAT_LITERAL(u"done"));
    ASSERT_TRUE(e->MoveNext());
    EXPECT_TRUE(e->get_Current().IsNull());
    EXPECT_FALSE(e->MoveNext());
    EXPECT_EQ(g_Trace, "start;end;");
    EXPECT_FALSE(e->MoveNext());
}

TEST(Enumerator, AnExceptionInTheBodySurfacesFromMoveNext)
{
    Ref<IEnumerator> e = Throws();
    ASSERT_TRUE(e->MoveNext());
    EXPECT_THROW(e->MoveNext(), Thrown<System::InvalidOperationException>);
    EXPECT_FALSE(e->MoveNext());
}

TEST(Enumerator, ResetIsNotSupportedAndDisposeEndsTheFrame)
{
    Ref<IEnumerator> e = Endless();
    ASSERT_TRUE(e->MoveNext());
    EXPECT_THROW(e->Reset(), Thrown<System::NotSupportedException>);
    System::IDisposable* d = CastToInterface<System::IDisposable>(ObjectOfInterface(e.Get()));
    ASSERT_NE(d, nullptr);
    d->Dispose();
    EXPECT_FALSE(e->MoveNext());
    d->Dispose();
}

TEST(Enumerator, TheBridgeDrivesItThroughInterfaceMethods)
{
    g_Trace.clear();
    Ref<IEnumerator> e = Counter(1);
    System::Object* object = ObjectOfInterface(e.Get());
    EXPECT_TRUE(morlat_class_is_subclass_of(object->GetClass(), IEnumerator::StaticClass(), true));
    MorlatMethod* moveNext = morlat_class_get_method_from_name(IEnumerator::StaticClass(), "MoveNext", 0);
    MorlatMethod* current = morlat_class_get_method_from_name(IEnumerator::StaticClass(), "get_Current", 0);
    ASSERT_NE(moveNext, nullptr);
    ASSERT_NE(current, nullptr);
    MorlatException* exception = nullptr;
    EXPECT_TRUE(
        Unbox<bool>(Ref<System::Object>(morlat_runtime_invoke(moveNext, object, nullptr, &exception))));
    EXPECT_EQ(
        Unbox<int32_t>(Ref<System::Object>(morlat_runtime_invoke(current, object, nullptr, &exception))), 1);
    EXPECT_EQ(exception, nullptr);
    // A non-enumerator target is refused, not miscast.
    morlat_runtime_invoke(moveNext, System::String::FromUtf8("x").Get(), nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), System::InvalidCastException::StaticClass());
}

} // namespace
