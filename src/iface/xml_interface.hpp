#pragma once
// The game core's XML interface: the core makes a handle, loads one of the game's XML files into it by
// name and walks the element tree with the handle's cursor, reading the current element's text. Files
// are found through the asset layers; a document that names an XDR schema gets the data types of its
// elements from it. Nothing is ever written: the core's writing slots stay noisy stubs.
#include "assets/asset_resolver.hpp"
#include "assets/xml.hpp"
#include "iface/stub_ifaces.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vrn::iface {

class Xml : public stubs::XmlIFace
{
public:
    // The game core sees only the opaque GkXmlHandle.
    struct Handle : GkXmlHandle
    {
        std::unique_ptr<assets::XmlNode> document;
        assets::XmlNode* current = nullptr;        // a node of document
        const assets::XmlSchema* schema = nullptr; // owned by the interface's schema map
        std::string key;
    };

    explicit Xml(const assets::AssetResolver& resolver);
    ~Xml();
    Xml(const Xml&) = delete;
    Xml& operator=(const Xml&) = delete;

    // How many documents slot 4 has loaded so far; start-up reports it after the core's XML steps.
    uint64_t loads() const { return loadCount_; }

    GkXmlHandle* createHandle() override;
    void destroyHandle(GkXmlHandle** handle) override;
    void destroyPlaceholder(void** placeholder) override;
    void* createPlaceholder() override;
    bool load(GkXmlHandle* handle, const char* name) override;
    bool writeEmptyText(GkXmlHandle* handle, char* buffer, std::size_t capacity) override;
    bool moveToPath(GkXmlHandle* handle, const char* path) override;
    bool moveToFirstNamedSibling(GkXmlHandle* handle, const char* name) override;
    bool moveToNextNamedSibling(GkXmlHandle* handle, const char* name) override;
    bool moveToNextSibling(GkXmlHandle* handle) override;
    bool moveToPreviousSibling(GkXmlHandle* handle) override;
    bool moveToFirstChild(GkXmlHandle* handle) override;
    bool moveToNamedChild(GkXmlHandle* handle, const char* name) override;
    bool moveToParent(GkXmlHandle* handle) override;
    int textSize(GkXmlHandle* handle) override;
    bool copyText(GkXmlHandle* handle, char* buffer, std::size_t capacity) override;
    bool textAsUnsigned(GkXmlHandle* handle, int* value) override;
    bool textAsFloat(GkXmlHandle* handle, float* value) override;
    bool textAsInt(GkXmlHandle* handle, int* value) override;
    bool textAsBool(GkXmlHandle* handle, bool* value) override;
    bool copyWideText(GkXmlHandle* handle, wchar_t* buffer, std::size_t capacity) override;
    bool copyTextSecondSlot(GkXmlHandle* handle, char* buffer, std::size_t capacity) override;
    bool textAsWideString(GkXmlHandle* handle, std::wstring* value) override;
    bool textAsString(GkXmlHandle* handle, std::string* value) override;
    bool copyDataType(GkXmlHandle* handle, char* buffer, std::size_t capacity) override;
    bool isNodeKindTwo(GkXmlHandle* handle) override;
    int countPathNodes(GkXmlHandle* handle, const char* path) override;
    int countNamedChildren(GkXmlHandle* handle, const char* name) override;
    int countOtherSiblings(GkXmlHandle* handle) override;
    int countChildren(GkXmlHandle* handle) override;
    bool copyName(GkXmlHandle* handle, char* buffer, std::size_t capacity) override;

private:
    bool loadDocument(Handle& handle, const char* name);
    // The schema that the root element names, or null when it names none that exists. False when the
    // schema file cannot be read (reported here).
    bool loadSchema(const assets::AssetResolver::Location& document, const assets::XmlNode& root,
                    const assets::XmlSchema*& schema);

    const assets::AssetResolver* resolver_;
    std::map<std::string, std::unique_ptr<assets::XmlSchema>>
        schemas_; // by the schema file's key, for the whole run
    uint64_t loadCount_ = 0;
};

} // namespace vrn::iface
