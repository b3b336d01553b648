#include "Runtime/serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/content/FileEntry.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/FileCacherRead.h"
#include "Runtime/serialize/ResourceImage.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace
{
const uint64_t kMaximumFileLength = 4294967295ull;
const char kScriptExtractionFailure[] = "Script extraction failure";

inline uint16_t Swap(uint16_t v) noexcept
{
    return __builtin_bswap16(v);
}
inline uint32_t Swap(uint32_t v) noexcept
{
    return __builtin_bswap32(v);
}
inline uint64_t Swap(uint64_t v) noexcept
{
    return __builtin_bswap64(v);
}

uint32_t ReadBigEndian32(const uint8_t* p) noexcept
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

const TypeRTTI* ClassForID(int32_t classID) noexcept
{
    if (classID == -1)
        return nullptr;
    if (const TypeRTTI* type = ClassIDToRTTI(classID))
        return type;
    return GetUnregisteredType(classID);
}

void InitTypeEntry(SerializedTypeEntry& entry) noexcept
{
    entry.type = nullptr;
    std::memset(entry.scriptID, 0, sizeof(entry.scriptID));
    std::memset(entry.typeHash, 0, sizeof(entry.typeHash));
    entry.classKey = -1;
    entry.scriptTypeIndex = -1;
    entry.isStripped = 0;
    entry.compareFirst = 1;
    entry.layoutState = -1;
    entry.ownsTree = 1;
    entry.tree = nullptr;
}

bool HashIsZero(const uint32_t (&hash)[4]) noexcept
{
    return (hash[0] | hash[1] | hash[2] | hash[3]) == 0;
}
} // namespace

int32_t SerializedTypeEntry::GetClassID() const noexcept
{
    return type != nullptr ? type->persistentTypeID : -1;
}

// ---------------------------------------------------------------------------------------------
// ExternalFileList

ExternalFileEntry& ExternalFileList::push_back() noexcept
{
    if (m_Size == m_Blocks.size() * kBlockSize)
    {
        ExternalFileEntry* block = static_cast<ExternalFileEntry*>(
            VEMRO_MALLOC_ALIGNED(kMemSerialization, sizeof(ExternalFileEntry) * kBlockSize, 16));
        for (size_t i = 0; i < kBlockSize; ++i)
            new (block + i) ExternalFileEntry();
        m_Blocks.push_back(block);
    }
    return (*this)[m_Size++];
}

void ExternalFileList::clear() noexcept
{
    for (ExternalFileEntry* block : m_Blocks)
    {
        for (size_t i = 0; i < kBlockSize; ++i)
            block[i].~ExternalFileEntry();
        VEMRO_FREE(kMemSerialization, block);
    }
    m_Blocks.clear_dealloc();
    m_Size = 0;
}

// ---------------------------------------------------------------------------------------------
// Metadata cursor: every read is bounds-checked; a read past the end marks the cursor failed and
// yields zero, so a parse can check once per record.

struct SerializedFile::MetadataCursor
{
    const uint8_t* begin;
    const uint8_t* p;
    const uint8_t* end;
    bool swap;
    bool ok;

    size_t Remaining() const noexcept { return size_t(end - p); }

    bool Take(void* out, size_t n) noexcept
    {
        if (!ok || Remaining() < n)
        {
            ok = false;
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, p, n);
        p += n;
        return true;
    }
    uint8_t U8() noexcept
    {
        uint8_t v;
        Take(&v, 1);
        return v;
    }
    uint16_t U16() noexcept
    {
        uint16_t v;
        Take(&v, 2);
        return swap ? Swap(v) : v;
    }
    uint32_t U32() noexcept
    {
        uint32_t v;
        Take(&v, 4);
        return swap ? Swap(v) : v;
    }
    uint64_t U64() noexcept
    {
        uint64_t v;
        Take(&v, 8);
        return swap ? Swap(v) : v;
    }
    void Words(uint32_t (&out)[4]) noexcept
    {
        for (uint32_t& word : out)
            word = U32();
    }
    void Skip(size_t n) noexcept
    {
        if (!ok || Remaining() < n)
            ok = false;
        else
            p += n;
    }
    // Padding to a multiple of 4 counted from the metadata start.
    void Align4() noexcept { Skip((4 - size_t(p - begin) % 4) % 4); }
    // A NUL-terminated text; one without a terminator before the end fails the parse.
    bool String(core::string* out) noexcept
    {
        if (!ok || Remaining() == 0)
        {
            ok = false;
            return false;
        }
        const void* terminator = std::memchr(p, 0, Remaining());
        if (terminator == nullptr)
        {
            ok = false;
            return false;
        }
        const size_t length = size_t(static_cast<const uint8_t*>(terminator) - p);
        if (out != nullptr)
            *out = core::string(reinterpret_cast<const char*>(p), length, out->get_memory_label());
        p += length + 1;
        return true;
    }
    // A count read from the file that the remaining bytes could hold at minimumRecordSize each.
    bool Count(int32_t& out, size_t minimumRecordSize) noexcept
    {
        out = int32_t(U32());
        if (!ok || out < 0 || uint64_t(out) * minimumRecordSize > Remaining())
        {
            ok = false;
            return false;
        }
        return true;
    }
};

// ---------------------------------------------------------------------------------------------

SerializedFile::SerializedFile(MemLabelIdentifier label) noexcept
    : m_RefCount(1), m_Label(label), m_ObjectLabel(kMemBaseObject), m_Reader(nullptr), m_ResourceImages{},
      m_Path(kMemString), m_EngineVersion(kMemSerialization), m_StartOffset(0), m_ReadableSize(0),
      m_DataOffset(0), m_DataEnd(0), m_Options(0), m_Version(0), m_Endianness(0), m_HasTypeTrees(false),
      m_ExplicitlyLoaded(false), m_TargetPlatform(-2), m_Header{}, m_Types(kMemSerialization),
      m_Metadata(kMemSerialization), m_Records(nullptr), m_TypeRemap(kMemSerialization),
      m_Objects(kMemSerialization), m_ObjectCount(0), m_DensePathIDs(true), m_FirstPathID(0),
      m_PathIndex(kMemSerialization), m_PathIndexMask(0), m_ScriptTypes(kMemSerialization)
{
}

