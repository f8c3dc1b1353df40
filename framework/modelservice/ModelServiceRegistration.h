#pragma once
// The registration functions the editor core calls at start-up, each with the
// model service as its first argument (a null object does nothing), and the
// forwarding functions through which the updaters reach the object's virtual
// updateLeaf and initializeLeaves. Numbers are cut to 16 bits where the tables
// hold 16-bit numbers; names are zero-terminated 8-bit texts.
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "tollan_types.h"

// node: a ModelSrv_tollan::ModelPart* converted to void*.
void addAssistantMap(ModelServiceIMemAPI_tollan* api, const char* blockName, const char* parameterName,
                     SINT32 block, SINT32 parameter, SINT32 channel, void* node, UINT32 index);
void addInsideValMap(ModelServiceIMemAPI_tollan* api, const char* blockName, const char* parameterName,
                     SINT32 block, SINT32 parameter, SINT32 channel, SINT32 minimum, SINT32 maximum,
                     SINT32 defaultValue);
// The name is not copied: it must outlive the object.
void addParamNameMap(ModelServiceIMemAPI_tollan* api, SINT32 block, SINT32 parameter, const char* name);
void addInsideValNameMap(ModelServiceIMemAPI_tollan* api, SINT32 block, SINT32 parameter,
                         ModelServiceIMemAPI_tollan::TInsideValNameFunc function);
void addForceUpdateMap(ModelServiceIMemAPI_tollan* api, SINT32 block, SINT32 parameter, SINT32 channel);
void addIndexUsedMap(ModelServiceIMemAPI_tollan* api, SINT32 block, SINT32 parameter, SINT32 channel);
void updateLeaf(ModelServiceIMemAPI_tollan* api, void* node, UINT32 index);
void initializeLeaves(ModelServiceIMemAPI_tollan* api, void* node);
