#include "assets/xml_schema.hpp"

#include <vector>

namespace vrn {

XmlSchema buildXmlSchema(const XmlNode& document)
{
    XmlSchema schema;
    std::vector<const XmlNode*> stack{&document};
    while (!stack.empty()) {
        const XmlNode* node = stack.back();
        stack.pop_back();
        for (const auto& child : node->children)
            stack.push_back(child.get());
        if (node->kind != XmlNode::elementKind || node->name != "ElementType")
            continue;
        const std::wstring* name = node->attribute("name");
        const std::wstring* type = node->attribute("dt:type");
        if (name && type)
            schema.types[narrowText(*name)] = narrowText(*type);
    }
    return schema;
}

} // namespace vrn