SerializedFile::~SerializedFile() noexcept
{
    if (m_Reader != nullptr)
    {
        m_Reader->~CacheReaderBase();
        VEMRO_FREE(kMemFile, m_Reader);
        m_Reader = nullptr;
    }
    for (ResourceImage*& image : m_ResourceImages)
        VEMRO_DELETE(image, kMemFile);
    m_Externals.clear();
    m_ScriptTypes.clear_dealloc();
    ClearObjects();
    ClearTypes();
}

void SerializedFile::ClearObjects() noexcept
{
    m_Objects.clear_dealloc();
    m_Metadata.clear_dealloc();
    m_TypeRemap.clear_dealloc();
    m_PathIndex.clear_dealloc();
    m_Records = nullptr;
    m_ObjectCount = 0;
    m_DensePathIDs = true;
    m_FirstPathID = 0;
    m_PathIndexMask = 0;
}

void SerializedFile::ClearTypes() noexcept
{
    for (SerializedTypeEntry& entry : m_Types)
    {
        if (entry.ownsTree)
            VEMRO_DELETE(entry.tree, kMemTypeTree);
        entry.tree = nullptr;
    }
    m_Types.clear_dealloc();
    m_TypeLookup.clear();
}

void SerializedFile::Retain() noexcept
{
    m_RefCount.fetch_add(1, std::memory_order_relaxed);
}

void SerializedFile::Release() noexcept
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const MemLabelIdentifier label = m_Label;
        this->~SerializedFile();
        FreeWithLabel(this, label);
    }
}

int SerializedFile::InitializeRead(const char* path, ResourceImage** resourceImages, size_t cacheBlockSize,
                                   uint32_t options, uint64_t startOffset, int64_t maximumSize) noexcept
{
    CacheReaderBase* reader = VEMRO_NEW(FileCacherRead, kMemFile)(path, cacheBlockSize);
    // A missing file or a folder has no bytes to judge: say what it is instead of calling it
    // corrupt.
    FileEntry entry(reader->GetPathName().c_str());
    if (!entry.Exists())
        m_SourceProblem = "was not found";
    else if (entry.IsDirectory())
        m_SourceProblem = "is not a file";
    return InitializeRead(reader, resourceImages, options, startOffset, maximumSize);
}

int SerializedFile::InitializeRead(CacheReaderBase* reader, ResourceImage** resourceImages, uint32_t options,
                                   uint64_t startOffset, int64_t maximumSize) noexcept
{
    m_StartOffset = startOffset;
    m_Reader = reader;
    m_Path = reader->GetPathName();
    if (resourceImages != nullptr)
        for (uint32_t i = 0; i < kSerializedFileResourceImageCount; ++i)
        {
            m_ResourceImages[i] = resourceImages[i];
            resourceImages[i] = nullptr;
        }

    const uint64_t length = reader->GetFileLength();
    if (length > kMaximumFileLength)
    {
        const core::string message = FormatString(
            "Serialized file size of %s (%llu bytes) exceeds maximum. File name: %s.  Serialized files over "
            "%s "
            "(%llu bytes) cannot be loaded by the player.  Some likely ways to reduce this are utilizing "
            "asset "
            "bundles, re-balancing asset locations, or limiting their serialized size e.g. limiting the "
            "maximum "
            "texture sizes.",
            FormatBytes(int64_t(length)).c_str(), (unsigned long long)length, m_Path.c_str(),
            FormatBytes(int64_t(kMaximumFileLength)).c_str(), (unsigned long long)kMaximumFileLength);
        ErrorString(message.c_str());
        return kSerializedFileTooLarge;
    }
    m_ReadableSize = maximumSize == -1 ? length : uint64_t(maximumSize);
    m_Options = options | kOpenedForReading;
    return ReadHeader();
}

void SerializedFile::Corrupt(const char* reason) noexcept
{
    const core::string message =
        FormatString("Corrupt serialized file (%s). File: \"%s\"", reason, m_Path.c_str());
    ErrorString(message.c_str());
}

int SerializedFile::ReadFailed() noexcept
{
    const core::string message =
        m_SourceProblem != nullptr
            ? FormatString("Serialized file \"%s\" %s.", m_Path.c_str(), m_SourceProblem)
            : FormatString("Unable to read serialized file \"%s\".", m_Path.c_str());
    ErrorString(message.c_str());
    return kSerializedFileInvalid;
}

