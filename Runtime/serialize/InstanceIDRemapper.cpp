#include "Runtime/serialize/InstanceIDRemapper.h"

#include "Runtime/core/log/LogAssert.h"

InstanceIDRemapper::InstanceIDRemapper(int32_t highestInstanceID) noexcept
    : m_HighestInstanceID(highestInstanceID), m_PreallocatedFirst(0), m_PreallocatedLast(0),
      m_PreallocatedFileIndex(-1), m_ReportedExhaustion(false)
{
}

int32_t InstanceIDRemapper::GetOrGenerateInstanceID(const FileObjectIdentifier& identifier) noexcept
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    if (m_PreallocatedFileIndex != -1 && identifier.serializedFileIndex == m_PreallocatedFileIndex)
        return int32_t(int64_t(m_PreallocatedFirst) + 2 * identifier.pathID);

    std::map<FileObjectIdentifier, int32_t>::const_iterator found = m_IdentifierToInstanceID.find(identifier);
    if (found != m_IdentifierToInstanceID.end())
        return found->second;

    if (int64_t(m_HighestInstanceID) + 2 > kHighestFileBackedInstanceID)
    {
        // Wrapping around would hand out identifiers of objects that still exist.
        if (!m_ReportedExhaustion)
            ErrorString("No instance identifiers are left for objects loaded from files; further objects "
                        "load as null.");
        m_ReportedExhaustion = true;
        return 0;
    }
    m_HighestInstanceID += 2;
    m_IdentifierToInstanceID.insert(std::make_pair(identifier, m_HighestInstanceID));
    m_InstanceIDToIdentifier.insert(std::make_pair(m_HighestInstanceID, identifier));
    return m_HighestInstanceID;
}

bool InstanceIDRemapper::InstanceIDToFileObjectIdentifier(int32_t instanceID,
                                                          FileObjectIdentifier& out) const noexcept
{
    if (m_PreallocatedFileIndex != -1 && m_PreallocatedFirst <= instanceID &&
        instanceID <= m_PreallocatedLast)
    {
        out.serializedFileIndex = m_PreallocatedFileIndex;
        out.pathID = (int64_t(instanceID) - m_PreallocatedFirst) / 2;
        return true;
    }
    std::map<int32_t, FileObjectIdentifier>::const_iterator found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
    {
        out.serializedFileIndex = -1;
        out.pathID = 0;
        return false;
    }
    out = found->second;
    return true;
}

void InstanceIDRemapper::Remove(int32_t instanceID) noexcept
{
    std::map<int32_t, FileObjectIdentifier>::iterator found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
        return;
    m_IdentifierToInstanceID.erase(found->second);
    m_InstanceIDToIdentifier.erase(found);
}

void InstanceIDRemapper::RemoveCompleteSerializedFile(int32_t fileIndex, dynamic_array<int32_t>& out) noexcept
{
    typedef std::map<FileObjectIdentifier, int32_t>::iterator Iterator;
    const Iterator begin = m_IdentifierToInstanceID.lower_bound(FileObjectIdentifier{fileIndex, INT64_MIN});
    const Iterator end =
        fileIndex == INT32_MAX
            ? m_IdentifierToInstanceID.end()
            : m_IdentifierToInstanceID.lower_bound(FileObjectIdentifier{fileIndex + 1, INT64_MIN});
    for (Iterator i = begin; i != end; ++i)
    {
        if (i->first.serializedFileIndex != fileIndex)
            ErrorString("i->first.serializedFileIndex != serializedFileIndex");
        m_InstanceIDToIdentifier.erase(i->second);
        out.push_back(i->second);
    }
    m_IdentifierToInstanceID.erase(begin, end);
}

bool InstanceIDRemapper::PreallocateRange(int32_t fileIndex, int64_t lowestPathID,
                                          int64_t highestPathID) noexcept
{
    if (highestPathID < 0)
        highestPathID = 0;
    if (lowestPathID < 0)
        return false;
    // 64-bit arithmetic throughout: a path identifier may be anything a file stores.
    const int64_t room =
        int64_t(kHighestFileBackedInstanceID) - kPreallocationHeadroom - m_HighestInstanceID - 2;
    if (room < 0 || highestPathID > room / 2)
        return false;
    m_PreallocatedFirst = m_HighestInstanceID + 2;
    m_PreallocatedLast = int32_t(int64_t(m_PreallocatedFirst) + 2 * highestPathID);
    m_HighestInstanceID = m_PreallocatedLast;
    m_PreallocatedFileIndex = fileIndex;
    return true;
}

void InstanceIDRemapper::ClearPreallocatedRange() noexcept
{
    m_PreallocatedFirst = 0;
    m_PreallocatedLast = 0;
    m_PreallocatedFileIndex = -1;
}

void InstanceIDRemapper::clear() noexcept
{
    m_IdentifierToInstanceID.clear();
    m_InstanceIDToIdentifier.clear();
}
