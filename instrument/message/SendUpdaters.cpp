#include "instrument/message/SendUpdaters.h"

#include "instrument/message/ArpeggioUpdaterToSendMIDIMeassage.h"

namespace CMA_tollan {

// The instances every updater set uses are compiled once here.
template class UpdaterToSendMIDIMeassage<UINT8>;
template class UpdaterToSendMIDIMeassage<UINT16>;
template class StringUpdaterToSendMIDIMeassage<unsigned char>;
template class ArpeggioUpdaterToSendMIDIMeassage<UINT8>;
template class ArpeggioUpdaterToSendMIDIMeassage<UINT16>;

} // namespace CMA_tollan
