// SPDX-License-Identifier: MIT
//
// Machines other than x86-64 map the read buffer the portable way only.
#include "source/line_scan_maps.h"

namespace marloven {

ByteMapper Avx2ByteMapper() { return nullptr; }

}  // namespace marloven
