#ifndef ZIR_CORE_ZIRCORE_H
#define ZIR_CORE_ZIRCORE_H

// Everything ZIR Core offers, in one include (the fmt formatters of <zir/core/fmt/Formatters.h>
// apart: that header needs fmt).

#include <zir/core/CoreLibrary.h>
#include <zir/core/Hash.h>
#include <zir/core/SimpleTimer.h>
#include <zir/core/SystemUtilities.h>
#include <zir/core/ThreadID.h>
#include <zir/core/ZIRCoreExport.h>

#include <zir/core/memory/ZIRAlignedAllocator.h>
#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRMemory.h>
#include <zir/core/memory/ZIRMemoryPrivate.h>
#include <zir/core/memory/ZIRString.h>
#include <zir/core/utility/SharedPtr.h>

#include <zir/core/exceptions/Assert.h>
#include <zir/core/exceptions/CPURuntimeException.h>
#include <zir/core/exceptions/ExceptionBase.h>
#include <zir/core/exceptions/InternalException.h>
#include <zir/core/exceptions/LogicalException.h>
#include <zir/core/exceptions/ParameterException.h>
#include <zir/core/exceptions/ResourceException.h>
#include <zir/core/exceptions/SharedException.h>

#include <zir/core/logging/DebuggerOstream.h>
#include <zir/core/logging/FilteringOutputStreambuf.h>
#include <zir/core/logging/FunctionLogger.h>
#include <zir/core/logging/LogLine.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogSettings.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>
#include <zir/core/logging/LoggingInserter.h>

#include <zir/core/math/Half.h>
#include <zir/core/math/HalfOperations.h>
#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/VectorOperations.h>

#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegion.h>
#include <zir/core/math/region_2d/BoundingRegionBase.h>
#include <zir/core/math/region_2d/IntegerRect.h>
#include <zir/core/math/region_2d/PixelGeometry.h>
#include <zir/core/math/region_2d/PointList.h>

#endif
