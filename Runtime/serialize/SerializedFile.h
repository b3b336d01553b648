#pragma once
// One serialized file opened for reading: header, metadata (stored types with their trees, the
// object table, script references, external files) and on-demand reads of single objects.
//
// Parsing happens once, in InitializeRead, before the file is shared; afterwards the file is used
// under the persistent manager's lock, and only the reference count is touched without it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/core/strings/String.h"

class CacheReaderBase;
class Object;
class TypeTree;
struct ResourceImage;
struct TypeRTTI;

enum : uint32_t
{
    kSerializedFileHeaderSize = 20,
    kSerializedFileNewestVersion = 17,
    kSerializedFileCacheBlockSize = 7168,
    kSerializedFileTargetPlatform = 9,
    kSerializedFileResourceImageCount = 3,
    // The class identifier of script behaviours, whose stored types carry a script hash.
    kSerializedFileScriptClassID = 114,
};

// Results of SerializedFile::InitializeRead.
enum SerializedFileResult : int
{
    kSerializedFileInvalid = -1,
    kSerializedFileOK = 0,
    kSerializedFileNewerVersion = 1,
    kSerializedFileTooLarge = 2,
};

// The text form of this engine's version; files without type trees must carry exactly this.
inline constexpr char kSerializedFileEngineVersion[] = "1.0.0f1";

// The 20-byte header (all fields big-endian on disk; held here in host order).
struct SerializedFileHeader
{
    uint32_t metadataSize; // 4
    uint32_t fileSize;     // 4
    uint32_t version;      // 4
    uint32_t dataOffset;   // 4: versions 9 and later
    uint8_t endianness;    // 1: versions 9 and later; 0 little, 1 big
    uint8_t reserved[3];   // 3
};
static_assert(sizeof(SerializedFileHeader) == kSerializedFileHeaderSize, "header is 20 bytes");

struct SerializedTypeEntry
{
    const TypeRTTI* type;    // none for identifier -1 (before version 16 any negative identifier)
    uint32_t scriptID[4];    // script identifier hash
    uint32_t typeHash[4];    // hash of the stored layout
    int32_t classKey;        // the identifier as written; before version 16 objects name types by it
    int16_t scriptTypeIndex; // -1 none
    uint8_t isStripped;
    uint8_t compareFirst; // 1: compare the stored tree with the class's before the first read
    int8_t layoutState;   // -1 not yet known, 0 same layout as the class, 1 different
    uint8_t ownsTree;     // 0 when the tree is lent by the entry this one was made from
    TypeTree* tree;       // label TypeTree; may be null; never changed once the file is open

    // Class identifier of the entry, -1 when it has no class.
    int32_t GetClassID() const noexcept;
};

struct SerializedObjectEntry
{
    int64_t pathID;     // 8
    uint32_t byteStart; // 4: from the serialized data's start offset
    uint32_t byteSize;  // 4
    uint32_t typeIndex; // 4
};
static_assert(sizeof(SerializedObjectEntry) == 24, "path identifier, start, size, type, padding");

class SerializedFile;

// The object table as callers see it: records in file order, each made on access. Files of the
// newest version keep their records where the metadata holds them instead of copying them into
// a table of their own; older ones, whose type indices depend on the records before them, keep a
// decoded table. Valid while the file is.
class SerializedObjectTable
{
public:
    class const_iterator
    {
    public:
        const_iterator(const SerializedFile* file, size_t index) noexcept : m_File(file), m_Index(index) {}
        SerializedObjectEntry operator*() const noexcept;
        const_iterator& operator++() noexcept
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const const_iterator& other) const noexcept { return m_Index != other.m_Index; }
        bool operator==(const const_iterator& other) const noexcept { return m_Index == other.m_Index; }

    private:
        const SerializedFile* m_File;
        size_t m_Index;
    };

    explicit SerializedObjectTable(const SerializedFile& file) noexcept : m_File(&file) {}
    size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    SerializedObjectEntry operator[](size_t index) const noexcept;
    const_iterator begin() const noexcept { return const_iterator(m_File, 0); }
    const_iterator end() const noexcept { return const_iterator(m_File, size()); }