int SerializedFile::ReadHeader() noexcept
{
    // Every byte read below must lie both inside what the caller allows and inside the file that
    // is actually there; a stream may claim more than it has.
    if (m_SourceProblem != nullptr)
        return ReadFailed();
    const uint64_t physical = m_Reader->GetFileLength();
    const uint64_t readable = std::min(m_ReadableSize, physical);
    if (m_ReadableSize < kSerializedFileHeaderSize || m_StartOffset > readable ||
        readable - m_StartOffset < kSerializedFileHeaderSize)
    {
        Corrupt("shorter than its header");
        return kSerializedFileInvalid;
    }

    uint8_t raw[kSerializedFileHeaderSize];
    if (!m_Reader->DirectRead(raw, size_t(m_StartOffset), sizeof(raw)))
        return ReadFailed();
    m_Header.metadataSize = ReadBigEndian32(raw + 0);
    m_Header.fileSize = ReadBigEndian32(raw + 4);
    m_Header.version = ReadBigEndian32(raw + 8);
    m_Header.dataOffset = ReadBigEndian32(raw + 12);
    m_Header.endianness = raw[16];
    std::memcpy(m_Header.reserved, raw + 17, 3);
    m_Version = m_Header.version;

    const uint64_t metadataSize = m_Header.metadataSize;
    const uint64_t fileSize = m_Header.fileSize;
    if (metadataSize == 0xffffffffu || m_Version == 1)
    {
        Corrupt("bad metadata size or version");
        return kSerializedFileInvalid;
    }
    if (m_Version > kSerializedFileNewestVersion)
        return kSerializedFileNewerVersion;

    uint64_t metadataStart = 0;
    uint64_t metadataLength = 0;
    uint64_t dataOffset = 0;
    uint64_t dataEnd = 0;
    if (m_Version >= 9)
    {
        if (m_Header.dataOffset > fileSize || m_StartOffset + fileSize > m_ReadableSize || fileSize == 0 ||
            fileSize == 0xffffffffu)
        {
            Corrupt("inconsistent sizes");
            return kSerializedFileInvalid;
        }
        m_Endianness = m_Header.endianness;
        metadataStart = m_StartOffset + kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        // The metadata must lie inside the file before anything is allocated for it.
        if (kSerializedFileHeaderSize + metadataSize > fileSize)
        {
            Corrupt("metadata past the end of the file");
            return kSerializedFileInvalid;
        }
        dataOffset = m_Header.dataOffset;
        dataEnd = fileSize;
    }
    else
    {
        if (metadataSize == 0 || metadataSize > fileSize || m_StartOffset + fileSize > m_ReadableSize)
        {
            Corrupt("inconsistent sizes");
            return kSerializedFileInvalid;
        }
        dataEnd = fileSize - metadataSize;
        metadataStart = m_StartOffset + dataEnd + 1;
        metadataLength = metadataSize - 1;
    }
    if (m_StartOffset + fileSize > physical)
    {
        Corrupt("truncated");
        return kSerializedFileInvalid;
    }
    if (m_Version < 9)
    {
        uint8_t endianness = 0;
        if (!m_Reader->DirectRead(&endianness, size_t(m_StartOffset + dataEnd), 1))
            return ReadFailed();
        m_Endianness = endianness;
    }
    if (m_Endianness > 1)
    {
        Corrupt("bad byte order");
        return kSerializedFileInvalid;
    }

    // A source held in memory is parsed where it lies; anything else is read once into a buffer.
    // Records of the newest version stay in either for the life of the file.
    const uint8_t* metadata = m_Reader->GetContiguousMemory();
    if (metadata != nullptr)
        metadata += metadataStart;
    else
    {
        m_Metadata.resize_uninitialized(size_t(metadataLength));
        if (m_Metadata.size() != metadataLength)
            return kSerializedFileInvalid;
        if (metadataLength != 0 &&
            !m_Reader->DirectRead(m_Metadata.data(), size_t(metadataStart), size_t(metadataLength)))
        {
            m_Metadata.clear_dealloc();
            return ReadFailed();
        }
        metadata = m_Metadata.data();
    }

    m_DataOffset = dataOffset;
    m_DataEnd = dataEnd;
    if (!ReadMetadata(metadata, size_t(metadataLength), m_Endianness == 1))
    {
        ClearObjects();
        m_ScriptTypes.clear();
        m_Externals.clear();
        ClearTypes();
        return kSerializedFileInvalid;
    }
    if (m_Records == nullptr)
        m_Metadata.clear_dealloc();
    RemapDeprecatedClassIDs();
    BuildObjectIndex();
    return kSerializedFileOK;
}

bool SerializedFile::ReadTypeRecord(MetadataCursor& c, SerializedTypeEntry& entry) noexcept
{
    const uint32_t v = m_Version;
    const int32_t classID = int32_t(c.U32());
    entry.classKey = classID;
    const bool noClass = v >= 16 ? classID == -1 : classID < 0;
    entry.type = noClass ? nullptr : ClassForID(classID);
    if (v >= 16)
        entry.isStripped = c.U8();
    if (v >= 17)
        entry.scriptTypeIndex = int16_t(c.U16());
    if (v >= 13)
    {
        if (noClass || classID == int32_t(kSerializedFileScriptClassID))
            c.Words(entry.scriptID);
        c.Words(entry.typeHash);
    }
    if (!c.ok)
        return false;
    if (m_HasTypeTrees)
    {
        TypeTree* tree = VEMRO_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        entry.tree = tree;
        if (!tree->ReadBinary(c.p, c.end, int(v), c.swap))
            return false;
    }
    return true;
}

