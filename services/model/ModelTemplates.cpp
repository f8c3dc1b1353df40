// The instances of the generic leaves that the system uses, compiled once here.
#include "services/model/ModelLeaf.h"
#include "services/model/ModelNodeArray.h"
#include "services/model/ModelNodeVector.h"
#include "services/model/ModelParameters.h"

namespace ModelSrv_tollan {

// An explicit instantiation compiles each ordinary member of the class, called or not, so a type
// listed here must suit them all.
template class ModelUpdater<UINT8>;
template class ModelUpdater<UINT16>;
template class ModelUpdater<UINT32>;
// With char* both update overloads take text: a char* value picks the T const& one, a char const*
// picks the other.
template class ModelUpdater<char*>;

// Instantiating a class explicitly does not extend to its base classes, so a base template needs
// its own line.
template class ModelLeafBase<UINT8>;
template class ModelLeafBase<UINT16>;
template class ModelLeafBase<UINT32>;
template class ModelLeaf<UINT8>;
template class ModelLeaf<UINT16>;
template class ModelLeaf<UINT32>;
template class ModelLeafLimit<UINT8, 0, 1>;
// Each length makes a separate class: the instance for 9 provides nothing for 21.
template class ModelLeafString<9>;
template class ModelLeafString<21>;
template class ModelLeafString<32>;
template class ModelLeafString<64>;
template class ModelLeafString<256>;
template class ModelLeavesBase<UINT8>;
template class ModelLeavesBase<UINT16>;
template class ModelLeavesBase<UINT32>;
template class ModelLeaves<UINT8, 0>;
template class ModelLeaves<UINT32, 2>;
template class ParameterSpecInterface<UINT8>;
template class ParameterSpecInterface<UINT16>;
template class ParameterSpecInterface<UINT32>;
template class ModelParameters<UINT8>;
template class ModelParameters<UINT16>;
template class ModelParameters<UINT32>;
// T is a whole leaf here, so update can receive it by const reference.
template class ModelUpdater<ModelLeafString<32>>;
template class ModelNodeVector<ModelLeafString<32>>;

} // namespace ModelSrv_tollan
