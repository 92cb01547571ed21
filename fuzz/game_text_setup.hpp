#pragma once
// The game's side of text conversion for the text targets: a few font symbols and a game core that knows
// some colours and answers player tags, installed once per process.
#include "texts/font_symbols.hpp"
#include "texts/game_text.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace vrn::fuzz {

class FixedTextCore : public texts::GameTextCore
{
public:
    int32_t infoTypeForString(const std::string& name) override
    {
        if (name == "COLOR_RED")
            return 0;
        if (name == "COLOR_ODD")
            return 1;
        return name == "COLOR_BEYOND" ? 7 : -1;
    }
    int32_t numColorInfos() override { return 2; }
    // The second colour holds values a damaged info file could give.
    Color color(int32_t index) override
    {
        return index == 0 ? Color{1, 0, 0, 1}
                          : Color{std::nanf(""), std::numeric_limits<float>::infinity(), -1e30f, 0.5f};
    }
    int32_t diplomacyPlayer() override { return -1; }
    int32_t lastDiplomacyPartner() override { return 3; }
    int32_t activePlayer() override { return 1; }
    bool replaceOur(const std::wstring& tag, int32_t form, std::wstring& out) override
    {
        return reply(L"our", tag, form, out);
    }
    bool replaceCt(const std::wstring& tag, int32_t form, std::wstring& out) override
    {
        return reply(L"ct", tag, form, out);
    }

private:
    // Known tags give a text that holds tags and markup of its own; others are not replaced.
    static bool reply(const wchar_t* kind, const std::wstring& tag, int32_t form, std::wstring& out)
    {
        if (tag.find(L"NAME") == std::wstring::npos && tag.find(L"ADJ") == std::wstring::npos)
            return false;
        out = std::wstring(kind) + L"[ICON_FOOD]<b>" + std::to_wstring(form) + L"</b>[";
        return true;
    }
};

inline void installGameText()
{
    static FixedTextCore core;
    static const bool installed = [] {
        for (int32_t i = 0; i < 8; ++i)
            texts::setFontSymbolId(i, 0);
        texts::buildFontSymbolTable({{9000, 9001, 9002, 9003}, {9010, 9011, 9012}, {9020, 9021}}, {1, 2, 3});
        texts::setGameTextCore(&core);
        return true;
    }();
    (void)installed;
}

} // namespace vrn::fuzz
