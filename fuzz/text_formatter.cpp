// The text formatter over any text: placeholders, [NUMn:...] forms, colon forms and bracket tags, with
// arguments of every kind, including texts that name other texts.
#include "fuzz_support.hpp"
#include "game_text_setup.hpp"
#include "platform/text.hpp"
#include "texts/text_store.hpp"

#include <limits>
#include <string_view>

using vrn::fuzz::check;
using vrn::texts::FormatArg;
using vrn::texts::TextArg;
using vrn::texts::TextStore;

namespace {

// The input is stored under this key, and arguments() passes the same key as an argument, so a
// placeholder that takes it can make the input refer to itself.
constexpr std::wstring_view fuzzKey = L"TXT_KEY_FUZZ";

std::vector<TextArg> arguments()
{
    // Placeholders count from 1, so the fourth argument is TXT_KEY_SWORD and the eleventh the
    // input's own key. The lowest int64_t has no positive counterpart, and neither NaN nor -1e20
    // fits an int64_t.
    return {int64_t{1},
            int64_t{3},
            2.5,
            std::wstring(L"TXT_KEY_SWORD"),
            std::wstring(L"plain [BOLD]words[\\BOLD] 100%"),
            int64_t{-1},
            1.0,
            std::wstring(L"TXT_KEY_ARMY"),
            std::numeric_limits<int64_t>::min(),
            std::numeric_limits<double>::quiet_NaN(),
            std::wstring(fuzzKey),
            -1e20,
            int64_t{0xFFFF}};
}

void checkPlaceholders(std::wstring_view text)
{
    size_t previousEnd = 0;
    for (const TextStore::Placeholder& p : TextStore::findPlaceholders(text)) {
        // The bounds are tested before text[p.start] is read, so a bad span fails the check
        // instead of reading outside the text. After a span 0 to 3, the next may start at 3 but
        // not at 2.
        check(p.start >= previousEnd && p.start < p.end && p.end <= text.size() && text[p.start] == L'%',
              "placeholders start at a '%', in order, without overlapping");
        check(p.argument >= 1, "a placeholder names an argument from 1");
        previousEnd = p.end;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vrn::fuzz::installGameText();
    // Texts reach the store as C strings, so the input ends at its first NUL.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Without a NUL, find gives npos and substr keeps everything. Cutting here gives format and
    // the store the same text, which the last check relies on.
    const std::wstring text = vrn::platform::wideFromUtf8(input.substr(0, input.find('\0')));

    TextStore store;
    store.setTagExpander(vrn::texts::expandGameTextTags);
    store.addText("TXT_KEY_SWORD", L"sword:swords", L"F", L"false");
    store.addText("TXT_KEY_ARMY", L"[COLOR_RED]army:armies[COLOR_REVERT]", L"N", L"true");
    store.addText("TXT_KEY_FUZZ", text.c_str(), L"M", L"false");

    const std::vector<TextArg> args = arguments();
    const std::vector<FormatArg> formatArgs = TextStore::toFormatArgs(args);
    checkPlaceholders(text);
    const std::wstring formatted = store.format(text, formatArgs);
    const std::wstring got = store.getText(fuzzKey, args);
    (void)store.formatTextArgs(fuzzKey, args);
    (void)store.expandTags(text);
    const int32_t forms = store.numForms(fuzzKey);
    check(forms >= 1, "a text has at least one form");
    // The bound is inclusive to ask for a form past the last: two forms give indices 0, 1 and 2,
    // while nine stop at 4.
    for (int32_t form = 0; form <= std::min(forms, 4); ++form)
        (void)store.formText(fuzzKey, static_cast<uint32_t>(form));

    // A colon does not exempt a text: "a:b" must also come back whole from both calls.
    if (text.find_first_of(L"[%") == std::wstring::npos)
        check(formatted == text && got == text, "a text without tags or placeholders stays as it is");
    return 0;
}
