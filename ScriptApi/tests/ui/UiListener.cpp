#include "ScriptApi/tests/ui/UiListener.h"

MORLAT_DESCRIBE(UiTests::Listener, r)
{
    r.field("tag", &Listener::tag);
    r.method("Render", &Listener::Render);
    r.method("Rebuilt", &Listener::Rebuilt);
    r.method("Own", &Listener::Own);
    r.method("Driven", &Listener::Driven);
}
