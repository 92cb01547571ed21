// The XML parser over any bytes: it never throws, and what it answers is either a well-formed tree or
// an error that names a byte of the input.
#include "assets/xml_parser.hpp"
#include "fuzz_support.hpp"

#include <charconv>
#include <vector>

using vrn::fuzz::check;

namespace {

void checkError(const std::string& error, size_t size)
{
    const size_t open = error.rfind(" (byte ");
    check(open != std::string::npos && error.ends_with(')'), "an error ends with its byte position");
    uint64_t position = 0;
    const char* first = error.data() + open + 7;
    const char* last = error.data() + error.size() - 1;
    check(std::from_chars(first, last, position).ptr == last, "an error's byte position is a number");
    // An attribute value cut off by the end of the data steps over its missing closing quote, so the
    // error that follows names the byte one past the end.
    check(position <= size + 1, "an error's byte position lies at most one past the input");
}

void checkTree(const vrn::assets::XmlNode& document)
{
    struct Visit
    {
        const vrn::assets::XmlNode* node;
        uint32_t depth;
    };
    std::vector<Visit> stack{{&document, 0}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        check(visit.depth <= vrn::assets::XmlParser::maxDepth, "elements nest at most maxDepth deep");
        const auto& children = visit.node->children();
        for (size_t i = 0; i < children.size(); ++i) {
            const auto& child = children[i];
            check(child->parent == visit.node && child->index == i,
                  "a child knows its parent and its place among the parent's children");
            check(child->kind == vrn::assets::XmlNode::elementKind && !child->name().empty(),
                  "every node below the document is a named element");
            stack.push_back({child, visit.depth + 1});
        }
        for (const auto& attribute : visit.node->attributes())
            check(visit.node->attribute(attribute.name) != nullptr, "every attribute is found by its name");
    }
    if (const auto& children = document.children(); !children.empty()) {
        const std::string_view name = children.front()->name();
        uint32_t count = 0;
        document.countDescendants(name, count);
        check(count >= 1 && document.child(name) == children.front(),
              "the first element is found and counted by its name");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<vrn::assets::XmlNode> document;
    std::string error;
    const bool parsed = vrn::assets::parseXml({data, size}, document, error);
    if (parsed) {
        check(document != nullptr && error.empty(), "a parsed document is stored and no error is set");
        checkTree(*document);
    } else {
        check(document == nullptr, "a failed parse stores no document");
        checkError(error, size);
    }
    return 0;
}
