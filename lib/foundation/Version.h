// The suite's version.
#pragma once

namespace mora {

// The version as the build was configured ("1.0.0").
const char *MoraVersion();

}  // namespace mora
