/*
 * Turns the front of a script into one token, choosing the kind by the opening character and
 * falling through to a key when a test fails. The caller erases as many characters as the token's
 * length says. A non-empty script always yields a length of at least 1, so a script cannot get
 * stuck on a malformed token.
 */
#include "host/play_script.hpp"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>

namespace vrn::host {

namespace {

constexpr uint32_t keyEnter = 13, keyEscape = 27;

struct ReadNumber
{
    int32_t value = 0;
    std::size_t length = 0; // what the number took, leading blanks and sign included
};

// An integer as "%d" reads it: blanks, an optional sign, digits. None without a digit or beyond int.
std::optional<ReadNumber> readNumber(std::string_view text, std::size_t at)
{
    std::size_t i = at;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    // A sign without a digit after it is no number.
    if (i == digits)
        return std::nullopt;
    long long value = 0;
    // std::from_chars accepts a minus but no plus, so a plus is stepped over. For " +12" read at 0
    // the value is 12 and the length 4.
    const char* first = text.data() + (text[start] == '+' ? start + 1 : start);
    if (std::from_chars(first, text.data() + i, value).ec != std::errc() || value < INT32_MIN ||
        value > INT32_MAX)
        return std::nullopt;
    return ReadNumber{int32_t(value), i - at};
}

// "%d,%d" right after position `at`.
std::optional<std::pair<int32_t, int32_t>> readPair(std::string_view text, std::size_t at)
{
    // The comma must follow the first number directly, so "3 ,4" fails. Text after the second
    // number is not looked at.
    const auto x = readNumber(text, at);
    if (!x || at + x->length >= text.size() || text[at + x->length] != ',')
        return std::nullopt;
    const auto y = readNumber(text, at + x->length + 1);
    if (!y)
        return std::nullopt;
    return std::pair{x->value, y->value};
}

bool isModifier(char c)
{
    return c == '^' || c == '@' || c == '+';
}

} // namespace

ScriptToken readScriptToken(std::string_view script)
{
    ScriptToken token;
    const char first = script.empty() ? '\0' : script.front();
    if (first == '\'') {
        // Without a closing quote the rest of the script is the text. "'ab'x" gives "ab" and
        // length 4, leaving the x.
        const std::size_t close = script.find('\'', 1);
        token.kind = ScriptToken::Kind::typedText;
        token.text = std::string(
            script.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        token.length = close == std::string_view::npos ? script.size() : close + 1;
        return token;
    }
    if (first == '#') {
        if (const auto n = readNumber(script, 1)) {
            token.kind = ScriptToken::Kind::popupAnswer;
            token.number = n->value;
            token.length = 1 + n->length;
            return token;
        }
    }
    if (first == '(' || first == '[' || first == '<') {
        const char closer = first == '(' ? ')' : first == '[' ? ']' : '>';
        const std::size_t close = script.find(closer);
        const auto plot = readPair(script, 1);
        // Both the closing bracket and the pair are needed. "(5,7)" is a right click on plot 5,7,
        // "[5,7]" a left one; "[5,7" falls through and loses only its bracket as an empty key.
        if (close != std::string_view::npos && plot) {
            token.kind = first == '<' ? ScriptToken::Kind::windowClick : ScriptToken::Kind::plotClick;
            token.x = plot->first;
            token.y = plot->second;
            token.right = first == '(';
            token.length = close + 1;
            return token;
        }
    }
    std::size_t at = 0;
    // Prefixes may come in any order and repeat. They are kept for a widget or a key, so "^+A" is
    // one token of length 3.
    while (at < script.size() && isModifier(script[at])) {
        token.ctrl |= script[at] == '^';
        token.alt |= script[at] == '@';
        token.shift |= script[at] == '+';
        ++at;
    }
    const bool hover = script.substr(at).starts_with("?{");
    if (hover || script.substr(at).starts_with("{")) {
        const std::size_t open = at + (hover ? 2 : 1);
        const std::size_t close = script.find('}', open);
        if (close != std::string_view::npos) {
            std::string name(script.substr(open, close - open));
            token.kind = ScriptToken::Kind::widget;
            token.hover = hover;
            // "{OK/2}" gives the name "OK", part 2 and length 6; without a slash the part stays
            // -1. The number is read before the resize cuts it off.
            if (const std::size_t slash = name.find('/'); slash != std::string::npos) {
                token.number = std::atoi(name.c_str() + slash + 1);
                name.resize(slash);
            }
            token.text = std::move(name);
            token.length = close + 1;
            return token;
        }
    }
    token.kind = ScriptToken::Kind::key;
    if (at >= script.size()) {
        token.length = at; // a prefix at the end is no key
        token.shift = token.ctrl = token.alt = false;
        return token;
    }
    const char c = script[at];
    token.length = at + 1;
    // Stands for Shift+Enter whatever prefixes came before it.
    if (c == '>') {
        token.virtualKey = keyEnter;
        token.shift = true;
        token.ctrl = token.alt = false;
    } else if (c == '~') {
        token.virtualKey = keyEscape;
        token.shift = token.ctrl = token.alt = false;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ') {
        // Virtual key codes of letters and digits equal their upper-case ASCII codes, so "a" and
        // "A" both give 65. Shift comes from the "+" prefix, not from the letter's case.
        token.virtualKey = uint32_t(std::toupper(static_cast<unsigned char>(c)));
    } else {
        // Other characters take up their one place in the script and press nothing, as the script
        // step ignores key 0.
        token.virtualKey = 0;
        token.shift = token.ctrl = token.alt = false;
    }
    return token;
}

} // namespace vrn::host
