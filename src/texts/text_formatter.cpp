// The formatter of the text store: [NUMn:...] forms, placeholders and bracket tags.
#include "texts/forward_find.hpp"
#include "texts/text_forms.hpp"
#include "texts/text_store.hpp"

#include <cmath>
#include <fmt/xchar.h>
#include <iterator>
#include <limits>

namespace vrn::texts {
namespace {

// Only ASCII digits count, whatever the locale, so callers can subtract L'0' to get the digit's
// value.
bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}
bool isLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}
// Case matters here: D adds a plus sign and F inserts a character code, while d and f print plain
// numbers.
bool isPlaceholderType(wchar_t c)
{
    return c == L's' || c == L'd' || c == L'D' || c == L'f' || c == L'F';
}

// Reads decimal digits from `at`, saturating at the 32-bit maximum (such a number names no argument).
int32_t readNumber(std::wstring_view text, size_t& at)
{
    int64_t value = 0;
    // The cap is applied at every digit, so the product stays far inside 64 bits however long the
    // digit run is. Without a digit the result is 0 and `at` does not move.
    for (; at < text.size() && isDigit(text[at]); ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - L'0'), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(value);
}

// The annotation that may follow a placeholder and belongs to it: "_NAME_OF_THING" or "NAME_OF_THING".
size_t annotationEnd(std::wstring_view text, size_t at)
{
    const size_t n = text.size();
    auto underscoreBeforeLetter = [&](size_t k) {
        return text[k] == L'_' && k + 1 < n && isLetter(text[k + 1]);
    };
    // A lone underscore is left in the text. A digit is taken only straight after a letter: "_A1"
    // is swallowed whole, but "_A12" ends before the 2.
    if (at < n && text[at] == L'_') {
        size_t k = at + 1;
        while (k < n && (isLetter(text[k]) || underscoreBeforeLetter(k) ||
                         (isDigit(text[k]) && isLetter(text[k - 1]))))
            ++k;
        return k > at + 1 ? k : at;
    }
    // Without a leading underscore the word must hold one further on. "%d1NUM_TURNS" loses
    // "NUM_TURNS", while in "%d1st" the "st" is ordinary text and stays.
    if (at < n && isLetter(text[at])) {
        size_t k = at;
        bool underscore = false;
        while (k < n && (isLetter(text[k]) || underscoreBeforeLetter(k))) {
            underscore = underscore || text[k] == L'_';
            ++k;
        }
        return underscore ? k : at;
    }
    return at;
}

// A real truncated toward zero, kept inside the 64-bit range (the game only passes small values).
int64_t truncateReal(double value)
{
    if (std::isnan(value))
        return 0;
    // As a double this limit rounds up to 2^63, which no longer fits, hence >= rather than >.
    // Casting a value outside the range would be undefined behaviour.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// Tells a possible text key from ordinary wording without a lookup: capitals, digits and
// underscores only, so "Scout" fails and goes out as plain text.
bool isKeyLike(std::wstring_view text)
{
    if (text.empty())
        return false;
    for (wchar_t c : text) {
        if (!((c >= L'A' && c <= L'Z') || isDigit(c) || c == L'_'))
            return false;
    }
    return true;
}

// Numbers count from 1 because element 0 is the empty slot. Number 0 or one past the end yields a
// shared argument of kind None, so callers need no range check.
const FormatArg& argumentOf(const std::vector<FormatArg>& args, int64_t number)
{
    static const FormatArg missing;
    return number >= 1 && static_cast<uint64_t>(number) < args.size() ? args[static_cast<size_t>(number)]
                                                                      : missing;
}

} // namespace

