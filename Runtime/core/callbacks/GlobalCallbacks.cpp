#include "Runtime/core/callbacks/GlobalCallbacks.h"

#include <type_traits>

static_assert(std::is_trivially_destructible_v<GlobalCallbacks>, "the callback lists are never torn down");

namespace
{
constinit GlobalCallbacks g_GlobalCallbacks;
} // namespace

GlobalCallbacks& GetGlobalCallbacks() noexcept
{
    return g_GlobalCallbacks;
}
