// Feeds untrusted bytes to ShaderPropertySheet::Unflatten. A sheet it accepts must be usable:
// every value lies inside the sheet's bytes, and writing it again gives back exactly the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
bool QuietSheetLog(int, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetConsoleLogHook(&QuietSheetLog);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Unflatten(data, size, kMemTempAlloc);
    if (sheet == nullptr)
        return 0;
    uint64_t sum = 0;
    for (int i = 0; i < sheet->GetPropertyCount(); ++i)
    {
        const size_t bytes =
            size_t(ShaderPropertySheet::GetElementSize(sheet->GetKindAt(i))) * sheet->GetElementCountAt(i);
        const uint8_t* value = sheet->GetValueAt(i);
        for (size_t b = 0; b < bytes; ++b)
            sum += value[b];
        (void)sheet->FindPropertyIndex(sheet->GetNameAt(i), sheet->GetKindAt(i));
    }
    std::vector<uint8_t> again(sheet->GetFlattenedSize());
    if (again.size() != size || !sheet->Flatten(again.data(), again.size()) ||
        std::memcmp(again.data(), data, size) != 0)
        std::abort();
    sheet->Release();
    return sum == 1 ? 1 : 0; // keeps the reads
}
