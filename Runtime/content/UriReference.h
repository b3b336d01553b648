#pragma once
// Reference resolution of URIs: a reference found in a response ("next.html", "../x", "?q",
// "//host/x", "#f" or a whole URL) turned into the absolute URI it names against the URI it was
// found under, by the generic syntax's rules (strict parsing: a scheme in the reference always
// makes it absolute). No normalisation beyond removing dot segments, and no escaping: what the
// server wrote is kept byte for byte. Any thread.
#include "Runtime/core/strings/String.h"

// The reference resolved against `base`, which should be absolute; a base without a scheme
// still resolves by the same rules, giving a result without one.
core::string ResolveUriReference(const core::string& base, const core::string& reference);
