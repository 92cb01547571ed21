#pragma once
// The data types that an XDR schema document gives its element names.
#include "assets/xml_node.hpp"

#include <string>
#include <unordered_map>

namespace vrn::assets {

class XmlSchema
{
public:
    // Element name to data type ("dt:type"), both narrowed.
    std::unordered_map<std::string, std::string> types;
};

// Every ElementType element with both "name" and "dt:type" gives an entry. The tree is walked depth first
// with the last child taken first, and a later visit replaces an earlier one, so among same-named
// siblings the one written first wins.
XmlSchema buildXmlSchema(const XmlNode& document);

} // namespace vrn::assets
