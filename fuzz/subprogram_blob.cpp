// Feeds untrusted bytes to ReadSubProgramBlob. A blob it accepts must write back into bytes that
// read again to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/shaders/SubProgramBlob.h"

namespace
{
bool SameBlobParams(const std::vector<SubProgramBlobParam>& a, const std::vector<SubProgramBlobParam>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].matrix != b[i].matrix || a[i].index != b[i].index ||
            a[i].arraySize != b[i].arraySize || a[i].rows != b[i].rows || a[i].columns != b[i].columns)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SubProgramBlob blob;
    if (!ReadSubProgramBlob(data, data + size, blob))
        return 0;
    const std::vector<uint8_t> again = WriteSubProgramBlob(blob);
    SubProgramBlob reread;
    if (!ReadSubProgramBlob(again.data(), again.data() + again.size(), reread))
        std::abort();
    if (reread.version != blob.version || reread.keywords != blob.keywords || reread.code != blob.code ||
        reread.channelMask != blob.channelMask || reread.channelBindings != blob.channelBindings ||
        !SameBlobParams(reread.programParams, blob.programParams) ||
        reread.constantBuffers.size() != blob.constantBuffers.size() ||
        reread.bindings.size() != blob.bindings.size())
        std::abort();
    return 0;
}
