#pragma once
// Start-up's timed loading: the game's Python, then the game core's XML stage by stage, then the font's
// symbols. Each stage is one timed line; a stage that answers false is reported and the next one runs.
#include "gamecore/sdk/GkGlobals.h"
#include "host/options.hpp"
#include "python/python_host.hpp"
#include "python/python_services.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Runs the game core's eleven XML stages in order, each through `run` (start-up times them), with what
// belongs between them: the art maps after the art defines, the init core's reset before the last one.
using XmlStageRunner = std::function<void(const char* name, const std::function<bool()>& stage)>;
void runXmlStages(GkXMLLoadUtility& xml, const XmlStageRunner& run);

// The stages of the last runXmlStages that load the game's rules (not its texts, options or art) and
// answered false: a game started on them would play without units, techs or defines.
const std::vector<std::string>& failedRulesStages();

// Runs the stages in order. The loader is made just before the first XML stage, in `loader`, and stays
// there for the rest of the run: every XML stage asks this one object. Exceptions pass through.
void runLoadingSteps(vrn::python::PythonHost& python, vrn::python::PythonServices& services,
                     const Options& options, const std::optional<std::filesystem::path>& modFolder,
                     std::optional<GkXMLLoadUtility>& loader);
