/*
 * Compiles the four instances the header declares extern; dropping one can leave users unlinked.
 */
#include "instrument/message/ModelUpdaterCma.h"

namespace CMA_tollan {

template class ModelUpdaterCma<UINT8>;
template class ModelUpdaterCma<UINT16>;
template class ModelUpdaterCma<UINT32>;
template class ModelUpdaterCma<char*>;

} // namespace CMA_tollan
