/*
 * Moves the engine's XML cursor through documents and turns elements into records, defines and
 * texts. XmlDocument owns the handle, InfoReader reads one element's children and puts the cursor
 * back after each read, and StepLoader walks from sibling to sibling, which works only because of
 * that return. Links gather in the StepLoader as names with target addresses, and finish writes
 * the indices, so the targets must stay where they are until then. A failure is reported and
 * remembered, but the rest of the step still loads.
 */
#include "gamecore/core/data/xml_reader.hpp"

#include "gamecore/core/host/host.hpp"

#include <algorithm>
#include <cstdlib>

namespace gk {

namespace {

// The language elements of the text files, by the engine's language number.
constexpr const char* languageNames[] = {"English", "French", "Deutsch", "Italian", "Spanish"};

// Changes A to Z only, whatever the locale, and leaves other bytes alone.
std::string lowerKey(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

XmlDocument::XmlDocument(GkDLLXmlIFaceBase& xml) : xml_(xml), handle_(xml.createHandle())
{}

XmlDocument::~XmlDocument()
{
    // The engine may have given no handle, and then there is nothing to give back.
    if (handle_ != nullptr)
        xml_.destroyHandle(&handle_);
}

bool XmlDocument::load(const std::string& key)
{
    // A null handle counts as a failed load, so callers need only this one check.
    return handle_ != nullptr && xml_.load(handle_, key.c_str());
}

std::string InfoReader::ownText()
{
    std::string value;
    doc_.xml().textAsString(doc_.handle(), &value);
    return value;
}

std::wstring InfoReader::ownWideText()
{
    std::wstring value;
    doc_.xml().textAsWideString(doc_.handle(), &value);
    return value;
}

std::string InfoReader::ownName()
{
    // Names must fit into 256 bytes with their end mark. If the engine cannot copy the name, the
    // result is empty, and the text loading skips that element.
    char name[256] = {};
    if (!doc_.xml().copyName(doc_.handle(), name, sizeof name))
        return {};
    return name;
}

bool InfoReader::has(const char* child)
{
    // After a failed move the cursor is still on the record, so going to the parent here would
    // climb out of it.
    if (!doc_.xml().moveToNamedChild(doc_.handle(), child))
        return false;
    doc_.xml().moveToParent(doc_.handle());
    return true;
}

std::string InfoReader::text(const char* child, const std::string& fallback)
{
    GkDLLXmlIFaceBase& xml = doc_.xml();
    // The fallback is for a missing child only. One that is present but empty gives an empty
    // string.
    if (!xml.moveToNamedChild(doc_.handle(), child))
        return fallback;
    std::string value = ownText();
    xml.moveToParent(doc_.handle());
    return value;
}

int InfoReader::integer(const char* child, int fallback)
{
    // Asked without a fallback, so a missing child and an empty one both come back empty and take
    // the fallback below. Text that is no number gives 0 instead, and 12abc gives 12.
    const std::string value = text(child);
    return value.empty() ? fallback : static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
}

float InfoReader::real(const char* child, float fallback)
{
    const std::string value = text(child);
    return value.empty() ? fallback : std::strtof(value.c_str(), nullptr);
}

bool InfoReader::flag(const char* child, bool fallback)
{
    const std::string value = text(child);
    if (value.empty())
        return fallback;
    // 1, true and TRUE count as set. Other text, such as yes or 2, counts as not set and does not
    // take the fallback.
    return value == "1" || lowerKey(value) == "true";
}

void InfoReader::link(const char* child, const InfoTableBase& table, int& target)
{
    // Set first, so the field holds -1 if the child is missing, says NONE or names something
    // finish cannot find.
    target = -1;
    std::string name = text(child);
    // The address of the field is kept until finish, so the record must not move or go away
    // before. The record name for the message is taken now, so setRecord has to come earlier.
    if (!name.empty() && name != "NONE")
        links_.push_back({file_ + ", " + record_, child, std::move(name), &table, &target});
}

void InfoReader::linkList(const char* list, const char* item, const InfoTableBase& table,
                          std::vector<int>& targets)
{
    const std::vector<std::string> names = texts(list, item);
    // Sized first: the links point into the vector, which must not move afterwards.
    targets.assign(names.size(), -1);
    // Unlike in link, no item is left out here, so an empty one or NONE is looked up like any
    // other name. This keeps targets in step with the list.
    for (std::size_t i = 0; i < names.size(); ++i)
        links_.push_back({file_ + ", " + record_, list, names[i], &table, &targets[i]});
}

std::vector<std::string> InfoReader::texts(const char* list, const char* item)
{
    std::vector<std::string> values;
    // A missing list or one without items gives an empty result, not a failure.
    forEach(list, item, [&] { values.push_back(ownText()); });
    return values;
}

std::vector<int> InfoReader::integers(const char* list, const char* item)
{
    std::vector<int> values;
    forEach(list, item,
            [&] { values.push_back(static_cast<int>(std::strtol(ownText().c_str(), nullptr, 10))); });
    return values;
}

// The interface may be null. The loading methods check it and fail the step.
StepLoader::StepLoader(const char* step) : step_(step), xml_(xmlIFace())
{}

// Does not stop anything: callers go on, so one run reports as many problems as it can. Once
// false, the answer stays false.
void StepLoader::fail(const std::string& text)
{
    report(step_, text);
    ok_ = false;
}

bool StepLoader::open(XmlDocument& document, const char* file)
{
    // Several tables come from one file: one that failed is named once, not again for each table.
    if (std::find(refused_.begin(), refused_.end(), file) != refused_.end())
        return false;
    // Asked first, so a missing file is one line that names the step rather than the engine's own.
    if (findAssets(lowerKey(file).c_str()).empty()) {
        fail(std::string("cannot find ") + file);
        refused_.emplace_back(file);
        return false;
    }
    if (!document.load(file)) {
        fail(std::string("cannot read ") + file);
        refused_.emplace_back(file);
        return false;
    }
    return true;
}

void StepLoader::addType(const char* file, const std::string& name, const InfoTableBase& table, int index)
{
    // The record itself stays in its table, but no link can reach it.
    if (name.empty()) {
        fail(std::string(file) + ": a " + table.kind() + " without a Type");
        return;
    }
    // One map serves all tables, so a name must be unique across them. On a duplicate the first
    // entry stays, and links lead to that one.
    const auto [entry, added] = infos().types.try_emplace(name, InfoTables::TypeEntry{&table, index});
    if (!added)
        fail(std::string(file) + ": the type " + name + " is defined twice");
}

void StepLoader::defines(const char* file)
{
    if (xml_ == nullptr) {
        fail("the engine gave no XML interface");
        return;
    }
    XmlDocument document(*xml_);
    if (!open(document, file))
        return;
    InfoReader reader(document, file, links_);
    InfoTables& tables = infos();
    GkDLLXmlIFaceBase& xml = document.xml();
    GkXmlHandle* h = document.handle();
    // A file without defines is not a failure.
    if (!xml.moveToPath(h, "GlobalDefines/Define"))
        return;
    do {
        const std::string name = reader.text("DefineName");
        // In this kind of loop, continue goes to the condition at the end, so the cursor still
        // moves on to the next define.
        if (name.empty())
            continue;
        // The child that is present decides the kind of value, tried in this order. A define with
        // both an integer and a float child is stored as the integer.
        if (reader.has("iDefineIntVal"))
            tables.defines[name] = reader.integer("iDefineIntVal");
        else if (reader.has("fDefineFloatVal"))
            tables.defines[name] = reader.real("fDefineFloatVal");
        else if (reader.has("bDefineBoolVal"))
            tables.defines[name] = reader.flag("bDefineBoolVal") ? 1 : 0;
        else if (reader.has("DefineTypeVal")) {
            // A define that names a type holds the type's index; the type must already be loaded.
            const std::string type = reader.text("DefineTypeVal");
            const int index = tables.typeIndex(type);
            if (index < 0 && type != "NONE")
                fail(std::string(file) + ", " + name + ": unknown type " + type);
            // Stored even if the lookup failed, so NONE and an unknown type both leave a negative
            // index.
            tables.defines[name] = index;
        } else
            tables.defines[name] = reader.text("DefineTextVal");
    } while (xml.moveToNextNamedSibling(h, "Define"));
}

void StepLoader::texts(const char* pattern)
{
    GkDLLUtilityIFaceBase* utility = root();
    if (xml_ == nullptr || utility == nullptr) {
        fail("the engine gave no XML interface");
        return;
    }
    const int language = utility->getCurrentLanguage();
    // Language 2 gives Deutsch, while -1 or 7 lies outside the list and falls back to English.
    const char* wanted = language >= 0 && language < static_cast<int>(std::size(languageNames))
                             ? languageNames[language]
                             : languageNames[0];
    const std::vector<std::string> files = findAssets(pattern);
    if (files.empty())
        fail(std::string("cannot find ") + pattern);
    for (const std::string& file : files) {
        XmlDocument document(*xml_);
        if (!document.load(file)) {
            fail("cannot read " + file);
            // One unreadable file fails the step but does not keep the other texts from loading.
            continue;
        }
        InfoReader reader(document, file, links_);
        GkDLLXmlIFaceBase& xml = document.xml();
        GkXmlHandle* h = document.handle();
        if (!xml.moveToFirstChild(h))
            continue;
        do {
            // The name of the element is itself the text key, with the languages as its children.
            const std::string key = reader.ownName();
            // Chosen for each text anew, so a single missing translation shows in English while
            // the others stay in the wanted language.
            const char* language = reader.has(wanted) ? wanted : languageNames[0];
            if (key.empty() || !xml.moveToNamedChild(h, language))
                continue;
            // A text is either the element's own text or, where gender and number matter, its Text,
            // Gender and Plural children.
            std::wstring text, gender = L"N", plural = L"false";
            if (reader.has("Text")) {
                xml.moveToNamedChild(h, "Text");
                text = reader.ownWideText();
                xml.moveToParent(h);
                // The cursor is on the language element here, so these are read beside Text. N and
                // false are used when the child is missing.
                const std::string g = reader.text("Gender", "N");
                const std::string p = reader.text("Plural", "false");
                gender.assign(g.begin(), g.end());
                plural.assign(p.begin(), p.end());
            } else {
                text = reader.ownWideText();
            }
            utility->addText(key.c_str(), text.c_str(), gender.c_str(), plural.c_str());
            // Back from the language element to the key element. Without this the next step would
            // go to the next language instead of the next text.
            xml.moveToParent(h);
        } while (xml.moveToNextSibling(h));
    }
}

bool StepLoader::finish()
{
    const InfoTables& tables = infos();
    for (const PendingLink& link : links_) {
        const auto found = tables.types.find(link.name);
        // The name must belong to the table the field expects: a unit's name in a field for techs
        // is reported as unknown.
        if (found == tables.types.end() || found->second.table != link.table) {
            fail(link.where + ": " + link.field + " names the unknown " + link.table->kind() + " " +
                 link.name);
            // The target keeps the -1 it was given when the link was made.
            continue;
        }
        *link.target = found->second.index;
    }
    // Emptied so that a further call neither reports the same links twice nor writes through their
    // addresses again.
    links_.clear();
    return ok_;
}

} // namespace gk
