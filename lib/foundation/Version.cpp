/*
 * Hands out the version string fixed when the program is built.
 */
#include <mora/Version.h>

namespace mora {

const char *MoraVersion() { return MORA_VERSION; }

}  // namespace mora
