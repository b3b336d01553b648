#pragma once
// Copies the persistent state of one live object into another of the same class, without the
// links to owners and parts.
class Object;

void CopySerializedState(Object& source, Object& destination) noexcept;
