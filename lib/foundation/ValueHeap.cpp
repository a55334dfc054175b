/*
 * Ends a key lookup that has neither offset nor callback.
 */
#include <mora/ValueHeap.h>

#include <mora/Report.h>

namespace mora {

void ValueHeapMissingKey()
{
  ReportFatal("No heap value callback or offset\n");
}

}  // namespace mora
