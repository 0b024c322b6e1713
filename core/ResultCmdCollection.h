#pragma once

#include <memory>

// Placeholder until the answer cache lands.
class ICmdCache
{
public:
    virtual ~ICmdCache() = default;
};
using ICmdCachePtr = std::shared_ptr<ICmdCache>;

inline ICmdCachePtr CreateCmdCache() { return std::make_shared<ICmdCache>(); }
