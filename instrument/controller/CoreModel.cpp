/*
 * Defines the interface's virtual destructor, out of line in one place.
 */
#include "instrument/controller/CoreModel.h"

namespace CMA_tollan {

CoreModel::~CoreModel() = default;

} // namespace CMA_tollan
