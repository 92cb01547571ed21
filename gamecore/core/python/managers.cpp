// GyArtFileMgr and GyGameTextMgr: the art infos and the game's dates.
#include "gamecore/core/python/classes.hpp"

namespace gk::pyclasses {

void registerArtFileMgr(py::module_& m)
{
    py::class_<ArtFileMgr>(m, "GyArtFileMgr")
        .def(py::init<>())
        .def(
            "getImprovementArtInfo",
            [](ArtFileMgr&, const std::string& tag) -> const gk::ImprovementArtInfo* {
                // The types map covers more than one info table, so a tag can be found and still
                // belong to another table. Comparing the table's address keeps its index from
                // being used on improvementArt by mistake. An unknown or foreign tag reaches
                // Python as None.
                const auto found = infos().types.find(tag);
                if (found == infos().types.end() || found->second.table != &infos().improvementArt)
                    return nullptr;
                return &infos().improvementArt.at(found->second.index);
            },
            reference);
}

void registerGameTextMgr(py::module_& m)
{
    py::class_<GameTextMgr>(m, "GyGameTextMgr")
        .def(py::init<>())
        .def("getDateStr", [](GameTextMgr&, int turn, bool save, int calendar, int startYear, int gameSpeed) {
            std::wstring text;
            // setYearStr writes its result into text, its first argument; wideText then makes the
            // Python string.
            GkGameTextMgr::GetInstance().setYearStr(text, turn, save, calendar, startYear, gameSpeed);
            return wideText(text);
        });
}

} // namespace gk::pyclasses
