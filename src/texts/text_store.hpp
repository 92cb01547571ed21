#pragma once
// The game's texts by key, and the game's text conventions: grammatical forms separated by colons, gender
// and plural forms chosen from an argument, numbered placeholders (%s1, %d2, ...) and bracket tags that
// become engine markup.
//
// The store is filled while the game core loads its XML and only read afterwards, by one thread at a time
// (the main thread and the game-core worker take turns), so it has no lock.
#include "gamecore/sdk/GkWString.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vrn::texts {

struct TextEntry
{
    std::wstring text;
    std::wstring gender = L"N";
    std::wstring plural = L"false";
};

// An argument substituted into a text: an integer, a real, or a wide text (a plain text or a text key).
// It is the game SDK's own argument type, so the game core's argument lists pass straight through.
using TextArg = GkTextArg;
static_assert(std::is_same_v<TextArg, std::variant<int64_t, double, std::wstring>>);

// The formatter's own argument; element k of a list is argument number k, element 0 stays empty.
struct FormatArg
{
    enum Kind : uint8_t
    {
        None = 0,
        Integer = 1,
        Real = 2,
        Text = 3,
    };

    uint8_t kind = None;
    int64_t integer = 0;
    double real = 0;
    std::wstring text;
};

class TextStore
{
public:
    using TagExpander = std::function<bool(std::wstring_view tag, std::wstring& out)>;

    // One placeholder of a text, such as %s1 or %d2_UNITS.
    struct Placeholder
    {
        size_t start = 0;
        size_t end = 0; // exclusive
        wchar_t type = 0;
        int32_t argument = 0;
        int32_t form = 1;
    };

    // A null or empty key adds nothing; the key's bytes become wide characters of the same values; a null
    // text is empty, a null gender "N", a null plural "false". Replaces an existing entry's strings.
    void addText(const char* key, const wchar_t* text, const wchar_t* gender, const wchar_t* plural);

    // The game core's text with arguments, formatted as formatTextArgs formats them; a missing key is
    // the key tag-expanded.
    std::wstring getText(std::wstring_view key, std::span<const TextArg> args) const;
    // Form `form` of a text split at its colons (form 0 when out of range), tag-expanded.
    std::wstring formText(std::wstring_view key, uint32_t form) const;
    int32_t numForms(std::wstring_view key) const;
    std::wstring formatText(std::wstring_view key, const std::vector<FormatArg>& args) const;
    std::wstring formatTextArgs(std::wstring_view key, std::span<const TextArg> args) const;
    static std::vector<FormatArg> toFormatArgs(std::span<const TextArg> args);

    std::wstring format(std::wstring_view text, const std::vector<FormatArg>& args) const;
    std::wstring expandTags(std::wstring_view text) const;
    const TextEntry* findEntry(std::wstring_view key) const;

    void setTagExpander(TagExpander expander) { tagExpander_ = std::move(expander); }
    size_t size() const { return entries_.size(); }

    // The placeholders of a text, in order.
    static std::vector<Placeholder> findPlaceholders(std::wstring_view text);

private:
    struct KeyHash
    {
        using is_transparent = void;
        size_t operator()(std::wstring_view key) const { return std::hash<std::wstring_view>{}(key); }
    };

    void expandTagsInto(std::wstring& out, std::wstring_view text) const;
    size_t chooseForm(const FormatArg& arg, size_t count) const;
    void appendArgument(std::wstring& out, const Placeholder& placeholder, const FormatArg& arg) const;

    std::unordered_map<std::wstring, TextEntry, KeyHash, std::equal_to<>> entries_;
    TagExpander tagExpander_;
};

} // namespace vrn::texts
