#pragma once
// The two-way mapping between file-backed instance identifiers and object locations (global file
// index, path identifier). File-backed identifiers are positive and even; each new one is the last
// plus 2, or comes from a block reserved for one file that is loaded whole.
//
// Not locked: the persistent manager's main mutex guards every use.
#include <cstdint>
#include <map>

#include "Runtime/core/containers/dynamic_array.h"

struct FileObjectIdentifier
{
    int32_t serializedFileIndex; // -1: no file
    int64_t pathID;

    friend bool operator<(const FileObjectIdentifier& a, const FileObjectIdentifier& b) noexcept
    {
        if (a.serializedFileIndex != b.serializedFileIndex)
            return a.serializedFileIndex < b.serializedFileIndex;
        return a.pathID < b.pathID;
    }
    friend bool operator==(const FileObjectIdentifier& a, const FileObjectIdentifier& b) noexcept
    {
        return a.serializedFileIndex == b.serializedFileIndex && a.pathID == b.pathID;
    }
};

// How a persistent pointer is stored inside a file: 0 the file itself, n its n-th external file.
struct LocalObjectIdentifier
{
    int32_t fileID;
    int64_t pathID;
};

class InstanceIDRemapper
{
public:
    enum : int32_t
    {
        // The largest even identifier; nothing is handed out beyond it.
        kHighestFileBackedInstanceID = 2147483646,
    };
    // A reserved block leaves at least this many identifiers for ordinary use after it, so a file
    // with huge path identifiers cannot use up the identifier space in one load.
    static constexpr int64_t kPreallocationHeadroom = int64_t(1) << 24;

    // highestInstanceID: the identifier handed out last (0 in a fresh manager).
    explicit InstanceIDRemapper(int32_t highestInstanceID = 0) noexcept;
    InstanceIDRemapper(const InstanceIDRemapper&) = delete;
    InstanceIDRemapper& operator=(const InstanceIDRemapper&) = delete;

    // 0 for file index -1, and 0 (with an error) once the identifier space is used up.
    int32_t GetOrGenerateInstanceID(const FileObjectIdentifier& identifier) noexcept;
    // False and {-1, 0} when the identifier is not file-backed.
    bool InstanceIDToFileObjectIdentifier(int32_t instanceID, FileObjectIdentifier& out) const noexcept;
    void Remove(int32_t instanceID) noexcept;
    // Forgets every identifier of the file and appends them to out; the reserved block stays.
    void RemoveCompleteSerializedFile(int32_t fileIndex, dynamic_array<int32_t>& out) noexcept;

    // Reserves first .. first + 2 * highestPathID for the file. False, with nothing changed, when
    // the block would not fit below the identifier limit with the headroom to spare, or when the
    // path identifiers are not all in 0 .. highestPathID (lowestPathID below 0); the caller then
    // hands out identifiers one by one.
    bool PreallocateRange(int32_t fileIndex, int64_t lowestPathID, int64_t highestPathID) noexcept;
    void ClearPreallocatedRange() noexcept;
    bool HasPreallocatedRange() const noexcept { return m_PreallocatedFileIndex != -1; }
    int32_t GetPreallocatedFirst() const noexcept { return m_PreallocatedFirst; }
    int32_t GetPreallocatedLast() const noexcept { return m_PreallocatedLast; }
    int32_t GetHighestInstanceID() const noexcept { return m_HighestInstanceID; }

    size_t size() const noexcept { return m_InstanceIDToIdentifier.size(); }
    void clear() noexcept;

private:
    std::map<FileObjectIdentifier, int32_t> m_IdentifierToInstanceID;
    std::map<int32_t, FileObjectIdentifier> m_InstanceIDToIdentifier;
    int32_t m_HighestInstanceID;
    int32_t m_PreallocatedFirst;
    int32_t m_PreallocatedLast;
    int32_t m_PreallocatedFileIndex;
    bool m_ReportedExhaustion;
};
