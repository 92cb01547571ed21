/*
 * Gives the game core a cursor over parsed XML documents. Loading resolves a name to a key, reads
 * and parses the file, picks its root element and looks up its schema, and changes the handle only
 * once all of that has worked. After that the move slots shift the handle's current pointer within
 * the tree the handle owns, and the text and name slots read the node it points to. A move that
 * fails leaves the cursor where it was. Schemas belong to the interface and are shared by the
 * handles that point to them, so the interface must outlive any use of those handles' schemas.
 */
#include "iface/xml_interface.hpp"

#include "iface/xml_text_values.hpp"
#include "platform/slot_guard.hpp"
#include "platform/warn.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fmt/format.h>
#include <limits>
#include <string_view>
#include <vector>

namespace vrn::iface {
namespace {

Xml::Handle* handleOf(GkXmlHandle* handle)
{
    return static_cast<Xml::Handle*>(handle);
}

// The handle's current node, or null when the handle or its cursor is missing.
assets::XmlNode* currentOf(GkXmlHandle* handle)
{
    // The cursor stays null from createHandle until the first successful load, so the slots that
    // go through here answer false or 0 on a fresh handle.
    return handle ? handleOf(handle)->current : nullptr;
}

// The slots that read the current element's text as a value: `convert` turns the text into what `value`
// receives; false, with `value` untouched, without a current element or a place for the value.
template <typename T, typename Convert>
bool readCurrentText(const char* slot, GkXmlHandle* handle, T* value, Convert convert)
{
    // The conversion finishes before the assignment, so one that throws leaves the caller's value
    // as it was. True means only that there was a node to read: text that is no number still
    // succeeds, with the converter's fallback such as 0.
    return platform::guardSlot(slot, [&]() -> bool {
        const assets::XmlNode* current = currentOf(handle);
        if (!current || !value)
            return false;
        *value = convert(current->text());
        return true;
    });
}

int countAsInt(uint64_t count)
{
    // Counts beyond int's range are capped instead of wrapping to a negative number: 3000000000
    // comes back as 2147483647.
    return static_cast<int>(std::min<uint64_t>(count, std::numeric_limits<int>::max()));
}

// The caller's buffer takes the text and its terminating zero only when both fit; otherwise it is left
// holding the empty text, so a short buffer never reads as a truncated value.
template <typename Char> bool copyInto(std::basic_string_view<Char> text, Char* buffer, std::size_t capacity)
{
    // With no room for even the terminating zero nothing can be written, so the buffer is not
    // touched at all.
    if (!buffer || capacity == 0)
        return false;
    // Equal sizes are refused too, because the zero needs a place of its own: with capacity 4,
    // "abc" fits and "abcd" leaves an empty text.
    if (text.size() >= capacity) {
        buffer[0] = Char{};
        return false;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = Char{};
    return true;
}

bool isElement(const assets::XmlNode* node)
{
    // Accepts null, so callers can test a cursor or a child without a check of their own.
    return node && node->kind == assets::XmlNode::elementKind;
}

// The first element among the parent's children from position `from` on with that name, or null.
assets::XmlNode* namedChildFrom(const assets::XmlNode& parent, uint64_t from, std::string_view name)
{
    // A start position past the last child simply finds nothing, which lets callers pass the
    // current index plus one without testing for the end.
    for (uint64_t i = from; i < parent.children().size(); ++i) {
        assets::XmlNode* child = parent.children()[i];
        if (isElement(child) && child->name() == name)
            return child;
    }
    return nullptr;
}

// "Assets//" or "Assets\\" in front of a name the core built from its own folder constants.
std::string_view withoutAssetsPrefix(std::string_view name)
{
    // Both prefixes are eight characters long, so the size test keeps the removal within the name.
    // "Assets//ui/menu.xml" becomes "ui/menu.xml", while "Assets/ui/menu.xml" with its single
    // slash stays as it is.
    if (name.size() > 7 && (name.starts_with("Assets//") || name.starts_with("Assets\\\\")))
        name.remove_prefix(8);
    return name;
}

} // namespace

// Only the resolver's address is kept, so the resolver must live longer than this object.
Xml::Xml(const assets::AssetResolver& resolver) : resolver_(&resolver)
{}

Xml::~Xml() = default;

GkXmlHandle* Xml::createHandle()
{
    return platform::guardSlot("GkDLLXmlIFaceBase::createHandle",
                               [&]() -> GkXmlHandle* { return new Handle; });
}

void Xml::destroyHandle(GkXmlHandle** handle)
{
    if (!handle)
        return;
    // The cast back to Handle comes first so that the document tree and the key are destroyed with
    // it. A null handle inside a valid pointer is harmless, and clearing the caller's pointer
    // afterwards makes a second call do nothing.
    delete handleOf(*handle);
    *handle = nullptr;
}

void Xml::destroyPlaceholder(void** placeholder)
{
    if (!placeholder)
        return;
    // The type must stay the one createPlaceholder allocates, a single char, or the delete would
    // not match its new.
    delete static_cast<char*>(*placeholder);
    *placeholder = nullptr;
}

void* Xml::createPlaceholder()
{
    return platform::guardSlot("GkDLLXmlIFaceBase::createPlaceholder", [&]() -> void* { return new char{}; });
}

bool Xml::load(GkXmlHandle* handle, const char* name)
{
    return platform::guardSlot("GkDLLXmlIFaceBase::load", [&]() -> bool {
        if (!handle || !name)
            return false;
        // The core cannot take an exception: a file that cannot be read fails the load as a parse error does.
        try {
            // Failures to read or parse the document are already reported inside loadDocument; the
            // catch here takes what else throws on the way, such as resolving the key or building
            // the schema.
            return loadDocument(*handleOf(handle), name);
        } catch (const std::exception& error) {
            platform::warn("xml parse error in {}: {}", name, error.what());
            return false;
        }
    });
}

bool Xml::loadDocument(Handle& handle, const char* name)
{
    const std::optional<assets::AssetResolver::Location> location =
        resolver_->resolveKey(assets::AssetResolver::normalizeKey(withoutAssetsPrefix(name)));
    if (!location) {
        platform::warn("xml not found: {}", name);
        return false;
    }

    // Declared outside the try because the tree has to survive it, whereas the file's bytes are
    // released as soon as parsing ends.
    std::unique_ptr<assets::XmlNode> document;
    std::string error;
    try {
        const std::vector<uint8_t> bytes = resolver_->read(*location);
        parseXml(bytes, document, error);
    } catch (const std::exception& readError) {
        // A throw may come after the tree was begun, so it is dropped; the one null check below
        // then covers both read and parse failures.
        document.reset();
        error = readError.what();
    }
    if (!document) {
        platform::warn("xml parse error in {}: {}", location->displayName(), error);
        return false;
    }

    assets::XmlNode* root = nullptr;
    // Walks backwards, so the last element at the top level becomes the root, and comments or
    // other nodes around it are passed over.
    for (auto child = document->children().rbegin(); child != document->children().rend(); ++child) {
        if (isElement(*child)) {
            root = *child;
            break;
        }
    }
    // An empty or comment-only file reads as nothing at all: refusing it names the file, where taking
    // it would leave the caller's tables silently empty.
    if (!root) {
        platform::warn("xml parse error in {}: no root element", location->displayName());
        return false;
    }
    const assets::XmlSchema* schema = nullptr;
    // Runs before the handle is touched: if the schema file cannot be read, the handle keeps its
    // earlier document, cursor and schema.
    if (!loadSchema(*location, *root, schema))
        return false;

    // Replacing the document frees the old tree, and the old cursor pointed into it, so the cursor
    // must be set again right here. Nothing that can fail belongs between these two lines.
    handle.document = std::move(document);
    handle.current = root;
    handle.schema = schema;
    handle.key = location->key;
    ++loadCount_;
    return true;
}

bool Xml::loadSchema(const assets::AssetResolver::Location& document, const assets::XmlNode& root,
                     const assets::XmlSchema*& schema)
{
    // Set to null first, so that each early return of true below means "no schema" and the
    // document still loads.
    schema = nullptr;
    constexpr std::u16string_view prefix = u"x-schema:";
    const std::u16string_view* reference = root.attribute("xmlns");
    if (!reference || !reference->starts_with(prefix))
        return true;
    const std::string file = assets::narrowText(reference->substr(prefix.size()));
    const size_t slash = document.key.rfind('/');
    // The schema is looked for beside the document. With the key "ui/menu.xml" and the reference
    // "x-schema:types.xdr", the last slash is at 2, the folder is "ui/" and the name to resolve is
    // "ui/types.xdr". A key without a slash gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : document.key.substr(0, slash + 1);
    const std::optional<assets::AssetResolver::Location> location =
        resolver_->resolveKey(assets::AssetResolver::normalizeKey(folder + file));
    if (!location)
        return true;

    // Each schema is parsed once per key, and later documents naming it share the same object.
    const auto known = schemas_.find(location->key);
    if (known != schemas_.end()) {
        schema = known->second.get();
        return true;
    }

    // A schema that does not parse stays empty for the rest of the run; one that cannot be read is not
    // kept, so every document naming it fails alike instead of only the first.
    std::vector<uint8_t> bytes;
    try {
        bytes = resolver_->read(*location);
    } catch (const std::exception& error) {
        platform::warn("xml parse error in {}: {}", location->displayName(), error.what());
        return false;
    }
    auto built = std::make_unique<assets::XmlSchema>();
    std::unique_ptr<assets::XmlNode> tree;
    std::string error;
    // When parsing fails, the empty schema is stored all the same. Its documents load, and
    // copyDataType finds no type for their elements.
    if (parseXml(bytes, tree, error))
        *built = buildXmlSchema(*tree);
    // The map owns the schema through a unique_ptr, so the raw pointer given to handles stays
    // valid as further schemas are added. Erasing or replacing an entry would leave those handles
    // dangling.
    schema = schemas_.emplace(location->key, std::move(built)).first->second.get();
    return true;
}

bool Xml::writeEmptyText(GkXmlHandle*, char* buffer, std::size_t capacity)
{
    // A missing buffer counts as success here, unlike in the copy slots, while a buffer of
    // capacity 0 still fails.
    if (!buffer)
        return true;
    return copyInto<char>({}, buffer, capacity);
}

bool Xml::moveToPath(GkXmlHandle* handle, const char* path)
{
    if (!handle || !path || !handleOf(handle)->document)
        return false;
    Handle& h = *handleOf(handle);
    std::string_view rest = path;
    // For an empty path or one made of slashes the search finds nothing and returns npos; the
    // minimum turns that into the full length, since removing more than the view holds is
    // undefined. The loop is then skipped and the cursor lands on the document node itself.
    rest.remove_prefix(std::min(rest.find_first_not_of('/'), rest.size()));
    // Paths start at the document, not at the cursor, so the first part has to name the root
    // element.
    assets::XmlNode* node = h.document.get();
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        // An empty part in the middle fails the move: "root//item" stops after "root". A single
        // trailing slash is accepted, because "root/item/" leaves nothing to read after "item".
        node = part.empty() ? nullptr : node->child(part);
        if (!node)
            return false;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    // Set only after the whole path has matched, so a path that breaks off halfway does not move
    // the cursor.
    h.current = node;
    return true;
}

bool Xml::moveToFirstNamedSibling(GkXmlHandle* handle, const char* name)
{
    assets::XmlNode* current = currentOf(handle);
    if (!current || !name || !current->parent)
        return false;
    // The search starts at position 0, so it may land before the current node or on that node
    // itself.
    assets::XmlNode* sibling = namedChildFrom(*current->parent, 0, name);
    if (!sibling)
        return false;
    handleOf(handle)->current = sibling;
    return true;
}

bool Xml::moveToNextNamedSibling(GkXmlHandle* handle, const char* name)
{
    assets::XmlNode* current = currentOf(handle);
    if (!current || !name || !current->parent)
        return false;
    // Relies on index being the node's position in its parent's children; starting one further on
    // is what lets repeated calls advance instead of finding the same node again.
    assets::XmlNode* sibling = namedChildFrom(*current->parent, current->index + 1, name);
    if (!sibling)
        return false;
    handleOf(handle)->current = sibling;
    return true;
}

bool Xml::moveToNextSibling(GkXmlHandle* handle)
{
    assets::XmlNode* current = currentOf(handle);
    // Steps to the neighbour whatever its kind, unlike the named moves, which skip non-elements.
    // With three children, index 2 gives 3 >= 3 and the move is refused.
    if (!current || !current->parent || current->index + 1 >= current->parent->children().size())
        return false;
    handleOf(handle)->current = current->parent->children()[current->index + 1];
    return true;
}

bool Xml::moveToPreviousSibling(GkXmlHandle* handle)
{
    assets::XmlNode* current = currentOf(handle);
    if (!current || !current->parent || current->index == 0)
        return false;
    handleOf(handle)->current = current->parent->children()[current->index - 1];
    return true;
}

bool Xml::moveToFirstChild(GkXmlHandle* handle)
{
    assets::XmlNode* current = currentOf(handle);
    // isElement also rules out a null cursor, so it must be tested before the children are read.
    if (!isElement(current) || current->children().empty())
        return false;
    handleOf(handle)->current = current->children().front();
    return true;
}

bool Xml::moveToNamedChild(GkXmlHandle* handle, const char* name)
{
    assets::XmlNode* current = currentOf(handle);
    if (!current || !name)
        return false;
    assets::XmlNode* child = current->child(name);
    if (!child)
        return false;
    handleOf(handle)->current = child;
    return true;
}

bool Xml::moveToParent(GkXmlHandle* handle)
{
    assets::XmlNode* current = currentOf(handle);
    // The root element's parent is the document node, and stopping below it keeps the cursor on
    // the root when the core climbs too far.
    if (!current || !current->parent || current->parent->kind == assets::XmlNode::documentKind)
        return false;
    handleOf(handle)->current = current->parent;
    return true;
}

int Xml::textSize(GkXmlHandle* handle)
{
    const assets::XmlNode* current = currentOf(handle);
    // One narrow byte per UTF-16 unit, and room for the terminating zero.
    return current ? countAsInt(uint64_t{current->text().size()} + 1) : 0;
}

bool Xml::copyText(GkXmlHandle* handle, char* buffer, std::size_t capacity)
{
    return platform::guardSlot("GkDLLXmlIFaceBase::copyText", [&]() -> bool {
        const assets::XmlNode* current = currentOf(handle);
        if (!current || !buffer)
            return false;
        // The narrowed text is a temporary that lives until the call ends, long enough for the
        // copy. The template argument is spelled out because it cannot be deduced through the
        // conversion to a view.
        return copyInto<char>(assets::narrowText(current->text()), buffer, capacity);
    });
}

bool Xml::textAsUnsigned(GkXmlHandle* handle, int* value)
{
    // The unsigned result keeps its bits in the caller's int: "4294967295" arrives as -1, and so
    // does "5000000000", which is first capped to the unsigned maximum.
    return readCurrentText("GkDLLXmlIFaceBase::textAsUnsigned", handle, value,
                           [](std::u16string_view text) { return static_cast<int>(textToUnsigned32(text)); });
}

bool Xml::textAsFloat(GkXmlHandle* handle, float* value)
{
    return readCurrentText("GkDLLXmlIFaceBase::textAsFloat", handle, value,
                           [](std::u16string_view text) { return textToFloat(text); });
}

bool Xml::textAsInt(GkXmlHandle* handle, int* value)
{
    // Reads the leading digits and caps at int's limits: "12abc" gives 12 and "3000000000" gives
    // 2147483647.
    return readCurrentText("GkDLLXmlIFaceBase::textAsInt", handle, value,
                           [](std::u16string_view text) { return textToInt32(text); });
}

bool Xml::textAsBool(GkXmlHandle* handle, bool* value)
{
    // The text is not trimmed: "1" and "true" in any case give true, while " 1" or "yes" give
    // false. The slot itself still returns true for these.
    return readCurrentText("GkDLLXmlIFaceBase::textAsBool", handle, value,
                           [](std::u16string_view text) { return textToBool(text); });
}

bool Xml::copyWideText(GkXmlHandle* handle, wchar_t* buffer, std::size_t capacity)
{
    const assets::XmlNode* current = currentOf(handle);
    if (!current || !buffer)
        return false;
    return copyInto<wchar_t>(assets::wideText(current->text()), buffer, capacity);
}

bool Xml::copyTextSecondSlot(GkXmlHandle* handle, char* buffer, std::size_t capacity)
{
    return copyText(handle, buffer, capacity);
}

bool Xml::textAsWideString(GkXmlHandle* handle, std::wstring* value)
{
    return readCurrentText("GkDLLXmlIFaceBase::textAsWideString", handle, value,
                           [](std::u16string_view text) { return assets::wideText(text); });
}

bool Xml::textAsString(GkXmlHandle* handle, std::string* value)
{
    return readCurrentText("GkDLLXmlIFaceBase::textAsString", handle, value,
                           [](std::u16string_view text) { return assets::narrowText(text); });
}

bool Xml::copyDataType(GkXmlHandle* handle, char* buffer, std::size_t capacity)
{
    const assets::XmlNode* current = currentOf(handle);
    if (!current || !buffer)
        return false;
    // Stays empty when there is no schema or it does not list the element. That is not a failure:
    // the caller gets an empty text and true, provided the buffer has room for the zero.
    std::string_view type;
    if (const assets::XmlSchema* schema = handleOf(handle)->schema) {
        const auto entry = schema->types.find(std::string(current->name()));
        if (entry != schema->types.end())
            type = entry->second;
    }
    return copyInto<char>(type, buffer, capacity);
}

bool Xml::isNodeKindTwo(GkXmlHandle* handle)
{
    const assets::XmlNode* current = currentOf(handle);
    return current && current->kind == 2;
}

int Xml::countPathNodes(GkXmlHandle* handle, const char* path)
{
    return platform::guardSlot("GkDLLXmlIFaceBase::countPathNodes", [&]() -> int {
        if (!handle || !path || !handleOf(handle)->document)
            return 0;
        const assets::XmlNode& document = *handleOf(handle)->document;
        std::string_view rest = path;
        // A name without a slash is counted among the document's descendants, whereas a path with
        // one is followed level by level from the top.
        if (rest.find('/') == std::string_view::npos) {
            if (rest.empty())
                return 0;
            uint32_t count = 0;
            document.countDescendants(rest, count);
            return countAsInt(count);
        }

        rest.remove_prefix(std::min(rest.find_first_not_of('/'), rest.size()));
        std::vector<const assets::XmlNode*> nodes{&document};
        std::vector<const assets::XmlNode*> next;
        // Each round replaces the set of matching nodes by their matching children. For "/a/b/c",
        // where a has two b elements holding three and one c, the sets have 1, 1, 2 and 4 nodes,
        // so the answer is 4. Unlike moveToPath, this follows every branch. A path of slashes
        // alone skips the loop and counts the document node, giving 1.
        while (!rest.empty() && !nodes.empty()) {
            const size_t slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            next.clear();
            for (const assets::XmlNode* node : nodes) {
                for (const assets::XmlNode* child : node->children()) {
                    if (isElement(child) && child->name() == part)
                        next.push_back(child);
                }
            }
            // Swapping reuses both vectors' storage; the old set is cleared at the start of the
            // next round.
            nodes.swap(next);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
        return countAsInt(nodes.size());
    });
}

int Xml::countNamedChildren(GkXmlHandle* handle, const char* name)
{
    const assets::XmlNode* current = currentOf(handle);
    if (!current || !name)
        return 0;
    const std::string_view wanted = name;
    const auto count = std::count_if(
        current->children().begin(), current->children().end(),
        [&](const assets::XmlNode* child) { return isElement(child) && child->name() == wanted; });
    return countAsInt(static_cast<uint64_t>(count));
}

int Xml::countOtherSiblings(GkXmlHandle* handle)
{
    const assets::XmlNode* current = currentOf(handle);
    if (!current || !current->parent)
        return 0;
    // The parent's children include the current node, so the subtraction cannot go below zero.
    // Nodes of every kind are counted, not only elements.
    return countAsInt(current->parent->children().size() - 1);
}

int Xml::countChildren(GkXmlHandle* handle)
{
    const assets::XmlNode* current = currentOf(handle);
    return current ? countAsInt(current->children().size()) : 0;
}

bool Xml::copyName(GkXmlHandle* handle, char* buffer, std::size_t capacity)
{
    const assets::XmlNode* current = currentOf(handle);
    if (!current || !buffer)
        return false;
    return copyInto<char>(current->name(), buffer, capacity);
}

} // namespace vrn::iface
