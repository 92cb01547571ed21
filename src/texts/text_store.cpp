/*
 * Holds the texts in a hash map and answers lookups by key. A read finds the entry and then either
 * hands its text with the arguments to the formatter or cuts out one colon-separated form and
 * expands its tags. When a key is missing, the key itself takes the place of the text, so callers
 * get something to show instead of an error. Typed arguments are first turned into the formatter's
 * list, which counts from 1.
 */
#include "texts/text_store.hpp"

#include "texts/text_forms.hpp"

namespace vrn::texts {

void TextStore::addText(const char* key, const wchar_t* text, const wchar_t* gender, const wchar_t* plural)
{
    if (!key || !*key)
        return;
    // Keys are ASCII in practice; any other byte keeps its value, as the game core's own lookups expect.
    std::wstring wideKey;
    // Without the step through unsigned char, byte 0xE9 would be sign-extended where char is
    // signed and end up as a different character.
    for (const char* at = key; *at; ++at)
        wideKey += static_cast<wchar_t>(static_cast<unsigned char>(*at));
    // Creates the entry or reuses the one there. All three strings are assigned either way, so a
    // replaced entry keeps nothing of its old gender or plural.
    TextEntry& entry = entries_[std::move(wideKey)];
    entry.text = text ? text : L"";
    entry.gender = gender ? gender : L"N";
    entry.plural = plural ? plural : L"false";
}

// The map's hash and comparison accept views, so no key string is built for a lookup. The pointer
// survives later insertions, but adding the same key again changes what it points to.
const TextEntry* TextStore::findEntry(std::wstring_view key) const
{
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

std::wstring TextStore::getText(std::wstring_view key, std::span<const TextArg> args) const
{
    // Typed arguments carry their own kind, so every argument formats as it does when the same text comes
    // from Python or diplomacy: the placeholder's letter never turns a value into a missing argument.
    const TextEntry* entry = findEntry(key);
    return entry ? format(entry->text, toFormatArgs(args)) : expandTags(key);
}

std::wstring TextStore::formText(std::wstring_view key, uint32_t form) const
{
    const TextEntry* entry = findEntry(key);
    if (!entry)
        return expandTags(key);
    const std::wstring& text = entry->text;
    // A text with placeholders is not split, as a colon there may belong to one, as in "%s1:2".
    // numForms reports 1 for such texts to match.
    if (text.empty() || text.find(L':') == std::wstring::npos || text.find(L'%') != std::wstring::npos)
        return expandTags(text);
    const size_t count = textforms::countForms(text);
    return expandTags(textforms::form(text, form < count ? form : 0));
}

int32_t TextStore::numForms(std::wstring_view key) const
{
    const TextEntry* entry = findEntry(key);
    if (!entry || entry->text.find(L'%') != std::wstring::npos)
        return 1;
    return static_cast<int32_t>(textforms::countForms(entry->text));
}

std::wstring TextStore::formatText(std::wstring_view key, const std::vector<FormatArg>& args) const
{
    const TextEntry* entry = findEntry(key);
    return entry ? format(entry->text, args) : expandTags(key);
}

// Unlike getText and formatText, a missing key is itself used as the format: "%d1 gold" with the
// argument 5 gives "5 gold".
std::wstring TextStore::formatTextArgs(std::wstring_view key, std::span<const TextArg> args) const
{
    const TextEntry* entry = findEntry(key);
    return format(entry ? std::wstring_view(entry->text) : key, toFormatArgs(args));
}

std::vector<FormatArg> TextStore::toFormatArgs(std::span<const TextArg> args)
{
    // The extra element in front stays of kind None, so args[0] becomes argument 1, the one %s1
    // names.
    std::vector<FormatArg> list(args.size() + 1);
    for (size_t k = 0; k < args.size(); ++k) {
        FormatArg& arg = list[k + 1];
        if (const int64_t* integer = std::get_if<int64_t>(&args[k])) {
            arg.kind = FormatArg::Integer;
            arg.integer = *integer;
        } else if (const double* real = std::get_if<double>(&args[k])) {
            arg.kind = FormatArg::Real;
            arg.real = *real;
        } else {
            arg.kind = FormatArg::Text;
            arg.text = std::get<std::wstring>(args[k]);
        }
    }
    return list;
}

std::vector<TextStore::Placeholder> TextStore::findPlaceholders(std::wstring_view text)
{
    std::vector<Placeholder> found;
    for (size_t at = 0;;) {
        const auto placeholder = textforms::nextPlaceholder(text, at);
        if (!placeholder)
            return found;
        at = placeholder->end;
        found.push_back(*placeholder);
    }
}

} // namespace vrn::texts