private:
    const SerializedFile* m_File;
};

struct ScriptTypeEntry
{
    int32_t localFileIndex; // 0 this file, n the n-th external
    int64_t pathID;
};

struct ExternalFileEntry
{
    ExternalFileEntry() noexcept : pathName(kMemString), type(0), guid{0, 0, 0, 0} {}
    core::string pathName;
    int32_t type;
    uint32_t guid[4];
};

// Records in blocks of a fixed count, so a record never moves once added: callers keep pointers
// to external records while more are appended.
class ExternalFileList
{
public:
    enum : size_t
    {
        kBlockSize = 1024
    };
    ExternalFileList() noexcept : m_Blocks(kMemSerialization), m_Size(0) {}
    ~ExternalFileList() noexcept { clear(); }
    ExternalFileList(const ExternalFileList&) = delete;
    ExternalFileList& operator=(const ExternalFileList&) = delete;

    size_t size() const noexcept { return m_Size; }
    bool empty() const noexcept { return m_Size == 0; }
    ExternalFileEntry& operator[](size_t i) noexcept { return m_Blocks[i / kBlockSize][i % kBlockSize]; }
    const ExternalFileEntry& operator[](size_t i) const noexcept
    {
        return m_Blocks[i / kBlockSize][i % kBlockSize];
    }
    ExternalFileEntry& push_back() noexcept;
    void clear() noexcept;

private:
    dynamic_array<ExternalFileEntry*> m_Blocks;
    size_t m_Size;
};

// Made with VEMRO_NEW under the label given to the constructor (Serialization) and a reference
// count of 1; Release frees it under that label. Results other than 0 from InitializeRead leave a
// file that holds no types, objects or externals, to be released by its maker.
class SerializedFile
{
public:
    explicit SerializedFile(MemLabelIdentifier label = kMemSerialization) noexcept;
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Drops one reference; the last one destroys the file.
    void Release() noexcept;
    void Retain() noexcept;
    int GetRefCount() const noexcept { return m_RefCount.load(); }

    // Opens path (through the file system) and parses header and metadata. resourceImages may be
    // null; otherwise kSerializedFileResourceImageCount entries (each may be null), owned by the
    // file from here on. maximumSize -1 reads to the end of the file.
    int InitializeRead(const char* path, ResourceImage** resourceImages, size_t cacheBlockSize,
                       uint32_t options, uint64_t startOffset = 0, int64_t maximumSize = -1) noexcept;
    // The same over a reader the caller made (a memory stream, a test's bytes); the file takes it
    // over and frees it with label File.
    int InitializeRead(CacheReaderBase* reader, ResourceImage** resourceImages, uint32_t options,
                       uint64_t startOffset = 0, int64_t maximumSize = -1) noexcept;

    bool IsAvailable(int64_t pathID) const noexcept;
    // The object's class, null when the path identifier is absent or its type has no class.
    const TypeRTTI* GetTypeOf(int64_t pathID) const noexcept;

    struct ProduceData
    {
        const TypeRTTI* type;
        int32_t scriptFileIndex; // -1 when the type has no script type
        int64_t scriptPathID;    // 0 then
        MemLabelIdentifier label;
    };
    bool GetProduceData(int64_t pathID, ProduceData& out) const noexcept;
    // Appends every path identifier whose class can be created.
    void GetAllFileIDs(dynamic_array<int64_t>& out) const noexcept;
    int64_t GetHighestID() const noexcept;

    // A copy of the record; its file index is the new external count.
    void AddExternalRef(const ExternalFileEntry& entry) noexcept;

    // Reads the object's data into object. outTree receives the stored tree (may be null).
    void ReadObject(int64_t pathID, int readMode, bool persistent, const TypeTree** outTree, bool* didRead,
                    Object& object) noexcept;

