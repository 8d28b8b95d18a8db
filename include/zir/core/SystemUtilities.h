#ifndef ZIR_CORE_SYSTEMUTILITIES_H
#define ZIR_CORE_SYSTEMUTILITIES_H

// Small process-wide services that need no initialization of the library.

#include <zir/core/ZIRCoreExport.h>

namespace ZIR {

// The processor count to plan parallel work for, read afresh from the environment variable
// "NUMBER_OF_PROCESSORS" on every call and converted as atoi does (leading white space, an
// optional sign, the digits up to the first other character). Values beyond the range of int
// clamp to INT_MAX / INT_MIN. Unset, empty, non-numeric, zero or negative gives 1. Never fails.
ZIR_CORE_EXPORT int getNumberOfCores();

// The address-lookup function of the KOB component, deposited by the host for the framework's
// other libraries. Null when the library is loaded; the library never calls it and never clears it
// (terminate leaves it). Set it before other threads fetch it.
using KOBGetAddressProc = void* (*)(const char*, const char*, const char*);

// Overwrites the stored pointer, null included, as often as called.
ZIR_CORE_EXPORT void SetKOBGetAddressProc(KOBGetAddressProc proc);
// The pointer stored last, or null.
ZIR_CORE_EXPORT KOBGetAddressProc GetKOBGetAddressProc();

} // namespace ZIR

#endif