namespace textforms {

// A colon inside square brackets separates nothing: "a:[X:Y]:b" has three forms. A stray "]"
// cannot push the depth below zero, and an unclosed "[" hides every colon after it.
size_t countForms(std::wstring_view text)
{
    size_t count = 1;
    int depth = 0;
    for (wchar_t c : text) {
        if (c == L'[')
            ++depth;
        else if (c == L']')
            depth = std::max(depth - 1, 0);
        else if (c == L':' && depth == 0)
            ++count;
    }
    return count;
}

// Must split by the same depth rule as countForms, or a chosen index would land on another piece.
// For "scout:scouts" and index 1, the colon at 5 moves `start` to 6 and the tail is returned. The
// result points into `text`; an index past the last piece gives an empty view.
std::wstring_view form(std::wstring_view text, size_t index)
{
    size_t piece = 0;
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'[') {
            ++depth;
        } else if (c == L']') {
            depth = std::max(depth - 1, 0);
        } else if (c == L':' && depth == 0) {
            if (piece == index)
                return text.substr(start, i - start);
            ++piece;
            start = i + 1;
        }
    }
    return piece == index ? text.substr(start) : std::wstring_view();
}

std::optional<TextStore::Placeholder> nextPlaceholder(std::wstring_view text, size_t from)
{
    // The shortest placeholder is three characters: the percent sign, the letter and one digit.
    for (size_t i = from; i + 2 < text.size(); ++i) {
        if (text[i] != L'%' || !isPlaceholderType(text[i + 1]))
            continue;
        size_t at = i + 2;
        const int32_t argument = readNumber(text, at);
        // No digits, or the number 0, makes this no placeholder, so "%d" and "%s0" stay in the
        // text as written.
        if (argument == 0)
            continue;
        TextStore::Placeholder placeholder;
        placeholder.start = i;
        placeholder.type = text[i + 1];
        placeholder.argument = argument;
        // Only %s takes a form suffix, and of one digit: "%s1:2" asks for form 2, counted from 1.
        // A colon without a digit after it is left as punctuation.
        if (placeholder.type == L's' && at + 1 < text.size() && text[at] == L':' && isDigit(text[at + 1])) {
            placeholder.form = text[at + 1] - L'0';
            at += 2;
        }
        placeholder.end = annotationEnd(text, at);
        return placeholder;
    }
    return std::nullopt;
}

} // namespace textforms

// An even count holds the singular forms first, then the plural ones, each half ordered by gender;
// an odd count holds genders only. With 4 forms, a feminine plural noun has perNumber 2 and gets
// index 2 + 1 = 3. With 2 forms, the integer 5 gets index 1.
size_t TextStore::chooseForm(const FormatArg& arg, size_t count) const
{
    if (count < 2)
        return 0;
    size_t gender = 0;
    bool plural = true;
    switch (arg.kind) {
    case FormatArg::Text:
        plural = false;
        // The argument is tried as a text key, since gender and plural are stored with the entry.
        // Wording that is no key keeps gender 0 and singular, so it picks form 0.
        if (const TextEntry* entry = findEntry(arg.text)) {
            const wchar_t first = entry->gender.empty() ? 0 : entry->gender.front();
            gender = (first == L'F' || first == L'f') ? 1 : (first == L'N' || first == L'n') ? 2 : 0;
            plural = entry->plural == L"1" || entry->plural == L"true" || entry->plural == L"True";
        }
        break;
    case FormatArg::Integer:
        plural = arg.integer != 1 && arg.integer != -1;
        break;
    case FormatArg::Real:
        plural = arg.real != 1.0 && arg.real != -1.0;
        break;
    default:
        break; // a missing argument counts as the number 0
    }
    const size_t perNumber = count % 2 == 1 ? count : count / 2;
    // Capping the gender at perNumber - 1 keeps it within its half: with 2 forms a feminine
    // singular noun gets index 0, not the plural at 1.
    const size_t index = (plural && count % 2 == 0 ? perNumber : 0) + std::min(perNumber - 1, gender);
    return std::min(index, count - 1);
}

