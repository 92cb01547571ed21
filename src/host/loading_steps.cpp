/*
 * Drives start-up loading in a fixed order and remembers which rule-bearing XML stages failed.
 * runLoadingSteps prepares Python and the game core's globals, then hands a new loader to
 * runXmlStages, which wraps the caller's runner so that a false answer is noted in a list shared
 * by the whole process. A failure does not stop the sequence, so callers learn of it from
 * failedRulesStages afterwards.
 */
#include "host/loading_steps.hpp"

#include "gamecore/sdk/GkInitCore.h"
#include "gamecore/sdk/GkScreens.h"
#include "host/mod_texts.hpp"
#include "host/timed_step.hpp"
#include "python/game_python.hpp"
#include "texts/font_symbols.hpp"

#include <cstdio>
#include <string_view>
#include <utility>

namespace {

// Holds stage names in the order they failed, for the latest run only.
std::vector<std::string> failedRules;

// A game plays without its texts (keys stand in), its options or its art; without its rules it does not.
bool loadsRules(std::string_view stage)
{
    // Matches by spelling, so these names must equal those passed to run below. A stage not named
    // here counts as rules: SetGlobalTypes answering false is recorded, LoadGlobalText answering
    // false is not.
    return stage != "LoadPlayerOptions" && stage != "LoadGraphicOptions" && stage != "LoadGlobalText" &&
           stage != "SetGlobalArtDefines";
}

} // namespace

// Returns the live list, not a copy: a reference kept across another runXmlStages sees it emptied
// and refilled.
const std::vector<std::string>& failedRulesStages()
{
    return failedRules;
}

void runXmlStages(GkXMLLoadUtility& xml, const XmlStageRunner& outerRun)
{
    failedRules.clear();
    const XmlStageRunner run = [&outerRun](const char* name, const std::function<bool()>& stage) {
        // The inner function refers to this call's arguments, so the outer runner must call it
        // before returning and must not store it.
        outerRun(name, [&] {
            const bool ok = stage();
            if (!ok && loadsRules(name))
                failedRules.emplace_back(name);
            return ok;
        });
    };
    // Plain calls rather than pointers to members of the game core's class: the undefined-behaviour
    // sanitizer's alignment check misreads calls through such pointers.
    using Stage = bool (*)(GkXMLLoadUtility&);
    const std::pair<const char*, Stage> beforeArt[] = {
        {"LoadPlayerOptions", [](GkXMLLoadUtility& loader) { return loader.LoadPlayerOptions(); }},
        {"LoadGraphicOptions", [](GkXMLLoadUtility& loader) { return loader.LoadGraphicOptions(); }},
        {"SetGlobalDefines", [](GkXMLLoadUtility& loader) { return loader.SetGlobalDefines(); }},
        {"SetGlobalTypes", [](GkXMLLoadUtility& loader) { return loader.SetGlobalTypes(); }},
        {"LoadBasicInfos", [](GkXMLLoadUtility& loader) { return loader.LoadBasicInfos(); }},
        {"LoadGlobalText", [](GkXMLLoadUtility& loader) { return loader.LoadGlobalText(); }},
    };
    // The function pointer is copied into the capture under its own name because C++17 lambdas
    // cannot capture a structured binding directly.
    for (const auto& [name, stage] : beforeArt)
        run(name, [&xml, stage = stage] { return stage(xml); });

    run("SetGlobalArtDefines", [&xml] {
        // The art maps are built from the art defines, so they wait for a complete set.
        const bool ok = xml.SetGlobalArtDefines();
        if (ok)
            GkArtFileMgr::GetInstance().buildArtFileInfoMaps();
        return ok;
    });

    const std::pair<const char*, Stage> afterArt[] = {
        {"LoadPreMenuGlobals", [](GkXMLLoadUtility& loader) { return loader.LoadPreMenuGlobals(); }},
        {"SetPostGlobalsGlobalDefines",
         [](GkXMLLoadUtility& loader) { return loader.SetPostGlobalsGlobalDefines(); }},
        {"SetupGlobalLandscapeInfo",
         [](GkXMLLoadUtility& loader) { return loader.SetupGlobalLandscapeInfo(); }},
    };
    for (const auto& [name, stage] : afterArt)
        run(name, [&xml, stage = stage] { return stage(xml); });

    // Runs outside the runner, so it is neither timed nor recorded, and it happens even when
    // earlier stages failed.
    GkGlobals::getInstance().getInitCore().init(GAMEMODE_NONE);
    run("LoadPostMenuGlobals", [&xml] { return xml.LoadPostMenuGlobals(); });
}

void runLoadingSteps(vrn::python::PythonHost& python, vrn::python::PythonServices& services,
                     const Options& options, const std::optional<std::filesystem::path>& modFolder,
                     std::optional<GkXMLLoadUtility>& loader)
{
    // Without a mod the test stops at the first operand, so the empty option is not dereferenced.
    const bool modGivenAbsolute = options.mod && isAbsoluteModArgument(*options.mod);
    runTimedStep(vrn::python::pythonStepName, [&] {
        return vrn::python::initGamePython(python, services, options.pythonHome, modFolder, modGivenAbsolute);
    });
    vrn::python::printScriptIndexSize(python, stdout);

    runTimedStep("GkGlobals::init", [] {
        GkGlobals::getInstance().init();
        GkArtFileMgr::GetInstance().Init();
        return true;
    });

    // emplace destroys a loader left in the optional before building the new one. The adapter
    // drops whatever runTimedStep returns, since failures are already noted inside the wrapped
    // stage.
    runXmlStages(loader.emplace(),
                 [](const char* name, const std::function<bool()>& stage) { runTimedStep(name, stage); });

    vrn::texts::buildFontSymbolTable(GkGameTextMgr::GetInstance());
}
