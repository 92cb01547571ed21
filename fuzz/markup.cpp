// Game text to engine text over any text: symbols, bracket tags (with a game core that answers colours
// and player tags), engine markup and entities. The result is always UTF-8, and ordinary text passes
// through unchanged.
#include "fuzz_support.hpp"
#include "game_text_setup.hpp"
#include "platform/text.hpp"

#include <algorithm>

using vrn::fuzz::check;

namespace {

bool ordinary(wchar_t c)
{
    const auto [low, high] = vrn::texts::fontSymbolTextRange();
    return c != L'[' && c != L'<' && c != L'&' && !vrn::texts::isFontSymbolCode(c) && (c < low || c > high);
}

void checkUtf8(const std::string& text)
{
    check(vrn::platform::utf8FromWide(vrn::platform::wideFromUtf8(text)) == text,
          "converted text is valid UTF-8");
    check(text.empty() || (text.back() != ' ' && text.back() != '\n'), "converted text ends without spaces");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vrn::fuzz::installGameText();
    const std::wstring text = vrn::platform::wideFromUtf8({reinterpret_cast<const char*>(data), size});

    const std::string plain = vrn::texts::gameTextToPlain(text);
    const std::string markup = vrn::texts::gameTextToMarkup(text);
    checkUtf8(plain);
    checkUtf8(markup);
    check(vrn::texts::convertGameText(text.c_str(), false) == plain || text.find(L'\0') != std::wstring::npos,
          "the C-string form converts as the view does");
    (void)vrn::texts::expandRawTextTags(text);

    if (std::all_of(text.begin(), text.end(), ordinary)) {
        std::wstring trimmed = text;
        while (!trimmed.empty() && (trimmed.back() == L' ' || trimmed.back() == L'\n'))
            trimmed.pop_back();
        const std::string expected = vrn::platform::utf8FromWide(trimmed);
        check(plain == expected && markup == expected, "ordinary text passes through unchanged");
    }

    // The input's first byte gives where the search starts (negative too).
    const int64_t start = size ? int64_t{data[0]} - 128 : 0;
    const auto length = static_cast<int64_t>(text.size());
    const auto from = text.begin() + std::clamp<int64_t>(start, 0, length);
    const auto found = std::find(from, text.end(), L'[');
    const int64_t expected = start >= length || found == text.end() ? -1 : found - text.begin();
    check(vrn::texts::findWideChar(text.c_str(), length, start, L'[') == expected,
          "findWideChar finds the first such character from the start");
    return 0;
}