// The argument's kind is looked at first and the placeholder's letter second, so a text argument
// is inserted as text even under %d.
void TextStore::appendArgument(std::wstring& out, const Placeholder& placeholder, const FormatArg& arg) const
{
    if (arg.kind == FormatArg::Text) {
        // Placeholder forms count from 1 and formText's from 0, hence the subtraction. Text found
        // by key comes back with its tags expanded; any other text goes in exactly as given.
        if (isKeyLike(arg.text) && findEntry(arg.text))
            out +=
                formText(arg.text, placeholder.form >= 1 ? static_cast<uint32_t>(placeholder.form - 1) : 0);
        else
            out += arg.text;
        return;
    }
    // A missing argument inserts nothing, so its placeholder simply disappears from the result.
    if (arg.kind != FormatArg::Integer && arg.kind != FormatArg::Real)
        return;
    const bool real = arg.kind == FormatArg::Real;
    const int64_t whole = real ? truncateReal(arg.real) : arg.integer;
    if (placeholder.type == L'F') {
        // A font-symbol code; values that are no UTF-16 unit insert nothing.
        if (whole >= 1 && whole <= 0xFFFF)
            out += static_cast<wchar_t>(whole);
        return;
    }
    // The integer 3 under %f prints "3.00" and the real 2.5 under %s prints "2.50", whereas %d
    // cuts 2.9 down to "2".
    if (placeholder.type == L'f' || (placeholder.type == L's' && real)) {
        fmt::format_to(std::back_inserter(out), L"{:.2f}",
                       real ? arg.real : static_cast<double>(arg.integer));
        return;
    }
    // Zero gets no sign and a negative number brings its own, so only positive values need the
    // plus: 5 prints "+5".
    if (placeholder.type == L'D' && whole > 0)
        out += L'+';
    fmt::format_to(std::back_inserter(out), L"{}", whole);
}

// Works in two passes: the first reduces each [NUM] group to one form, the second fills
// placeholders and expands the tags between them. Placeholders in a form that was not picked are
// therefore gone before the second pass, and those in the picked form are filled like the rest.
std::wstring TextStore::format(std::wstring_view text, const std::vector<FormatArg>& args) const
{
    // [NUMn:form:form...] picks a form by argument n before the placeholders are seen.
    std::wstring chosen;
    if (text.find(L"[NUM") != std::wstring_view::npos) {
        chosen.reserve(text.size());
        // The positions asked of both finders never go back, since `at` only grows from one group
        // to the next.
        ForwardFind colons(text, L':');
        ForwardFind closes(text, L']');
        size_t i = 0;
        while (i < text.size()) {
            const size_t start = text.find(L"[NUM", i);
            if (start == std::wstring_view::npos) {
                chosen.append(text.substr(i));
                break;
            }
            chosen.append(text.substr(i, start - i));
            size_t at = start + 4;
            const int32_t number = readNumber(text, at);
            const size_t colon = colons.from(at);
            const size_t close = closes.from(at);
            // A group lacking its colon or its closing bracket is no group: only the "[" is
            // copied, and the scan goes on right behind it.
            if (colon == std::wstring_view::npos || close == std::wstring_view::npos || colon > close) {
                chosen += L'[';
                i = start + 1;
                continue;
            }
            // With argument 1 set to 3, "[NUM1:turn:turns]" gives the forms "turn:turns", a count
            // of 2 and index 1, so "turns" is appended.
            const std::wstring_view forms = text.substr(colon + 1, close - colon - 1);
            chosen.append(
                textforms::form(forms, chooseForm(argumentOf(args, number), textforms::countForms(forms))));
            i = close + 1;
        }
        // From here `text` points into `chosen`, which is why that string is declared outside this
        // block and must not change any more.
        text = chosen;
    }

    std::wstring out;
    out.reserve(text.size() + 16);
    size_t copied = 0;
    // Tags are expanded only in the stretches between placeholders, so an inserted value is not
    // scanned again for tags or placeholders. Each placeholder ends beyond its start, so the loop
    // moves forward every time.
    for (size_t at = 0;;) {
        const auto placeholder = textforms::nextPlaceholder(text, at);
        if (!placeholder)
            break;
        expandTagsInto(out, text.substr(copied, placeholder->start - copied));
        appendArgument(out, *placeholder, argumentOf(args, placeholder->argument));
        copied = at = placeholder->end;
    }
    // The rest after the last placeholder, or the whole text when there was none.
    expandTagsInto(out, text.substr(copied));
    return out;
}