    // Parsed state.
    uint32_t GetVersion() const noexcept { return m_Version; }
    int GetEndianness() const noexcept { return m_Endianness; }
    bool HasTypeTrees() const noexcept { return m_HasTypeTrees; }
    int32_t GetTargetPlatform() const noexcept { return m_TargetPlatform; }
    uint32_t GetOptions() const noexcept { return m_Options; }
    uint64_t GetStartOffset() const noexcept { return m_StartOffset; }
    uint64_t GetReadableSize() const noexcept { return m_ReadableSize; }
    const core::string& GetEngineVersionString() const noexcept { return m_EngineVersion; }
    const SerializedFileHeader& GetHeader() const noexcept { return m_Header; }
    const core::string& GetPathName() const noexcept { return m_Path; }

    const dynamic_array<SerializedTypeEntry>& GetTypes() const noexcept { return m_Types; }
    dynamic_array<SerializedTypeEntry>& GetTypes() noexcept { return m_Types; }
    // A file exempt from the bundle load's compatibility check of its class hashes; no file of
    // this system is.
    bool IsExemptFromCompatibilityCheck() const noexcept { return m_ExemptFromCompatibilityCheck; }
    SerializedObjectTable GetObjects() const noexcept { return SerializedObjectTable(*this); }
    size_t GetObjectCount() const noexcept { return m_ObjectCount; }
    // The index-th record of the table, in file order; index below GetObjectCount.
    SerializedObjectEntry GetObjectAt(size_t index) const noexcept
    {
        return m_Records != nullptr ? DecodeRecord(index) : m_Objects[index];
    }
    const dynamic_array<ScriptTypeEntry>& GetScriptTypes() const noexcept { return m_ScriptTypes; }
    const ExternalFileList& GetExternals() const noexcept { return m_Externals; }
    // The object's record; false when the file does not hold the path identifier. Files whose path
    // identifiers run without gaps find it by subtraction, others through a hash index; where a
    // path identifier is listed twice, the first record counts.
    bool FindObject(int64_t pathID, SerializedObjectEntry& out) const noexcept;

    // Files opened explicitly (asset-bundle streams) stay open while unused files are closed. The
    // mark travels with the open file, found by file index, so the letter case of the name the file
    // was opened with does not matter.
    bool IsExplicitlyLoaded() const noexcept { return m_ExplicitlyLoaded; }
    void SetExplicitlyLoaded(bool loaded) noexcept { m_ExplicitlyLoaded = loaded; }

    MemLabelIdentifier GetObjectMemoryLabel() const noexcept { return m_ObjectLabel; }
    void SetObjectMemoryLabel(MemLabelIdentifier label) noexcept { m_ObjectLabel = label; }
    CacheReaderBase* GetReader() noexcept { return m_Reader; }

    // The entry for (class, is-stripped, script type index), appended when none matches; a given
    // reference entry lends its stored tree and type hash to a new entry.
    int FindOrAddTypeEntry(int32_t classID, bool isStripped, int scriptTypeIndex,
                           int referenceTypeIndex) noexcept;

private:
    ~SerializedFile() noexcept;
    struct MetadataCursor;

    // Lookups that keep parsing linear in the size of the metadata: entries by (class, stripped,
    // script type) and, for entries made from a reference entry, by that reference as well.
    struct TypeKey
    {
        const TypeRTTI* type;
        int32_t scriptTypeIndex;
        int32_t reference; // -1 for the plain key
        uint8_t isStripped;
        bool operator==(const TypeKey& other) const noexcept
        {
            return type == other.type && scriptTypeIndex == other.scriptTypeIndex &&
                   reference == other.reference && isStripped == other.isStripped;
        }
    };
    struct TypeKeyHash
    {
        size_t operator()(const TypeKey& key) const noexcept;
    };
    static TypeKey PlainKey(const SerializedTypeEntry& entry) noexcept;
    // Changes an entry's class or flags and keeps the lookup in step.
    void SetTypeKey(size_t index, const TypeRTTI* type, uint8_t isStripped, int scriptTypeIndex) noexcept;

