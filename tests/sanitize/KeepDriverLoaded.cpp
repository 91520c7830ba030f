// Sanitizer builds only: Mesa's software driver is loaded before main and
// can never be unloaded, so that it is still mapped at the leak check on
// exit. Unloaded earlier (as the GL loader does when the display closes),
// the memory it still holds would count as leaked, with no stack to tell it
// from a leak of ours.
#include <dlfcn.h>

namespace {

[[gnu::constructor]] void KeepMesaDriverLoaded() { dlopen(KESTROVA_MESA_SWRAST, RTLD_NOW | RTLD_NODELETE); }

}  // namespace
