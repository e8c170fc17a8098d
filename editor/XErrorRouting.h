#pragma once

namespace marqen::ui
{
// Keeps the X errors of the framework's own display connection inside the module. Xlib has one error
// handler for the whole process, and inside a plug-in the framework installs none, so without this an error
// of the framework's display (a request about a window the host has already destroyed) reaches the host's
// handler, which may end the host. The handler installed here takes the errors of the framework's display
// and hands every other display's errors to the handler that was installed before it; it is put back when
// the framework closes its display, if it is still the installed one. A display opened later is routed from
// the top of the chain again, even when a handler installed in between hands no errors on. Call on the
// message thread once the framework's display is in use (an editor opens); later calls only follow a newly
// opened display.
void routeOwnXErrors();
} // namespace marqen::ui
