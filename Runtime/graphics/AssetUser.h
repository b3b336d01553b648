#pragma once
// How assets reach the objects that use them without owning them: a user links itself into the
// asset's list and the asset calls back on deletion and change. A link unlinks itself when it is
// destroyed, so an asset never holds a dangling user. Main thread.
class Object;

class AssetUserLink
{
public:
    AssetUserLink() noexcept = default;
    AssetUserLink(const AssetUserLink&) = delete;
    AssetUserLink& operator=(const AssetUserLink&) = delete;
    ~AssetUserLink() noexcept { Unlink(); }

    bool IsLinked() const noexcept { return m_Next != nullptr; }
    AssetUserLink* GetNext() const noexcept { return m_Next; }
    // Links this before `position` (at the back when `position` is a list's head).
    void InsertBefore(AssetUserLink& position) noexcept
    {
        Unlink();
        m_Prev = position.m_Prev;
        m_Next = &position;
        m_Prev->m_Next = this;
        position.m_Prev = this;
    }
    void Unlink() noexcept
    {
        if (m_Next == nullptr || m_Next == this)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }

protected:
    friend class AssetUserListHead;
    AssetUserLink* m_Prev = nullptr;
    AssetUserLink* m_Next = nullptr;
};

// The list's own link: empty when it points at itself.
class AssetUserListHead : public AssetUserLink
{
public:
    AssetUserListHead() noexcept { m_Prev = m_Next = this; }
    ~AssetUserListHead() noexcept { Clear(); }
    bool IsEmpty() const noexcept { return m_Next == this; }
    void PushBack(AssetUserLink& link) noexcept { link.InsertBefore(*this); }
    // Unlinks every entry (their links are cleared).
    void Clear() noexcept
    {
        while (!IsEmpty())
            m_Next->Unlink();
    }
};

// An object-user entry: the object receives the asset's messages.
class ObjectUserLink : public AssetUserLink
{
public:
    explicit ObjectUserLink(Object* object) noexcept : m_Object(object) {}
    Object* GetObject() const noexcept { return m_Object; }

private:
    Object* m_Object;
};

class AssetUser : public AssetUserLink
{
public:
    virtual ~AssetUser() noexcept = default;
    // The asset is going away: drop every pointer to it.
    virtual void OnAssetDeleted() noexcept = 0;
    // The asset's bounds changed.
    virtual void OnAssetChanged() noexcept = 0;
};
