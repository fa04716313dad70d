// framework/resource.h — base of everything the registry loads and owns; screens and the scene
// hold plain references.
#pragma once

#include "framework/framework_only.h"

namespace ovk {

class resource
{
public:
    resource() = default;
    resource(const resource&) = delete;
    resource& operator=(const resource&) = delete;
    virtual ~resource() {}
    // Re-creates this resource's GL objects after the window, and with it the GL context, was
    // re-created. Most resources have none.
    virtual void rebuild() {}
};

}
