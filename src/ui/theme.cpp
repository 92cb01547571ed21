// The theme's text format: tokens, statements, values and names, and the queries over what was read.
#include "ui/theme.hpp"

#include "platform/file_lookup.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace fs = std::filesystem;

namespace vrn::ui {

namespace {

// Look-ups follow aliases and references at most this many steps.
constexpr int maxLookupDepth = 24;
// The depth limit alone does not bound a search that branches: two aliases at each of 24 steps
// would already make about 16 million paths. The visits of the whole search are therefore counted
// as well.
constexpr int maxAliasVisits = 1024;

// The theme's bytes are classified without the C library's locale.
bool isSpace(unsigned char c)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isNameByte(unsigned char c)
{
    // The dot counts as part of a name, so a relative name such as .Button.Text is lexed as one
    // identifier, which qualifyName then joins to the prefix.
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.';
}

// strtod's syntax without its locale: an optional sign, then a decimal number with an optional exponent.
// Returns how many bytes were read (at least 1).
size_t readNumber(std::string_view text, size_t at, double& out)
{
    // from_chars accepts no leading plus, so the sign is read by hand and applied at the end. The
    // caller has checked that a digit follows the sign or dot.
    size_t start = at;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++start;
    }
    double value = 0;
    const char* first = text.data() + start;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large becomes the largest double, too small zero; the reader stops where the number does.
        value = 0;
        // from_chars leaves value alone when the number is out of range, so the text decides:
        // 1e999 has a nonzero digit and becomes the largest double, while 1e-999 is first set to
        // that and then back to zero by its negative exponent.
        for (const char* p = first; p < end; ++p)
            if (*p >= '1' && *p <= '9') {
                value = std::numeric_limits<double>::max();
                break;
            }
        if (const char* e = std::find_if(first, end, [](char c) { return c == 'e' || c == 'E'; });
            e != end && e + 1 < end && e[1] == '-')
            value = 0;
    }
    out = negative ? -value : value;
    // The length counts from at, so it includes the sign: -12; gives 3. The minimum of 1 keeps the
    // lexer moving.
    return std::max<size_t>(1, static_cast<size_t>(end - text.data()) - at);
}

} // namespace

int clampToInt(double value)
{
    // NaN fails both comparisons below and would reach the cast, so it is answered first. The
    // limits are tested before the cast because converting an out-of-range double to int is
    // undefined behaviour. Values in range are cut toward zero: 3.9 gives 3 and -3.9 gives -3.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// ---- tokens ----

std::vector<Theme::Token> Theme::lex(std::string_view text)
{
    // The checks below run in a fixed order: comments come before the single slash, and numbers
    // before names, so .5 is a number while .Foo is a name. A sign or dot without a digit right
    // after it does not start a number.
    std::vector<Token> tokens;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            const size_t end = text.find('\n', i + 2);
            if (end == std::string_view::npos)
                break;
            i = end;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            // An unclosed block comment swallows the rest of the text; the End token is still
            // added after the loop.
            if (end == std::string_view::npos)
                break;
            i = end + 2;
            continue;
        }
        if (c == '"') {
            // Strings have no escapes: the next quote ends them, whatever stands before it, and a
            // backslash is kept as it is. Without a closing quote the string runs to the end of
            // the text.
            const size_t end = text.find('"', i + 1);
            const size_t stop = end == std::string_view::npos ? n : end;
            tokens.push_back(Token{String, std::string(text.substr(i + 1, stop - i - 1)), 0});
            i = end == std::string_view::npos ? n : end + 1;
            continue;
        }
        if (isDigit(c) || ((c == '+' || c == '-' || c == '.') && i + 1 < n &&
                           isDigit(static_cast<unsigned char>(text[i + 1])))) {
            Token token{Number, {}, 0};
            i += readNumber(text, i, token.number);
            tokens.push_back(std::move(token));
            continue;
        }
        if (isNameByte(c)) {
            size_t end = i + 1;
            while (end < n && isNameByte(static_cast<unsigned char>(text[end])))
                ++end;
            tokens.push_back(Token{Identifier, std::string(text.substr(i, end - i)), 0});
            i = end;
            continue;
        }
        // Any other byte becomes a token of its own, so each byte of a non-ASCII character outside
        // strings and comments is a separate Punct.
        tokens.push_back(Token{Punct, std::string(1, static_cast<char>(c)), 0});
        ++i;
    }
    // The list thus has at least one token, and its last is End. TokenStream relies on this to
    // clamp its positions, and the parser's loops rely on it to stop.
    tokens.push_back(Token{End, {}, 0});
    return tokens;
}

