#pragma once
// The 8-bit blocks that received channel messages read and write, each found for
// a part only when the model has that part: a part number taken from a message
// never reaches a node array beyond its end. A block that is not there reads as
// 0 and takes no write.
#include "instrument/model/ModelParams.h"
#include "tollan_types.h"

namespace CMA_tollan {

class AdditionalParameterModel;
class ArpeggioParameterModel;
class CoreModel;
class MultiParameterModel;
class SystemParameterModel;

namespace channel_models {

// The block's value at index; 0 without a block or when it cannot be read.
UINT8 read8(ModelParams<UINT8>* block, UINT32 index);
// Writes through the block's server (its correction and updaters run); the
// model's result, or 22 without a block.
UINT32 write8(ModelParams<UINT8>* block, UINT32 index, UINT8 value, bool force);

// Parts of the multi model (0 without one).
UINT32 multiPartSum(MultiParameterModel* multi);

// A multi part's "param8" and "voice" blocks.
ModelParams<UINT8>* multiPartParam8(MultiParameterModel* multi, UINT32 part);
ModelParams<UINT8>* multiPartVoice(MultiParameterModel* multi, UINT32 part);
// The multi's common "param8" block.
ModelParams<UINT8>* multiCommonParam8(MultiParameterModel* multi);
// The "param8" block of the system model's "system" node.
ModelParams<UINT8>* systemParam8(SystemParameterModel* system);
// The common "param8" block of the voice model of a part, only for a part the
// voice map has (the map would make a model for any number it is asked for).
ModelParams<UINT8>* voiceCommonParam8(CoreModel* core, UINT32 part);
// The additional model's "multi" block and a part's "asgnSw" block.
ModelParams<UINT8>* additionalMultiParam8(AdditionalParameterModel* additional);
ModelParams<UINT8>* asgnSwParam8(AdditionalParameterModel* additional, UINT32 part);
// The arpeggio model's common block and a part's block.
ModelParams<UINT8>* arpeggioCommonParam8(ArpeggioParameterModel* arpeggio);
ModelParams<UINT8>* arpeggioPartParam8(ArpeggioParameterModel* arpeggio, UINT32 part);

} // namespace channel_models
} // namespace CMA_tollan
