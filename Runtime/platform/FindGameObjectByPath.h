#pragma once
// Which game object a message names. Main thread.

class Transform;

// `text` is the name without its leading "/"; `absolute` (the name had one) accepts only root
// objects as the first component. Candidates are the active game objects, the tagged list first:
// a candidate matches when its whole name starts the text and is followed by the end or by "/".
// The text after it (less that "/") is a path of active children below the candidate; an empty
// one gives the candidate itself. The first candidate that yields a transform wins; empty text
// finds nothing.
Transform* FindGameObjectByPath(const char* text, bool absolute) noexcept;

// The lookup for a message's object name: a leading "/" makes it absolute.
Transform* FindMessageTarget(const char* objectName) noexcept;
