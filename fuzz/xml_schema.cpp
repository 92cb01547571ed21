// The schema map over any parsed document: every entry comes from an ElementType element that has both
// attributes.
#include "assets/xml.hpp"
#include "fuzz_support.hpp"

using vrn::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<vrn::assets::XmlNode> document;
    std::string error;
    if (!vrn::assets::parseXml({data, size}, document, error))
        return 0;
    const vrn::assets::XmlSchema schema = vrn::assets::buildXmlSchema(*document);
    uint32_t elementTypes = 0;
    document->countDescendants("ElementType", elementTypes);
    check(schema.types.size() <= elementTypes, "each entry comes from an ElementType element");
    return 0;
}
