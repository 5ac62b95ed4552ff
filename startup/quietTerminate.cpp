// The setup program's end for an exception that nothing caught.
//
// The C++ runtime's own handler names the exception's type on standard error, which a GUI
// program does not have, and for that it links a whole symbol demangler into the image.
// Ours ends the process the same way, without the text.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    std::abort();
}
}  // namespace __gnu_cxx