std::wstring TextStore::expandTags(std::wstring_view text) const
{
    std::wstring out;
    out.reserve(text.size());
    expandTagsInto(out, text);
    return out;
}

// Appends to `out`, which may already hold earlier pieces of the same text. Engine tags are
// written directly, other tags go to the installed expander, and a tag nobody handles stays in the
// text with its brackets.
void TextStore::expandTagsInto(std::wstring& out, std::wstring_view text) const
{
    ForwardFind opens(text, L'[');
    ForwardFind closes(text, L']');
    std::wstring expansion;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'%' && i + 1 < text.size() && text[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        if (c != L'[') {
            if (c == L'%') {
                out += c;
                continue;
            }
            // Copies a whole run up to the next "[" or "%" at once. `i` stops on the run's last
            // character because the loop's increment steps past it.
            size_t end = i + 1;
            while (end < text.size() && text[end] != L'[' && text[end] != L'%')
                ++end;
            out.append(text.substr(i, end - i));
            i = end - 1;
            continue;
        }
        const size_t close = closes.from(i + 1);
        if (close == std::wstring_view::npos) {
            out += c;
            continue;
        }
        const std::wstring_view tag = text.substr(i + 1, close - i - 1);
        bool handled = true;
        if (tag == L"NEWLINE") {
            out += L'\n';
        } else if (tag == L"TAB") {
            out += L'\t';
        } else if (tag == L"SPACE") {
            out += L' ';
        } else if (tag == L"COLOR_REVERT") {
            out += L"</color>";
        } else if (tag.starts_with(L"LINK=")) {
            out += L"<link=";
            out += tag.substr(5);
            out += L'>';
        } else if (tag == L"\\LINK") {
            out += L"</link>";
        } else if (tag == L"BOLD") {
            out += L"<b>";
        } else if (tag == L"\\BOLD") {
            out += L"</b>";
        } else if (tag == L"ITALIC") {
            out += L"<i>";
        } else if (tag == L"\\ITALIC") {
            out += L"</i>";
        } else if (tag == L"H1") {
            out += L"<font=4b>";
        } else if (tag == L"H2") {
            out += L"<font=3b>";
        } else if (tag == L"\\H1" || tag == L"\\H2") {
            out += L"</font>";
        } else if (tag.starts_with(L"PARAGRAPH:")) {
            // The prefix guarantees that tag.back() exists. A line break already at the end of
            // `out` counts towards the total, so "[PARAGRAPH:2]" after one adds a single break.
            // Other endings add nothing, yet the tag is still consumed.
            int newlines = tag.back() == L'2' ? 2 : tag.back() == L'1' ? 1 : 0;
            if (newlines > 0 && !out.empty() && out.back() == L'\n')
                --newlines;
            out.append(static_cast<size_t>(newlines), L'\n');
        } else if (opens.from(i + 1) > close) {
            // A tag that runs into another "[" is no game tag, and leaving it to the inner one keeps each
            // character before the "]" from being handed to the expander once per bracket before it.
            expansion.clear();
            // Without an expander the tag counts as unhandled. Going through `expansion` keeps
            // anything written by an expander that then returns false out of the result.
            handled = tagExpander_ && tagExpander_(tag, expansion);
            if (handled)
                out += expansion;
        } else {
            handled = false;
        }
        // A handled tag is skipped up to its "]". Otherwise only the "[" is copied and the
        // characters after it are scanned as ordinary text.
        if (handled)
            i = close;
        else
            out += c;
    }
}

} // namespace vrn::texts