    // Why a file path could not be opened at all (not found, not a file); null otherwise.
    const char* m_SourceProblem = nullptr;
    int ReadFailed() noexcept;
    int ReadHeader() noexcept;
    bool ReadMetadata(const uint8_t* data, size_t size, bool swap) noexcept;
    // Newest version: validates the records in place and keeps them there.
    bool ReadRecordsInPlace(MetadataCursor& cursor, int32_t objectCount) noexcept;
    SerializedObjectEntry DecodeRecord(size_t index) const noexcept;
    // Where each path identifier's record is; run once the table is complete.
    void BuildObjectIndex() noexcept;
    size_t FindObjectIndex(int64_t pathID) const noexcept;
    void ClearObjects() noexcept;
    bool ReadTypeRecord(MetadataCursor& cursor, SerializedTypeEntry& entry) noexcept;
    static int64_t ScriptFieldOffset(const TypeTree& tree) noexcept;
    bool ExtractScriptReference(int64_t fieldOffset, uint64_t objectPosition, uint32_t byteSize, bool swap,
                                int32_t& fileIndex, int64_t& pathID) noexcept;
    void RemapDeprecatedClassIDs() noexcept;
    bool IndicesAreInRange() noexcept;
    void Corrupt(const char* reason) noexcept;
    void ClearTypes() noexcept;

    std::atomic<int> m_RefCount;
    MemLabelIdentifier m_Label;
    MemLabelIdentifier m_ObjectLabel;
    CacheReaderBase* m_Reader;
    ResourceImage* m_ResourceImages[kSerializedFileResourceImageCount];
    core::string m_Path;
    core::string m_EngineVersion;
    uint64_t m_StartOffset;
    uint64_t m_ReadableSize;
    uint64_t m_DataOffset; // object starts are relative to it (from the start offset)
    uint64_t m_DataEnd;    // objects end at or before it (from the start offset)
    uint32_t m_Options;
    uint32_t m_Version;
    int m_Endianness;
    bool m_HasTypeTrees;
    bool m_ExplicitlyLoaded;
    bool m_ExemptFromCompatibilityCheck = false;
    int32_t m_TargetPlatform;
    SerializedFileHeader m_Header;
    dynamic_array<SerializedTypeEntry> m_Types;
    // Records of the newest version stay in the metadata: in the reader's own memory when it has
    // the whole file in one piece, else in m_Metadata. m_Records is null for older versions, whose
    // decoded records are in m_Objects.
    dynamic_array<uint8_t> m_Metadata;
    const uint8_t* m_Records;
    // Type index of each stored type index, for types whose class was replaced after parsing;
    // empty when none was.
    dynamic_array<uint32_t> m_TypeRemap;
    dynamic_array<SerializedObjectEntry> m_Objects;
    size_t m_ObjectCount;
    // Path identifiers without gaps: record i holds m_FirstPathID + i. Otherwise an open-addressing
    // index of record numbers + 1 (0 empty), m_PathIndexMask + 1 slots.
    bool m_DensePathIDs;
    int64_t m_FirstPathID;
    dynamic_array<uint32_t> m_PathIndex;
    size_t m_PathIndexMask;
    dynamic_array<ScriptTypeEntry> m_ScriptTypes;
    ExternalFileList m_Externals;
    std::unordered_map<TypeKey, int, TypeKeyHash> m_TypeLookup;
};

inline size_t SerializedObjectTable::size() const noexcept
{
    return m_File->GetObjectCount();
}
inline SerializedObjectEntry SerializedObjectTable::operator[](size_t index) const noexcept
{
    return m_File->GetObjectAt(index);
}
inline SerializedObjectEntry SerializedObjectTable::const_iterator::operator*() const noexcept
{
    return m_File->GetObjectAt(m_Index);
}
