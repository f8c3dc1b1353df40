#pragma once
// Marks the classes that read what they need from a model part handed to them
// (updaters and message specs). No data, no operations.
namespace CMA_tollan {

template <class T> class CollectInfoFromModelPart {
protected:
    CollectInfoFromModelPart() = default;
    ~CollectInfoFromModelPart() = default;
};

} // namespace CMA_tollan
