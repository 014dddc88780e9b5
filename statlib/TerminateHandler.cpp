// The static C++ runtime's default terminate handler prints the demangled
// type of an uncaught exception, which links its whole demangler (some 50 KB,
// a sixth of the library). Nothing escapes the exports, so terminate can only
// mean a broken invariant: end the process as the default would, minus the text.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    std::abort();
}
}  // namespace __gnu_cxx