bool SerializedFile::ReadMetadata(const uint8_t* data, size_t size, bool swap) noexcept
{
    MetadataCursor c{data, data, data + size, swap, true};
    const uint32_t v = m_Version;

    if (v >= 7 && !c.String(&m_EngineVersion))
    {
        Corrupt("truncated metadata");
        return false;
    }
    if (v >= 8)
    {
        m_TargetPlatform = int32_t(c.U32());
        if (c.ok && m_TargetPlatform != int32_t(kSerializedFileTargetPlatform))
        {
            const core::string message = FormatString(
                "The file can not be loaded because it was created for another build target that is not "
                "compatible with this platform.\nPlease make sure to build AssetBundles using the build "
                "target "
                "platform that it is used by.\nFile's Build target is: %d\n",
                m_TargetPlatform);
            ErrorString(message.c_str());
            return false;
        }
    }
    m_HasTypeTrees = v >= 13 ? c.U8() != 0 : true;

    // Types.
    size_t typeRecordSize = 4 + (v >= 16 ? 1 : 0) + (v >= 17 ? 2 : 0) + (v >= 13 ? 16 : 0);
    if (m_HasTypeTrees)
        typeRecordSize += 8;
    int32_t typeCount = 0;
    if (!c.Count(typeCount, typeRecordSize))
    {
        Corrupt("type count");
        return false;
    }
    m_Types.resize_uninitialized(size_t(typeCount));
    if (m_Types.size() != size_t(typeCount))
        return false;
    for (SerializedTypeEntry& entry : m_Types)
        InitTypeEntry(entry);
    for (SerializedTypeEntry& entry : m_Types)
    {
        if (!ReadTypeRecord(c, entry))
        {
            // The recursive form has logged its own message for a bad record.
            if (!c.ok || v == 10 || v >= 12)
                Corrupt("type record");
            return false;
        }
    }
    if (v >= 7 && v <= 13)
        c.Skip(4);
    // Objects of old versions name their type by the identifier its record was written with; the
    // first record with a key wins.
    std::unordered_map<int32_t, int> keyToType;
    // Script references found in old objects' data, by (file index, path identifier).
    std::unordered_map<uint64_t, int> scripts;
    std::unordered_map<const TypeTree*, int64_t> scriptOffsets;
    for (size_t t = 0; t < m_Types.size(); ++t)
    {
        if (v < 16)
            keyToType.emplace(m_Types[t].classKey, int(t));
        m_TypeLookup.emplace(PlainKey(m_Types[t]), int(t));
    }

    // Objects.
    size_t objectRecordSize = (v >= 14 ? 8 : 4) + 12;
    if (v <= 15)
        objectRecordSize += 2;
    if (v <= 10)
        objectRecordSize += 2;
    if (v >= 11 && v <= 16)
        objectRecordSize += 2;
    if (v >= 15 && v <= 16)
        objectRecordSize += 1;
    int32_t objectCount = 0;
    if (!c.Count(objectCount, objectRecordSize))
    {
        Corrupt("object count");
        return false;
    }
    if (v >= 17)
    {
        if (!ReadRecordsInPlace(c, objectCount))
            return false;
        objectCount = 0; // the loop below is for the older forms
    }
    else if (!m_Objects.reserve(size_t(objectCount)))
        return false;
    // Whether an object has already set its type's flags (versions up to 16).
    dynamic_array<uint8_t> seen(m_Types.size(), uint8_t(0), kMemTempAlloc);
    for (int32_t i = 0; i < objectCount; ++i)
    {
        SerializedObjectEntry object;
        if (v >= 14)
        {
            c.Align4();
            object.pathID = int64_t(c.U64());
        }
        else
            object.pathID = int32_t(c.U32());
        object.byteStart = c.U32();
        object.byteSize = c.U32();
        const uint32_t typeField = c.U32();
        const int32_t classID = v <= 15 ? int32_t(c.U16()) : -1;
        if (v <= 10)
            c.Skip(2);
        int scriptTypeIndex = (v >= 11 && v <= 16) ? int16_t(c.U16()) : -1;
        const uint8_t isStripped = (v >= 15 && v <= 16) ? c.U8() : 0;
        if (!c.ok)
        {
            Corrupt("truncated object table");
            return false;
        }

        int typeIndex = 0;
        if (v < 16)
        {
            if (m_Types.empty())
            {
                Corrupt("object without a type");
                return false;
            }
            const auto key = keyToType.find(int32_t(typeField));
            if (key != keyToType.end())
                typeIndex = key->second;
            SerializedTypeEntry& entry = m_Types[size_t(typeIndex)];
            if (entry.type == nullptr)
            {
                SetTypeKey(size_t(typeIndex), ClassForID(classID), entry.isStripped, entry.scriptTypeIndex);
                entry.compareFirst = 0;
            }
            if (entry.GetClassID() != classID)
            {
                typeIndex = FindOrAddTypeEntry(classID, isStripped != 0, scriptTypeIndex, typeIndex);
                m_Types[size_t(typeIndex)].compareFirst = 0;
            }
        }
        else
        {
            if (typeField >= m_Types.size())
            {
                Corrupt("object type index out of range");
                return false;
            }
            typeIndex = int(typeField);
        }

        if (v <= 16)
        {
            if (v <= 10 && m_Types[size_t(typeIndex)].GetClassID() == int32_t(kSerializedFileScriptClassID))
            {
                const TypeTree* tree = m_Types[size_t(typeIndex)].tree;
                int32_t fileIndex = 0;
                int64_t scriptPathID = 0;
                if (tree != nullptr && scriptOffsets.find(tree) == scriptOffsets.end())
                    scriptOffsets.emplace(tree, ScriptFieldOffset(*tree));
                if (tree == nullptr ||
                    !ExtractScriptReference(scriptOffsets[tree], m_DataOffset + object.byteStart,
                                            object.byteSize, swap, fileIndex, scriptPathID))
                {
                    ErrorString(kScriptExtractionFailure);
                    return false;
                }
                const uint64_t reference = (uint64_t(uint32_t(fileIndex)) << 32) | uint32_t(scriptPathID);
                const auto known = scripts.emplace(reference, int(m_ScriptTypes.size()));
                if (known.second)
                    m_ScriptTypes.push_back(ScriptTypeEntry{fileIndex, scriptPathID});
                scriptTypeIndex = known.first->second;
            }
            if (seen.size() < m_Types.size())
                seen.resize_initialized(m_Types.size(), 0);
            SerializedTypeEntry& entry = m_Types[size_t(typeIndex)];
            if (!seen[size_t(typeIndex)])
            {
                seen[size_t(typeIndex)] = 1;
                SetTypeKey(size_t(typeIndex), entry.type, isStripped, scriptTypeIndex);
            }
            else if (entry.isStripped != isStripped)
            {
                const core::string message =
                    FormatString("Invalid serialized file. File: \"%s\"", m_Path.c_str());
                ErrorString(message.c_str());
                return false;
            }
            else if (entry.scriptTypeIndex != scriptTypeIndex)
            {
                typeIndex =
                    FindOrAddTypeEntry(entry.GetClassID(), isStripped != 0, scriptTypeIndex, typeIndex);
                if (seen.size() < m_Types.size())
                    seen.resize_initialized(m_Types.size(), 0);
                seen[size_t(typeIndex)] = 1;
            }
        }

        const uint64_t start = uint64_t(object.byteStart) + m_DataOffset;
        const uint64_t end = start + object.byteSize;
        if (end > 0xffffffffull || end > m_DataEnd)
        {
            Corrupt("object outside the data");
            return false;
        }
        object.byteStart = uint32_t(start);
        object.typeIndex = uint32_t(typeIndex);
        m_Objects.push_back(object);
    }
    if (m_Records == nullptr)
        m_ObjectCount = m_Objects.size();

    if (m_ObjectCount != 0 && !m_HasTypeTrees && (m_Options & kBuiltInResourceFile) == 0)
    {
        const char* stored = m_EngineVersion.c_str();
        const char* lineBreak = std::strchr(stored, '\n');
        const bool matches = lineBreak != nullptr ? std::strcmp(lineBreak + 1, "2") == 0
                                                  : std::strcmp(stored, kSerializedFileEngineVersion) == 0;
        if (!matches)
        {
            const core::string message = FormatString(
                "Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                m_Path.c_str(), kSerializedFileEngineVersion, stored);
            ErrorString(message.c_str());
            return false;
        }
    }

    if (v >= 11)
    {
        int32_t scriptCount = 0;
        if (!c.Count(scriptCount, v >= 14 ? 12 : 8))
        {
            Corrupt("script type count");
            return false;
        }
        for (int32_t i = 0; i < scriptCount; ++i)
        {
            ScriptTypeEntry script;
            script.localFileIndex = int32_t(c.U32());
            if (v >= 14)
            {
                c.Align4();
                script.pathID = int64_t(c.U64());
            }
            else
                script.pathID = int32_t(c.U32());
            m_ScriptTypes.push_back(script);
        }
    }

    int32_t externalCount = 0;
    if (!c.Count(externalCount, 1 + (v >= 6 ? 1 : 0) + (v >= 5 ? 20 : 0)))
    {
        Corrupt("external count");
        return false;
    }
    for (int32_t i = 0; i < externalCount && c.ok; ++i)
    {
        ExternalFileEntry& external = m_Externals.push_back();
        if (v >= 6)
            c.String(nullptr);
        if (v >= 5)
        {
            c.Words(external.guid);
            external.type = int32_t(c.U32());
        }
        c.String(&external.pathName);
    }
    if (v >= 5)
        c.String(nullptr);
    if (!c.ok)
    {
        Corrupt("truncated metadata");
        return false;
    }
    if (c.p != c.end)
    {
        Corrupt("metadata does not end where its size says");
        return false;
    }
    return IndicesAreInRange();
}

namespace
{
// A record of the newest version: path identifier (8), byte start, byte size, type index (4 each).
// Path identifiers are aligned to 4 counted from the metadata start and a record is a multiple of
// 4 long, so once the first record is aligned all of them are.
const size_t kRecordSize = 20;

struct RawRecord
{
    uint64_t pathID;
    uint32_t byteStart;
    uint32_t byteSize;
    uint32_t type;
};

inline RawRecord ReadRawRecord(const uint8_t* p, bool swap) noexcept
{
    RawRecord r;
    std::memcpy(&r.pathID, p, 8);
    std::memcpy(&r.byteStart, p + 8, 4);
    std::memcpy(&r.byteSize, p + 12, 4);
    std::memcpy(&r.type, p + 16, 4);
    if (swap)
    {
        r.pathID = Swap(r.pathID);
        r.byteStart = Swap(r.byteStart);
        r.byteSize = Swap(r.byteSize);
        r.type = Swap(r.type);
    }
    return r;
}

inline int64_t ReadRecordPathID(const uint8_t* p, bool swap) noexcept
{
    uint64_t pathID;
    std::memcpy(&pathID, p, 8);
    return int64_t(swap ? Swap(pathID) : pathID);
}
} // namespace

bool SerializedFile::ReadRecordsInPlace(MetadataCursor& c, int32_t objectCount) noexcept
{
    if (objectCount > 0)
        c.Align4();
    const uint8_t* records = c.p;
    const size_t available = c.ok ? c.Remaining() / kRecordSize : 0;
    const uint64_t typeCount = m_Types.size();
    for (size_t i = 0; i < size_t(objectCount); ++i)
    {
        if (i >= available)
        {
            Corrupt("truncated object table");
            return false;
        }
        const RawRecord record = ReadRawRecord(records + i * kRecordSize, c.swap);
        if (record.type >= typeCount)
        {
            Corrupt("object type index out of range");
            return false;
        }
        const uint64_t start = uint64_t(record.byteStart) + m_DataOffset;
        const uint64_t end = start + record.byteSize;
        if (end > 0xffffffffull || end > m_DataEnd)
        {
            Corrupt("object outside the data");
            return false;
        }
    }
    c.p += size_t(objectCount) * kRecordSize;
    m_Records = records;
    m_ObjectCount = size_t(objectCount);
    return true;
}

SerializedObjectEntry SerializedFile::DecodeRecord(size_t index) const noexcept
{
    const RawRecord record = ReadRawRecord(m_Records + index * kRecordSize, m_Endianness == 1);
    SerializedObjectEntry entry;
    entry.pathID = int64_t(record.pathID);
    // Checked when the file was opened: the sum fits in 32 bits.
    entry.byteStart = uint32_t(record.byteStart + m_DataOffset);
    entry.byteSize = record.byteSize;
    entry.typeIndex = m_TypeRemap.empty() ? record.type : m_TypeRemap[record.type];
    return entry;
}

// Indices read from the metadata point into tables of the same file; one that points outside
// would later be followed by the persistent manager, so such a file is refused here.
bool SerializedFile::IndicesAreInRange() noexcept
{
    for (const SerializedTypeEntry& entry : m_Types)
        if (entry.scriptTypeIndex < -1 || entry.scriptTypeIndex >= int(m_ScriptTypes.size()))
        {
            Corrupt("script type index out of range");
            return false;
        }
    for (const ScriptTypeEntry& script : m_ScriptTypes)
        if (script.localFileIndex < 0 || size_t(script.localFileIndex) > m_Externals.size())
        {
            Corrupt("script file index out of range");
            return false;
        }
    return true;
}

// Offset of "m_Script" in the data of a script behaviour stored with this tree, or -1 when the
// tree has no such field or a field of variable size comes first. Found once per tree.
int64_t SerializedFile::ScriptFieldOffset(const TypeTree& tree) noexcept
{
    uint64_t offset = 0;
    TypeTreeIterator child = tree.Root().FirstChild();
    for (; !child.IsNull(); child = child.NextSibling())
    {
        if (child.ByteSize() == -1)
            return -1;
        if (std::strcmp(child.Name(), "m_Script") == 0)
            return int64_t(offset);
        offset += uint32_t(child.ByteSize());
        if (child.MetaFlags() & kAlignAfterField)
            offset = (offset + 3) & ~uint64_t(3);
    }
    return -1;
}

bool SerializedFile::ExtractScriptReference(int64_t fieldOffset, uint64_t objectPosition, uint32_t byteSize,
                                            bool swap, int32_t& fileIndex, int64_t& pathID) noexcept
{
    if (fieldOffset < 0)
        return false;
    const uint64_t offset = uint64_t(fieldOffset);
    // The reference must lie inside the object and inside the file.
    const uint64_t position = m_StartOffset + objectPosition + offset;
    if (offset + 8 > byteSize || position + 8 > m_Reader->GetFileLength())
        return false;
    uint32_t words[2];
    if (!m_Reader->DirectRead(words, size_t(position), sizeof(words)))
        return false;
    if (swap)
    {
        words[0] = Swap(words[0]);
        words[1] = Swap(words[1]);
    }
    fileIndex = int32_t(words[0]);
    pathID = int32_t(words[1]);
    return true;
}

size_t SerializedFile::TypeKeyHash::operator()(const TypeKey& key) const noexcept
{
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(key.type));
    h = h * 0x9e3779b97f4a7c15ull ^ uint64_t(uint32_t(key.scriptTypeIndex));
    h = h * 0x9e3779b97f4a7c15ull ^ uint64_t(uint32_t(key.reference));
    h = h * 0x9e3779b97f4a7c15ull ^ key.isStripped;
    return size_t(h ^ (h >> 29));
}

