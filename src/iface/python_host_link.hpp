#pragma once
// The Python host as the root interface knows it: the game core's Python interface, which root slot 12
// hands out, and the index of the game's scripts. The Python host implements it.
#include "gamecore/sdk/GkDLLPythonIFaceBase.h"

#include <string>

namespace vrn::iface {

class PythonHostLink : public GkDLLPythonIFaceBase
{
public:
    // Whether the script index has the module: the name is lower-cased and its last dotted part looked up.
    virtual bool hasScript(const std::string& name) const = 0;

protected:
    PythonHostLink() = default;
    ~PythonHostLink() = default;
};

} // namespace vrn::iface
