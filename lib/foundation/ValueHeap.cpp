#include "ValueHeap.h"

#include "Report.h"

void ValueHeapMissingKey()
{
  ReportFatal("No heap value callback or offset\n");
}
