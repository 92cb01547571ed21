#pragma once
// What tag expansion asks of the loaded game core, answered through its bound functions: colour infos by
// name, the active player, and the translator of player and calendar tags. The root interface installs
// one while it lives, so every text the engine formats or converts expands these tags.
#include "texts/game_text.hpp"

class GkDLLUtilityIFaceBase;

namespace vrn::iface {

class GameCoreText final : public texts::GameTextCore
{
public:
    // `root` answers the diplomacy player (its slot 92), as it does for the game core.
    explicit GameCoreText(GkDLLUtilityIFaceBase& root) : root_(root) {}
    GameCoreText(const GameCoreText&) = delete;
    GameCoreText& operator=(const GameCoreText&) = delete;

    int32_t infoTypeForString(const std::string& name) override;
    int32_t numColorInfos() override;
    Color color(int32_t index) override;
    int32_t diplomacyPlayer() override;
    int32_t lastDiplomacyPartner() override;
    int32_t activePlayer() override;
    bool replaceOur(const std::wstring& tag, int32_t form, std::wstring& out) override;
    bool replaceCt(const std::wstring& tag, int32_t form, std::wstring& out) override;

private:
    GkDLLUtilityIFaceBase& root_;
};

} // namespace vrn::iface