Theme::Token Theme::TokenStream::next()
{
    // The token is returned as a copy. The cursor stays on the last token, so reading past the end
    // gives End again and again instead of leaving the vector.
    Token token = tokens[cursor];
    if (cursor + 1 < tokens.size())
        ++cursor;
    return token;
}

bool Theme::TokenStream::peekIs(char c, uint64_t offset) const
{
    // A position past the end is clamped to the End token, which matches no character. The test of
    // the kind keeps a quoted "{" from being taken for a brace.
    const Token& token = tokens[std::min<uint64_t>(cursor + offset, tokens.size() - 1)];
    return token.kind == Punct && token.text[0] == c;
}

bool Theme::TokenStream::accept(char c)
{
    if (!peekIs(c, 0))
        return false;
    next();
    return true;
}

std::string Theme::qualifyName(std::string_view prefix, std::string_view name)
{
    // Only names with a leading dot are relative. With the prefix Button, .Text.Color becomes
    // Button_Text_Color, and with no prefix Text_Color; Text.Color without the leading dot is left
    // as it is, dots included.
    if (name.empty() || name.front() != '.')
        return std::string(name);
    std::string rest(name.substr(1));
    std::ranges::replace(rest, '.', '_');
    if (prefix.empty())
        return rest;
    return std::string(prefix) + "_" + rest;
}

void Theme::addError(const std::string& message)
{
    // The set filters out repeats, so one mistake met many times takes one place in errors_. Past
    // maxErrors, new messages are dropped.
    if (errorSet_.insert(message).second && errors_.size() < maxErrors)
        errors_.push_back(message);
}

// ---- statements ----

