// Feeds untrusted bytes to the property-list reader the way a bundle's information dictionary is
// read, then walks every node the way the shell reads keys. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ios/PropertyList.h"

namespace
{
void Walk(host::PlistNode node, int depth)
{
    if (node.IsNull() || depth > 64)
        return;
    std::string text;
    std::vector<uint8_t> data;
    int64_t integer = 0;
    double real = 0.0;
    bool flag = false;
    node.GetString(text);
    node.GetData(data);
    node.GetInteger(integer);
    node.GetReal(real);
    node.GetBoolean(flag);
    for (size_t i = 0; i < node.Size(); ++i)
        Walk(node.At(i), depth + 1);
    if (depth == 0)
    {
        // Keys the shell looks up in the information dictionary.
        Walk(node.Get("CFBundleShortVersionString"), 1);
        Walk(node.Get("UISupportedInterfaceOrientations"), 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const host::PropertyList list = host::PropertyList::Parse(data, size);
    Walk(list.Root(), 0);
    const host::PropertyList copy = host::PropertyList::Copy(list.Root());
    Walk(copy.Root(), 0);
    return 0;
}
