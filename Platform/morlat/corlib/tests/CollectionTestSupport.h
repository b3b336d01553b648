#pragma once
// What the collection tests share.
#include <gtest/gtest.h>

#include "Platform/morlat/Exception.h"

namespace corlibtest
{

// Expects `f` to raise the managed exception E (or one derived from it).
template <class E, class F>
void ExpectRaises(F&& f)
{
    EXPECT_THROW(f(), morlat::Thrown<E>);
}

} // namespace corlibtest