void Theme::readFile(const fs::path& path, int depth)
{
    std::ifstream in(path, std::ios::binary);
    // The depth check is what ends a file that includes itself, directly or through others.
    if (!in || depth > maxIncludeDepth) {
        addError("theme file " + platform::pathUtf8(path) + " not read");
        return;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TokenStream tokens{lex(text), 0};
    const fs::path folder = path.parent_path();
    while (tokens.current().kind != End) {
        // Each file starts with an empty prefix and no target, so its top-level properties go to
        // globals_, even when the include stood inside a style block.
        parseBlock(tokens, {}, nullptr, folder, depth);
        // parseBlock stops at a closing brace without consuming it. At file level that brace has
        // no partner, and stepping over it lets the loop go on with the rest of the file.
        tokens.accept('}');
    }
}

void Theme::parseBlock(TokenStream& tokens, const std::string& prefix, Style* target, const fs::path& folder,
                       int depth)
{
    while (tokens.current().kind != End && !tokens.peekIs('}', 0))
        parseStatement(tokens, prefix, target, folder, depth);
}

// Blocks and values may nest without a limit of the format's own; past maxNesting the construct is
// skipped whole, so that a hostile file cannot exhaust the stack.
bool Theme::enterNesting(TokenStream& tokens, char open, char close)
{
    // On true the caller owes a matching decrement of nesting_ once the construct is read; on
    // false nothing was counted and the caller must not decrement.
    if (nesting_ < maxNesting) {
        ++nesting_;
        return true;
    }
    addError("theme: nesting deeper than " + std::to_string(maxNesting) + " levels");
    // The opening mark is already consumed, so level 0 means inside the skipped construct. For a {
    // b } c } the inner pair takes level to 1 and back to 0, and the last brace ends the skipping,
    // leaving the cursor just after it.
    int level = 0;
    while (tokens.current().kind != End) {
        const Token token = tokens.next();
        if (token.kind != Punct)
            continue;
        if (token.text[0] == open) {
            ++level;
        } else if (token.text[0] == close) {
            if (level == 0)
                break;
            --level;
        }
    }
    return false;
}

// After the opening brace: the statements and the closing brace.
void Theme::parseNestedBlock(TokenStream& tokens, const std::string& prefix, Style* target,
                             const fs::path& folder, int depth)
{
    if (!enterNesting(tokens, '{', '}'))
        return;
    parseBlock(tokens, prefix, target, folder, depth);
    tokens.accept('}');
    --nesting_;
}

void Theme::parseStatement(TokenStream& tokens, const std::string& prefix, Style* target,
                           const fs::path& folder, int depth)
{
    if (tokens.accept(';'))
        return;
    if (tokens.current().kind != Identifier) {
        // next consumes the offending token, so the loop in parseBlock moves on after the error. A
        // closing brace does not get here, since that loop stops at it.
        addError("theme: unexpected '" + tokens.next().text + "'");
        return;
    }
    const std::string word = tokens.next().text;
    if (word == "include") {
        const std::string name = tokens.next().text;
        tokens.accept(';');
        include(folder, name, depth);
    } else if (word == "resource_path") {
        const std::string name = tokens.next().text;
        tokens.accept(';');
        setResourcePath(folder, name);
    } else if (word == "with") {
        // with only lengthens the prefix and keeps the target: its properties still land in the
        // enclosing style or in the globals, under longer names.
        const std::string inner = qualifyName(prefix, tokens.next().text);
        if (tokens.accept('{'))
            parseNestedBlock(tokens, inner, target, folder, depth);
    } else if (word == "style") {
        const std::string name = qualifyName(prefix, tokens.next().text);
        // Styles live in one flat table, even when written inside another style. Naming a style
        // again adds to its entry, and the prefix inside the block stays that of the surroundings.
        if (tokens.accept('{'))
            parseNestedBlock(tokens, prefix, &styles_[name], folder, depth);
    } else if (word == "skin") {
        const std::string name = qualifyName(prefix, tokens.next().text);
        setProperty(target, name, parseSkin(tokens, prefix));
    } else if (word == "map") {
        const std::string from = qualifyName(prefix, tokens.next().text);
        tokens.accept('=');
        const std::string to = qualifyName(prefix, tokens.next().text);
        tokens.accept(';');
        // Aliases belong to a style. Outside of one the statement is still read whole, to keep the
        // cursor in step, but has no effect.
        if (target)
            target->aliases.emplace_back(from, to);
    } else {
        std::string name = word;
        // A property may have a type word before its name, as in Type Name = value. The word is
        // dropped and the second identifier becomes the name.
        if (tokens.current().kind == Identifier && tokens.peekIs('=', 1))
            name = tokens.next().text;
        if (tokens.accept('=')) {
            Value value = parseValue(tokens, prefix);
            // A colon after the value brings one more token, which is read and ignored.
            if (tokens.accept(':'))
                tokens.next();
            tokens.accept(';');
            setProperty(target, qualifyName(prefix, name), std::move(value));
        } else if (tokens.peekIs('{', 0)) {
            // One token past the brace decides what the block is: layer or an immediate closing
            // brace means a skin, stored as a property of the target; anything else means a style.
            // The brace is not consumed yet, because parseSkin expects to find it.
            const Token& first =
                tokens.tokens[std::min<uint64_t>(tokens.cursor + 1, tokens.tokens.size() - 1)];
            if ((first.kind == Identifier && first.text == "layer") || tokens.peekIs('}', 1)) {
                setProperty(target, qualifyName(prefix, name), parseSkin(tokens, prefix));
            } else {
                tokens.next();
                parseNestedBlock(tokens, prefix, &styles_[qualifyName(prefix, name)], folder, depth);
            }
        } else {
            addError("theme: unexpected " + name);
        }
    }
}

void Theme::setProperty(Style* target, const std::string& name, Value value)
{
    (target ? target : &globals_)->properties.insert_or_assign(name, std::move(value));
}

Theme::Value Theme::parseValue(TokenStream& tokens, const std::string& prefix)
{
    // One token is consumed whatever its kind, unless the cursor is at End. The argument loop
    // below depends on that to make progress over tokens that are no values.
    const Token token = tokens.next();
    Value value;
    switch (token.kind) {
    case String:
        value.kind = Value::String;
        value.text = token.text;
        return value;
    case Number:
        value.kind = Value::Number;
        value.number = token.number;
        return value;
    case Identifier:
        break;
    default:
        return value;
    }
    if (tokens.accept('(')) {
        if (!enterNesting(tokens, '(', ')'))
            return value;
        value.kind = Value::Call;
        // A call keeps its name as written, whereas symbols and style names are qualified with the
        // prefix. GColor(10, 20, 30) becomes a Call with the text GColor and three Number items;
        // the commas are optional.
        value.text = token.text;
        while (!tokens.accept(')') && tokens.current().kind != End) {
            value.items.push_back(parseValue(tokens, prefix));
            tokens.accept(',');
        }
        --nesting_;
        return value;
    }
    if (tokens.accept('[')) {
        if (!enterNesting(tokens, '[', ']'))
            return value;
        value.kind = Value::Indexed;
        // Style[.Name] keeps the style's name in text and the property's name in its single item,
        // which resolve looks up later. Nothing is looked up while parsing, so a theme may refer
        // to things defined further on.
        value.text = qualifyName(prefix, token.text);
        value.items.push_back(parseValue(tokens, prefix));
        tokens.accept(']');
        --nesting_;
        return value;
    }
    value.kind = Value::Symbol;
    value.text = qualifyName(prefix, token.text);
    return value;
}

Theme::Value Theme::parseSkin(TokenStream& tokens, const std::string& prefix)
{
    Value object;
    object.kind = Value::Object;
    // Without a brace nothing is consumed and the result is an Object with no layers.
    if (!tokens.accept('{'))
        return object;
    while (tokens.current().kind != End && !tokens.accept('}')) {
        const Token& token = tokens.current();
        // Tokens between the layers are skipped one at a time without an error.
        if (!(token.kind == Identifier && token.text == "layer" && tokens.peekIs('{', 1))) {
            tokens.next();
            continue;
        }
        tokens.next();
        tokens.next();
        std::map<std::string, Value> layer;
        while (tokens.current().kind != End && !tokens.accept('}')) {
            if (tokens.current().kind == Identifier && tokens.peekIs('=', 1)) {
                const std::string name = tokens.next().text;
                tokens.next();
                // Property names inside a layer stay as written, without the prefix, while names
                // in their values are qualified. A property given twice in a layer keeps the later
                // value.
                layer.insert_or_assign(name, parseValue(tokens, prefix));
                tokens.accept(';');
            } else {
                tokens.next();
            }
        }
        object.layers.push_back(std::move(layer));
    }
    return object;
}

// ---- files and folders ----

// Names from the theme stay inside the game's and the mod's folders: absolute names and ".." are refused.
void Theme::include(const fs::path& folder, const std::string& name, int depth)
{
    if (platform::escapesFolder(name)) {
        addError("theme path " + name + " is outside the game");
        return;
    }
    // The including file's own folder comes first, then the base folder, and last the mod roots;
    // the first match is read and the others are ignored.
    for (const fs::path& base : {folder, baseFolder_}) {
        if (auto file = platform::findPathIgnoringCase(base, name, platform::PathKind::File)) {
            readFile(*file, depth + 1);
            return;
        }
    }
    if (auto file = resolveModPath(name, false)) {
        readFile(*file, depth + 1);
        return;
    }
    addError("theme file " + name + " not found");
}

void Theme::setResourcePath(const fs::path& folder, const std::string& name)
{
    if (platform::escapesFolder(name)) {
        addError("theme path " + name + " is outside the game");
        return;
    }
    // A folder that cannot be read counts as missing.
    const auto local = platform::findPathIgnoringCase(folder, name, platform::PathKind::Folder);
    fs::path chosen;
    if (local) {
        chosen = *local;
    } else if (auto inMod = resolveModPath(name, true)) {
        chosen = *inMod;
    } else {
        // A missing folder is still recorded, as the path it would have under the current file's
        // folder. The backslashes are turned round first, since only Windows takes them as
        // separators.
        std::string spelled = name;
        std::ranges::replace(spelled, '\\', '/');
        chosen = folder / fs::path(spelled);
    }
    resourcePath_ = chosen.lexically_normal();
}

std::optional<fs::path> Theme::resolveModPath(const std::string& name, bool wantFolder) const
{
    if (platform::escapesFolder(name))
        return std::nullopt;
    std::string spelled = name;
    std::ranges::replace(spelled, '\\', '/');
    // Mods\Some\Art\a.txt splits into Mods, Some, Art and a.txt. The first part is compared in
    // lower case, the second, the mod's own folder, is dropped, and Art/a.txt is searched for
    // under each root in order. Fewer than three parts would leave nothing to search for.
    std::vector<std::string> parts;
    for (const auto& part : fs::path(spelled).lexically_normal())
        if (!part.empty())
            parts.push_back(part.string());
    std::string first = parts.empty() ? std::string() : parts.front();
    std::ranges::transform(first, first.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    if (parts.size() < 3 || first != "mods")
        return std::nullopt;
    std::string rest;
    for (size_t i = 2; i < parts.size(); ++i)
        rest += (i > 2 ? "/" : "") + parts[i];
    const auto kind = wantFolder ? platform::PathKind::Folder : platform::PathKind::File;
    for (const fs::path& root : roots_)
        if (auto found = platform::findPathIgnoringCase(root, rest, kind))
            return found;
    return std::nullopt;
}

// ---- queries ----

const Theme::Style* Theme::findStyle(const std::string& name) const
{
    auto it = styles_.find(name);
    return it == styles_.end() ? nullptr : &it->second;
}

const Theme::Value* Theme::lookupInStyle(const Style* style, const std::string& name, int depth) const
{
    // The counter is passed by reference through the recursion, so all branches of one look-up
    // draw on the same budget.
    int visits = maxAliasVisits;
    return lookupInStyle(style, name, depth, visits);
}

// Styles with several aliases that lead back to themselves would branch at every step; a look-up visits
// at most maxAliasVisits styles, far more than any theme's alias chains need.
const Theme::Value* Theme::lookupInStyle(const Style* style, const std::string& name, int depth,
                                         int& visits) const
{
    if (!style || depth > maxLookupDepth || visits-- <= 0)
        return nullptr;
    // A style's own property wins over its aliases, which are tried in the order they were
    // written.
    if (auto it = style->properties.find(name); it != style->properties.end())
        return &it->second;
    for (const auto& [from, to] : style->aliases) {
        // The alias must cover whole parts of the name: from Button matches Button and Button_Text
        // but not Buttons. The name itself is not rewritten; the same full name is searched for in
        // the style that to names.
        if (name.starts_with(from) && (name.size() == from.size() || name[from.size()] == '_'))
            if (const Value* found = lookupInStyle(findStyle(to), name, depth + 1, visits))
                return found;
    }
    return nullptr;
}

const Theme::Value* Theme::lookup(const Style* style, const std::string& name) const
{
    // The style and its aliases come before the globals, so a style can override a global of the
    // same name.
    if (const Value* found = lookupInStyle(style, name, 0))
        return found;
    auto it = globals_.properties.find(name);
    return it == globals_.properties.end() ? nullptr : &it->second;
}

const Theme::Value* Theme::lookupGlobal(const std::string& name)
{
    if (auto it = symbolCache_.find(name); it != symbolCache_.end())
        return it->second;
    const Value* found = nullptr;
    if (auto it = globals_.properties.find(name); it != globals_.properties.end()) {
        found = &it->second;
    } else {
        // Failing a global, the first style in the table's order that holds the name itself
        // supplies it; aliases are not followed here.
        for (const auto& [styleName, style] : styles_) {
            if (auto own = style.properties.find(name); own != style.properties.end()) {
                found = &own->second;
                break;
            }
        }
    }
    // Misses are cached as null too, which spares another walk over all styles. The cached
    // pointers lead into globals_ and styles_, so they are valid only while those entries exist.
    symbolCache_.emplace(name, found);
    return found;
}

const Theme::Value* Theme::resolve(const Style* style, const Value* value)
{
    // The step limit ends circular references: with A = B and B = A the loop stops after
    // maxLookupDepth steps and returns the value it has reached.
    for (int step = 0; step < maxLookupDepth && value; ++step) {
        if (value->kind == Value::Indexed) {
            if (value->items.empty())
                return value;
            // The named style replaces the current one for the remaining steps, so a symbol found
            // there is looked up in its own style first. An unknown style gives null, and lookup
            // then tries the globals alone.
            style = findStyle(value->text);
            value = lookup(style, value->items.front().text);
            if (!value)
                return nullptr;
        } else if (value->kind == Value::Symbol) {
            const Value* found = lookup(style, value->text);
            if (!found)
                found = lookupGlobal(value->text);
            // A symbol with no definition is returned as itself, not as null, and so is one that
            // finds itself.
            if (!found || found == value)
                return value;
            value = found;
        } else {
            return value;
        }
    }
    return value;
}

namespace {

// Numbers of the theme's text become floats within a range that no later conversion overflows.
float boundedFloat(double value)
{
    // clamp would hand NaN through, so it is caught before.
    if (std::isnan(value))
        return 0;
    return static_cast<float>(std::clamp(value, -1e9, 1e9));
}

double numberItem(const Theme::Value& call, size_t index, double missing)
{
    // An argument that is absent and one that is not a number both give the fallback.
    if (index < call.items.size() && call.items[index].kind == Theme::Value::Number)
        return call.items[index].number;
    return missing;
}

} // namespace

bool Theme::readColor(const Style* style, const Value* value, float rgb[3], float& alpha)
{
    const Value* call = resolve(style, value);
    // On false rgb and alpha are untouched, so the caller's values stand.
    if (!call || call->kind != Value::Call || call->text != "GColor")
        return false;
    if (call->items.empty() || call->items.front().kind != Value::Symbol) {
        // Channels outside 0..255 are clamped.
        for (size_t i = 0; i < 3; ++i)
            rgb[i] = std::clamp(boundedFloat(numberItem(*call, i, 0)) / 255.0f, 0.0f, 1.0f);
        // A missing alpha counts as 255, fully opaque: GColor(255, 51, 0) gives 1, 0.2, 0 and
        // alpha 1.
        alpha = std::clamp(boundedFloat(numberItem(*call, 3, 255)) / 255.0f, 0.0f, 1.0f);
        return true;
    }
    const std::string& name = call->items.front().text;
    // Named colours start from black, and a name not matched below stays black, still with a true
    // result.
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (name == "White") {
        rgb[0] = rgb[1] = rgb[2] = 1;
    } else if (name == "Yellow") {
        rgb[0] = rgb[1] = 1;
    }
    alpha = 1;
    return true;
}

void Theme::readMargin(const Style* style, const Value* value, float out[4])
{
    const Value* call = resolve(style, value);
    // Without a GRectMargin the output keeps what the caller put there.
    if (!call || call->kind != Value::Call || call->text != "GRectMargin")
        return;
    // A single number sets all four sides. Otherwise each missing one is zero: GRectMargin(2, 3)
    // gives 2, 3, 0, 0.
    if (call->items.size() == 1) {
        const float all = boundedFloat(numberItem(*call, 0, 0));
        for (int i = 0; i < 4; ++i)
            out[i] = all;
        return;
    }
    for (size_t i = 0; i < 4; ++i)
        out[i] = boundedFloat(numberItem(*call, i, 0));
}

} // namespace vrn::ui
