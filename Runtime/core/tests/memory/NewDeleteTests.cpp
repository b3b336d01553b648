#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/tests/memory/ConsoleCapture.h"

namespace
{
BaseAllocator* Owner(const void* p)
{
    return GetMemoryManager().GetAllocatorContainingPtr(p);
}

// The sanitizer builds keep the platform's operator new; there is nothing to check there.
class GlobalNewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        void* probe = ::operator new(8);
        const bool replaced = Owner(probe) != nullptr;
        ::operator delete(probe);
        if (!replaced)
            GTEST_SKIP() << "global new is not replaced in this build";
    }
};

// The sized forms exist only where the compiler declares sized deallocation.
void DeleteSized(void* p, size_t size)
{
#if defined(__cpp_sized_deallocation)
    ::operator delete(p, size);
#else
    ::operator delete(p);
#endif
}
void DeleteArraySized(void* p, size_t size)
{
#if defined(__cpp_sized_deallocation)
    ::operator delete[](p, size);
#else
    ::operator delete[](p);
#endif
}
void DeleteSizedAligned(void* p, size_t size, std::align_val_t alignment)
{
#if defined(__cpp_sized_deallocation)
    ::operator delete(p, size, alignment);
#else
    ::operator delete(p, alignment);
#endif
}
void DeleteArraySizedAligned(void* p, size_t size, std::align_val_t alignment)
{
#if defined(__cpp_sized_deallocation)
    ::operator delete[](p, size, alignment);
#else
    ::operator delete[](p, alignment);
#endif
}

// Opaque to the optimiser, so that no call is folded away or warned about as too large.
volatile size_t s_HugeSize = SIZE_MAX - 8;
} // namespace

TEST_F(GlobalNewTest, EveryFormServesFromTheNewDeleteAllocator)
{
    BaseAllocator* newDelete = GetMemoryManager().GetAllocatorForLabel(kMemNewDelete);
    struct Form
    {
        const char* name;
        void* (*allocate)();
        void (*release)(void*);
        size_t size;
        size_t alignment;
    };
    const Form forms[] = {
        {"new(0)", [] { return ::operator new(0); }, [](void* p) { ::operator delete(p); }, 4, 16},
        {"new[](0)", [] { return ::operator new[](0); }, [](void* p) { ::operator delete[](p); }, 4, 16},
        {"new(24)", [] { return ::operator new(24); }, [](void* p) { DeleteSized(p, 24); }, 24, 16},
        {"new[](24)", [] { return ::operator new[](24); }, [](void* p) { DeleteArraySized(p, 24); }, 24, 16},
        {"new(0, nothrow)", [] { return ::operator new(0, std::nothrow); },
         [](void* p) { ::operator delete(p, std::nothrow); }, 1, 16},
        {"new[](10, nothrow)", [] { return ::operator new[](10, std::nothrow); },
         [](void* p) { ::operator delete[](p, std::nothrow); }, 10, 16},
        {"new(40, align 64)", [] { return ::operator new(40, std::align_val_t(64)); },
         [](void* p) { ::operator delete(p, std::align_val_t(64)); }, 40, 64},
        {"new[](40, align 128)", [] { return ::operator new[](40, std::align_val_t(128)); },
         [](void* p) { DeleteArraySizedAligned(p, 40, std::align_val_t(128)); }, 40, 128},
        {"new(8, align 4)", [] { return ::operator new(8, std::align_val_t(4)); },
         [](void* p) { DeleteSizedAligned(p, 8, std::align_val_t(4)); }, 8, 16},
        {"new(8, align 256, nothrow)", [] { return ::operator new(8, std::align_val_t(256), std::nothrow); },
         [](void* p) { ::operator delete(p, std::align_val_t(256), std::nothrow); }, 8, 256},
        {"new[](8, align 32, nothrow)",
         [] { return ::operator new[](8, std::align_val_t(32), std::nothrow); },
         [](void* p) { ::operator delete[](p, std::align_val_t(32), std::nothrow); }, 8, 32},
    };
    for (const Form& form : forms)
    {
        SCOPED_TRACE(form.name);
        void* p = form.allocate();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Owner(p), newDelete);
        // The platform heap reports the usable size, which may round the request up.
        EXPECT_GE(newDelete->GetPtrSize(p), form.size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % form.alignment, 0u);
        form.release(p);
        EXPECT_EQ(Owner(p), nullptr);
    }
}

TEST_F(GlobalNewTest, ThrowingFormsThrowAfterTheFailureAndNothrowFormsReturnNull)
{
    ConsoleCapture capture;
    EXPECT_THROW(static_cast<void>(::operator new(s_HugeSize)), std::bad_alloc);
    EXPECT_THROW(static_cast<void>(::operator new[](s_HugeSize)), std::bad_alloc);
    EXPECT_THROW(static_cast<void>(::operator new(s_HugeSize, std::align_val_t(64))), std::bad_alloc);
    EXPECT_EQ(::operator new(s_HugeSize, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](s_HugeSize, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](s_HugeSize, std::align_val_t(64), std::nothrow), nullptr);
    const std::string errors = capture.TextOfType(0);
    EXPECT_EQ(CountOccurrences(errors, "Overflow in memory allocator."), 6u);
}