SerializedFile::TypeKey SerializedFile::PlainKey(const SerializedTypeEntry& entry) noexcept
{
    return TypeKey{entry.type, entry.scriptTypeIndex, -1, uint8_t(entry.isStripped != 0)};
}

void SerializedFile::SetTypeKey(size_t index, const TypeRTTI* type, uint8_t isStripped,
                                int scriptTypeIndex) noexcept
{
    SerializedTypeEntry& entry = m_Types[index];
    const auto old = m_TypeLookup.find(PlainKey(entry));
    if (old != m_TypeLookup.end() && old->second == int(index))
        m_TypeLookup.erase(old);
    entry.type = type;
    entry.isStripped = isStripped;
    entry.scriptTypeIndex = int16_t(scriptTypeIndex);
    m_TypeLookup.emplace(PlainKey(entry), int(index));
}

int SerializedFile::FindOrAddTypeEntry(int32_t classID, bool isStripped, int scriptTypeIndex,
                                       int referenceTypeIndex) noexcept
{
    const TypeRTTI* type = ClassForID(classID);
    const bool hasReference = referenceTypeIndex >= 0 && size_t(referenceTypeIndex) < m_Types.size();
    const TypeKey plain{type, scriptTypeIndex, -1, uint8_t(isStripped ? 1 : 0)};
    // A reference of another class asks for an entry of its own. One is made per reference and
    // flags, not per object: a file of many such objects would otherwise grow the table without
    // bound.
    const bool own = hasReference && m_Types[size_t(referenceTypeIndex)].type != type;
    const TypeKey derived{type, scriptTypeIndex, own ? referenceTypeIndex : -1, plain.isStripped};
    const auto found = m_TypeLookup.find(own ? derived : plain);
    if (found != m_TypeLookup.end())
        return found->second;

    SerializedTypeEntry added;
    InitTypeEntry(added);
    added.type = type;
    added.classKey = classID;
    added.isStripped = plain.isStripped;
    added.scriptTypeIndex = int16_t(scriptTypeIndex);
    if (hasReference)
    {
        const SerializedTypeEntry& reference = m_Types[size_t(referenceTypeIndex)];
        if (!HashIsZero(reference.typeHash))
        {
            // Trees never change once the file is open, so the new entry reads the reference's
            // tree instead of holding a copy of it.
            std::memcpy(added.typeHash, reference.typeHash, sizeof(added.typeHash));
            added.tree = reference.tree;
            added.ownsTree = 0;
        }
    }
    m_Types.push_back(added);
    const int index = int(m_Types.size() - 1);
    m_TypeLookup.emplace(plain, index);
    if (own)
        m_TypeLookup.emplace(derived, index);
    return index;
}

