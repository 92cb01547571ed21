#include "gamecore/core/host/host.hpp"

#include <cstdio>

namespace gk {

GkDLLUtilityIFaceBase* root()
{
    return GkGlobals::getInstance().getDLLIFaceNonInl();
}

GkDLLXmlIFaceBase* xmlIFace()
{
    GkDLLUtilityIFaceBase* utility = root();
    return utility != nullptr ? utility->getXMLIFace() : nullptr;
}

GkDLLPythonIFaceBase* pythonIFace()
{
    GkDLLUtilityIFaceBase* utility = root();
    return utility != nullptr ? utility->getPythonIFace() : nullptr;
}

GkDLLInterfaceIFaceBase* interfaceIFace()
{
    GkDLLUtilityIFaceBase* utility = root();
    return utility != nullptr ? utility->getInterfaceIFace() : nullptr;
}

void report(const std::string& where, const std::string& text)
{
    // The engine's message box prints one "[vrncore] caption: text" line; without an engine there is no
    // one to tell but the error stream itself.
    if (GkDLLUtilityIFaceBase* utility = root())
        utility->MessageBox(text.c_str(), where.c_str());
    else
        std::fprintf(stderr, "[vrncore] %s: %s\n", where.c_str(), text.c_str());
}

std::vector<std::string> findAssets(const char* pattern)
{
    std::vector<std::string> files;
    if (GkDLLUtilityIFaceBase* utility = root())
        utility->enumerateFiles(files, pattern);
    return files;
}

} // namespace gk
