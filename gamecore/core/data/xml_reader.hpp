#pragma once
// Reading the game's XML through the engine's XML interface: one document per handle, records read field
// by field with the cursor, and links to other types kept by name until the step has loaded every file
// they may point into.
#include "gamecore/core/data/info_tables.hpp"

#include <string>
#include <vector>

namespace gk {

class XmlDocument
{
public:
    explicit XmlDocument(GkDLLXmlIFaceBase& xml);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    bool load(const std::string& key);
    GkDLLXmlIFaceBase& xml() { return xml_; }
    GkXmlHandle* handle() { return handle_; }

private:
    GkDLLXmlIFaceBase& xml_;
    GkXmlHandle* handle_ = nullptr;
};

// A field that names another type, filled once the whole step is loaded.
struct PendingLink
{
    std::string where; // file and record, for the message
    std::string field;
    std::string name;
    const InfoTableBase* table = nullptr;
    int* target = nullptr;
};

class InfoReader
{
public:
    InfoReader(XmlDocument& document, std::string file, std::vector<PendingLink>& links)
        : doc_(document), file_(std::move(file)), links_(links)
    {}

    // The text of the current element itself.
    std::string ownText();
    std::wstring ownWideText();
    std::string ownName();

    // Values of the named child element; the fallback when there is none.
    bool has(const char* child);
    std::string text(const char* child, const std::string& fallback = "");
    int integer(const char* child, int fallback = 0);
    float real(const char* child, float fallback = 0.0f);
    bool flag(const char* child, bool fallback = false);

    // A child naming a type of `table`; an empty or missing child leaves the target at -1.
    void link(const char* child, const InfoTableBase& table, int& target);
    // Every item of the list child naming a type of `table`, in order.
    void linkList(const char* list, const char* item, const InfoTableBase& table, std::vector<int>& targets);
    std::vector<std::string> texts(const char* list, const char* item);
    std::vector<int> integers(const char* list, const char* item);

    // Runs `read` with the cursor on each element `item` of the child `list` (or of the current element
    // when `list` is null), and puts the cursor back.
    template <typename Read> void forEach(const char* list, const char* item, Read read)
    {
        GkDLLXmlIFaceBase& xml = doc_.xml();
        GkXmlHandle* h = doc_.handle();
        if (list != nullptr && !xml.moveToNamedChild(h, list))
            return;
        if (xml.moveToNamedChild(h, item)) {
            do
                read();
            while (xml.moveToNextNamedSibling(h, item));
            xml.moveToParent(h);
        }
        if (list != nullptr)
            xml.moveToParent(h);
    }

    void setRecord(std::string type) { record_ = std::move(type); }

private:
    XmlDocument& doc_;
    std::string file_;
    std::vector<PendingLink>& links_;
    std::string record_;
};

// One XML loading step: loads tables and defines, then links what they name. Every problem is one
// "[vrncore] " line naming the step, and makes the step answer false.
class StepLoader
{
public:
    explicit StepLoader(const char* step);

    template <typename T>
    void table(const char* file, const char* root, const char* item, InfoTable<T>& table)
    {
        if (xml_ == nullptr) {
            fail("the engine gave no XML interface");
            return;
        }
        XmlDocument document(*xml_);
        if (!open(document, file))
            return;
        InfoReader reader(document, file, links_);
        GkDLLXmlIFaceBase& xml = document.xml();
        GkXmlHandle* h = document.handle();
        const std::string path = std::string(root) + "/" + item;
        if (!xml.moveToPath(h, path.c_str()))
            return;
        do {
            T& record = table.add();
            record.read(reader);
            addType(file, record.type(), table, table.size() - 1);
        } while (xml.moveToNextNamedSibling(h, item));
    }

    void defines(const char* file);
    void texts(const char* pattern);
    bool finish();
    void fail(const std::string& text);

private:
    bool open(XmlDocument& document, const char* file);
    void addType(const char* file, const std::string& name, const InfoTableBase& table, int index);

    const char* step_;
    GkDLLXmlIFaceBase* xml_;
    std::vector<PendingLink> links_;
    std::vector<std::string> refused_; // files of this step that could not be found or read
    bool ok_ = true;
};

} // namespace gk