namespace
{
int32_t ReplacementClassID(const SerializedTypeEntry& entry, const dynamic_array<ScriptTypeEntry>& scripts,
                           const ExternalFileList& externals) noexcept
{
    const int32_t classID = entry.GetClassID();
    if (classID == int32_t(kSerializedFileScriptClassID))
    {
        if (entry.scriptTypeIndex < 0)
            return classID;
        const ScriptTypeEntry& script = scripts[size_t(entry.scriptTypeIndex)];
        if (script.localFileIndex < 1 || script.pathID != 12000)
            return classID;
        const ExternalFileEntry& external = externals[size_t(script.localFileIndex - 1)];
        if (std::strcmp(external.pathName.c_str(), "library/vemro default resources") == 0 ||
            (external.guid[0] == 0 && external.guid[1] == 0 && external.guid[2] == 14 &&
             external.guid[3] == 0))
            return 218;
        return classID;
    }
    switch (classID)
    {
    case 241:
        return 240;
    case 243:
        return 273;
    case 245:
        return 272;
    case 1011:
    case 1012:
        return 319;
    case 1046:
    case 1052:
    case 1053:
    case 1054:
        return 1055;
    default:
        return classID;
    }
}
} // namespace

void SerializedFile::RemapDeprecatedClassIDs() noexcept
{
    if (m_Records == nullptr)
    {
        for (SerializedObjectEntry& object : m_Objects)
        {
            const SerializedTypeEntry& entry = m_Types[object.typeIndex];
            if (entry.type == nullptr)
                continue;
            const int32_t replacement = ReplacementClassID(entry, m_ScriptTypes, m_Externals);
            if (replacement != entry.GetClassID())
                object.typeIndex = uint32_t(
                    FindOrAddTypeEntry(replacement, entry.isStripped != 0, -1, int(object.typeIndex)));
        }
        return;
    }

    // Records kept in place are not rewritten: every object of a stored type moves to the same
    // entry, so the move is kept per type. Entries are added in the order of the objects that
    // first need them, as a rewrite of each record would add them.
    const size_t storedTypes = m_Types.size();
    dynamic_array<int32_t> replacements(kMemTempAlloc);
    replacements.resize_uninitialized(storedTypes);
    bool any = false;
    for (size_t t = 0; t < storedTypes; ++t)
    {
        const SerializedTypeEntry& entry = m_Types[t];
        replacements[t] = entry.type != nullptr ? ReplacementClassID(entry, m_ScriptTypes, m_Externals)
                                                : entry.GetClassID();
        any = any || replacements[t] != entry.GetClassID();
    }
    if (!any)
        return;
    dynamic_array<uint32_t> remap(kMemSerialization);
    remap.resize_uninitialized(storedTypes);
    dynamic_array<uint8_t> done(storedTypes, uint8_t(0), kMemTempAlloc);
    for (size_t t = 0; t < storedTypes; ++t)
        remap[t] = uint32_t(t);
    const bool swap = m_Endianness == 1;
    for (size_t i = 0; i < m_ObjectCount; ++i)
    {
        const uint32_t t = ReadRawRecord(m_Records + i * kRecordSize, swap).type;
        if (done[t] || replacements[t] == m_Types[t].GetClassID())
            continue;
        done[t] = 1;
        remap[t] = uint32_t(FindOrAddTypeEntry(replacements[t], m_Types[t].isStripped != 0, -1, int(t)));
    }
    m_TypeRemap.swap(remap);
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace
{
inline size_t PathIndexSlot(int64_t pathID, size_t mask) noexcept
{
    uint64_t h = uint64_t(pathID) * 0x9e3779b97f4a7c15ull;
    return size_t(h ^ (h >> 32)) & mask;
}
} // namespace

void SerializedFile::BuildObjectIndex() noexcept
{
    m_PathIndex.clear_dealloc();
    m_PathIndexMask = 0;
    m_DensePathIDs = true;
    m_FirstPathID = 0;
    if (m_ObjectCount == 0)
        return;
    const bool swap = m_Endianness == 1;
    auto pathIDAt = [this, swap](size_t i) {
        return m_Records != nullptr ? ReadRecordPathID(m_Records + i * kRecordSize, swap)
                                    : m_Objects[i].pathID;
    };
    m_FirstPathID = pathIDAt(0);
    for (size_t i = 1; i < m_ObjectCount && m_DensePathIDs; ++i)
        m_DensePathIDs = uint64_t(pathIDAt(i)) - uint64_t(m_FirstPathID) == i;
    if (m_DensePathIDs)
        return;

    size_t slots = 16;
    while (slots < m_ObjectCount * 2)
        slots *= 2;
    m_PathIndex.resize_initialized(slots, 0u);
    if (m_PathIndex.size() != slots)
    {
        // The allocator has reported the failure; look-ups walk the table instead.
        m_PathIndex.clear_dealloc();
        return;
    }
    m_PathIndexMask = slots - 1;
    for (size_t i = 0; i < m_ObjectCount; ++i)
    {
        const int64_t pathID = pathIDAt(i);
        for (size_t slot = PathIndexSlot(pathID, m_PathIndexMask);; slot = (slot + 1) & m_PathIndexMask)
        {
            const uint32_t held = m_PathIndex[slot];
            if (held == 0)
            {
                m_PathIndex[slot] = uint32_t(i + 1);
                break;
            }
            if (pathIDAt(held - 1) == pathID)
                break; // the first record of a path identifier stays
        }
    }
}

size_t SerializedFile::FindObjectIndex(int64_t pathID) const noexcept
{
    if (m_DensePathIDs)
    {
        const uint64_t index = uint64_t(pathID) - uint64_t(m_FirstPathID);
        return index < m_ObjectCount ? size_t(index) : SIZE_MAX;
    }
    if (m_PathIndex.empty())
    {
        for (size_t i = 0; i < m_ObjectCount; ++i)
            if (GetObjectAt(i).pathID == pathID)
                return i;
        return SIZE_MAX;
    }
    for (size_t slot = PathIndexSlot(pathID, m_PathIndexMask);; slot = (slot + 1) & m_PathIndexMask)
    {
        const uint32_t held = m_PathIndex[slot];
        if (held == 0)
            return SIZE_MAX;
        const int64_t heldPathID =
            m_Records != nullptr ? ReadRecordPathID(m_Records + (held - 1) * kRecordSize, m_Endianness == 1)
                                 : m_Objects[held - 1].pathID;
        if (heldPathID == pathID)
            return held - 1;
    }
}

bool SerializedFile::FindObject(int64_t pathID, SerializedObjectEntry& out) const noexcept
{
    const size_t index = FindObjectIndex(pathID);
    if (index == SIZE_MAX)
        return false;
    out = GetObjectAt(index);
    return true;
}

bool SerializedFile::IsAvailable(int64_t pathID) const noexcept
{
    return FindObjectIndex(pathID) != SIZE_MAX;
}

const TypeRTTI* SerializedFile::GetTypeOf(int64_t pathID) const noexcept
{
    SerializedObjectEntry object;
    return FindObject(pathID, object) ? m_Types[object.typeIndex].type : nullptr;
}

bool SerializedFile::GetProduceData(int64_t pathID, ProduceData& out) const noexcept
{
    out.type = nullptr;
    out.scriptFileIndex = -1;
    out.scriptPathID = 0;
    out.label = m_ObjectLabel;
    SerializedObjectEntry object;
    if (!FindObject(pathID, object))
        return false;
    const SerializedTypeEntry& entry = m_Types[object.typeIndex];
    out.type = entry.type;
    if (entry.scriptTypeIndex >= 0)
    {
        const ScriptTypeEntry& script = m_ScriptTypes[size_t(entry.scriptTypeIndex)];
        out.scriptFileIndex = script.localFileIndex;
        out.scriptPathID = script.pathID;
    }
    return true;
}

void SerializedFile::GetAllFileIDs(dynamic_array<int64_t>& out) const noexcept
{
    out.reserve(out.size() + m_ObjectCount);
    for (size_t i = 0; i < m_ObjectCount; ++i)
    {
        const SerializedObjectEntry object = GetObjectAt(i);
        const TypeRTTI* type = m_Types[object.typeIndex].type;
        if (type != nullptr && type->factory != nullptr)
            out.push_back(object.pathID);
    }
}

int64_t SerializedFile::GetHighestID() const noexcept
{
    return m_ObjectCount == 0 ? 0 : GetObjectAt(m_ObjectCount - 1).pathID;
}

void SerializedFile::AddExternalRef(const ExternalFileEntry& entry) noexcept
{
    ExternalFileEntry& added = m_Externals.push_back();
    added.pathName = core::string(entry.pathName.c_str(), std::strlen(entry.pathName.c_str()), kMemString);
    added.type = entry.type;
    std::memcpy(added.guid, entry.guid, sizeof(added.guid));
}

// ---------------------------------------------------------------------------------------------
// Reading objects

void SerializedFile::ReadObject(int64_t pathID, int readMode, bool persistent, const TypeTree** outTree,
                                bool* didRead, Object& object) noexcept
{
    if (didRead != nullptr)
        *didRead = false;
    SerializedObjectEntry found;
    if (!FindObject(pathID, found))
        return;
    const SerializedObjectEntry* record = &found;
    SerializedTypeEntry& entry = m_Types[record->typeIndex];

    if (m_HasTypeTrees && entry.compareFirst == 1 && entry.layoutState == -1)
    {
        if (entry.tree == nullptr)
            entry.layoutState = 1;
        else
        {
            TypeTree generated(kMemTypeTree);
            GenerateTypeTree(object, generated, m_Options | kTreeForComparison);
            entry.layoutState = CompareTypeTrees(generated.Root(), entry.tree->Root()) ? 0 : 1;
        }
    }

    uint32_t options = m_Options | kFileForm;
    if (m_Endianness == 1)
        options |= kOtherByteOrder;
    if (readMode == 1)
        options |= kReadOnLoadingThread;
    object.SetIsPersistent(persistent);

    const size_t position = size_t(m_StartOffset + record->byteStart);
    const size_t size = record->byteSize;
    const TypeRTTI* type = entry.type;
    if (entry.tree != nullptr && entry.layoutState != 0)
    {
        TypeCheckedReader reader(*m_Reader);
        reader.SetStoredType(entry.tree->Root(), position, size, options, object.GetMemoryLabel());
        object.Reset();
        object.TransferVirtual(reader);
        // The stored tree decides how far the object's data reaches.
        const size_t reached = reader.SkipNode(entry.tree->Root(), position, m_Endianness == 1);
        if (reached - position > size)
            ReportLayoutMismatch(type, int(size), int(reached - position), &object);
        if (didRead != nullptr)
            *didRead = true;
    }
    else if (m_Endianness == 1)
    {
        BinaryStreamReaderT<true> reader(options, *m_Reader, position, size, object.GetMemoryLabel());
        object.TransferVirtual(reader);
        const size_t reached = reader.EndReading();
        if (reached != position + size)
            ReportLayoutMismatch(type, int(size), int(reached - position), &object);
    }
    else
    {
        BinaryStreamReaderT<false> reader(options, *m_Reader, position, size, object.GetMemoryLabel());
        reader.GetCachedReader().resourceImages[0] = m_ResourceImages[0];
        reader.GetCachedReader().resourceImages[1] = m_ResourceImages[1];
        reader.GetCachedReader().resourceImages[2] = m_ResourceImages[2];
        object.TransferVirtual(reader);
        const size_t reached = reader.EndReading();
        if (reached != position + size)
            ReportLayoutMismatch(type, int(size), int(reached - position), &object);
    }

    if (outTree != nullptr)
        *outTree = entry.tree;
    if (m_Options & kBuiltInResourceFile)
        object.SetHideFlags(63);
}
