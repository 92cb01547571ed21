/*
 * Flattens a schema tree into a name-to-type map, using an explicit stack of borrowed node
 * pointers instead of recursion.
 */
#include "assets/xml_schema.hpp"

#include <vector>

namespace vrn::assets {

XmlSchema buildXmlSchema(const XmlNode& document)
{
    XmlSchema schema;
    std::vector<const XmlNode*> stack{&document};
    while (!stack.empty()) {
        const XmlNode* node = stack.back();
        stack.pop_back();
        // Children are pushed before the filter below, so an ElementType is found inside nodes
        // that are themselves skipped.
        for (const XmlNode* child : node->children())
            stack.push_back(child);
        if (node->kind != XmlNode::elementKind || node->name() != "ElementType")
            continue;
        const std::u16string_view* name = node->attribute("name");
        const std::u16string_view* type = node->attribute("dt:type");
        if (name && type)
            schema.types[narrowText(*name)] = narrowText(*type);
    }
    return schema;
}

} // namespace vrn::assets
