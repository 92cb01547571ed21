#pragma once
// The core's way back to the engine: every call goes through the root interface it was handed, by slot.
#include "gamecore/sdk/GkGameCore.h"

#include <string>

namespace gk {

// The root interface, or null before the engine has handed one over.
GkDLLUtilityIFaceBase* root();
GkDLLXmlIFaceBase* xmlIFace();
GkDLLPythonIFaceBase* pythonIFace();
GkDLLInterfaceIFaceBase* interfaceIFace();

// One "[vrncore] " line on the engine's error stream: "<where>: <text>".
void report(const std::string& where, const std::string& text);

// The asset keys that match a pattern ('*' and '?'), in key order.
std::vector<std::string> findAssets(const char* pattern);

} // namespace gk
