/*
 * Fills the audio tables from XML files and answers look-ups by name or index. A look-up that
 * touches the tables first passes through ensureLoaded, which runs load under a mutex until one
 * load succeeds; load gets each document from readXml and hands it to the reader for that kind of
 * file. A script's name leads to a number, and that number is its position in the table's vector,
 * so names and vectors must be filled together. Nothing is written after a successful load, which
 * lets look-ups read without a lock and return pointers into the tables.
 */
#include "audio/audio_tables.hpp"

#include "assets/xml.hpp"
#include "platform/leading_int.hpp"
#include "platform/warn.hpp"

#include <algorithm>
#include <limits>

namespace vrn::audio {
namespace {

// The position here is the table number used by scriptNames_ and findScript: 0 for 2D, 1 for 3D, 2
// for soundscapes.
constexpr const char* scriptFiles[3] = {"xml/audio/audio2dscripts.xml", "xml/audio/audio3dscripts.xml",
                                        "xml/audio/audiosoundscapescripts.xml"};
constexpr const char* definesFile = "xml/audio/audiodefines.xml";
constexpr const char* typeInfoFiles[3] = {"xml/terrain/tarqterraininfos.xml",
                                          "xml/terrain/tarqfeatureinfos.xml",
                                          "xml/terrain/tarqimprovementinfos.xml"};
constexpr const char* eraFile = "xml/gameinfo/tarqerainfos.xml";

// The game keeps these names as single bytes: the low byte of every UTF-16 unit.
std::string lowBytes(std::u16string_view text)
{
    // The upper byte is dropped, not converted: U+0141 comes out as 0x41, the letter A.
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(text[i] & 0xFF);
    return out;
}

std::string childText(const assets::XmlNode& node, std::string_view name)
{
    const assets::XmlNode* child = node.child(name);
    return child ? lowBytes(child->text()) : std::string();
}

// An absent child and an empty text both give the default.
int32_t childInt(const assets::XmlNode& node, std::string_view name, int32_t fallback)
{
    const assets::XmlNode* child = node.child(name);
    return child && !child->text().empty() ? platform::parseLeadingInt(child->text()) : fallback;
}

int32_t category(const std::string& soundType)
{
    if (soundType == "GAME_MUSIC")
        return 1;
    if (soundType == "GAME_SPEECH")
        return 2;
    if (soundType == "GAME_AMBIENCE")
        return 3;
    if (soundType == "GAME_INTERFACE")
        return 4;
    return 0;
}

AudioTables::Script readScript(const assets::XmlNode& entry)
{
    AudioTables::Script script;
    script.scriptId = childText(entry, "ScriptID");
    script.soundId = childText(entry, "SoundID");
    script.category = category(childText(entry, "SoundType"));
    script.minVolume = childInt(entry, "iMinVolume", 100);
    // The minimum is read first because it is the default for the maximum: iMinVolume 60 without
    // iMaxVolume gives 60 to 60, a fixed volume. The delay and listener distance pairs work alike.
    script.maxVolume = childInt(entry, "iMaxVolume", script.minVolume);
    script.pitchDown = childInt(entry, "iPitchChangeDown", 0);
    script.pitchUp = childInt(entry, "iPitchChangeUp", 0);
    script.looping = childInt(entry, "bLooping", 0) != 0;
    script.notPlayPercent = childInt(entry, "iNotPlayPercent", 0);
    script.fullVolumeDistance = childInt(entry, "iMinDistanceForMaxVolume", 0);
    script.cutoffDistance = childInt(entry, "iMaxCutoffDistance", 0);
    script.minDelay = childInt(entry, "iMinTimeDelay", 0);
    script.maxDelay = childInt(entry, "iMaxTimeDelay", script.minDelay);
    script.minListenerDistance = childInt(entry, "iMinDistanceFromListener", 0);
    script.maxListenerDistance = childInt(entry, "iMaxDistanceFromListener", script.minListenerDistance);
    return script;
}

const assets::XmlNode* rootElement(const assets::XmlNode& document)
{
    for (const assets::XmlNode* child : document.children()) {
        if (child->kind == assets::XmlNode::elementKind)
            return child;
    }
    return nullptr;
}

} // namespace

void AudioTables::ensureLoaded() const
{
    // The acquire pairs with the release store below, so a thread that sees true also sees the
    // filled tables without taking the mutex.
    if (loaded_.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(loadMutex_);
    // Another thread may have finished the load while this one waited for the mutex. Relaxed is
    // enough here because the mutex already orders the two.
    if (loaded_.load(std::memory_order_relaxed))
        return;
    // The tables are written only here, under the guard, before any reader can see them.
    const_cast<AudioTables*>(this)->load();
    loaded_.store(true, std::memory_order_release);
}

void AudioTables::load()
{
    // An earlier load that threw may have left some tables partly filled. Without the clearing,
    // its scripts would stay in the vectors, and the new ones would be numbered from 0 but stored
    // behind them.
    for (auto& names : scriptNames_)
        names.clear();
    for (auto& scripts : scripts_)
        scripts.clear();
    soundscapes_.clear();
    soundFiles_.clear();
    eraSoundtracks_.clear();
    typeSoundscapes_.clear();

    // The soundscape file comes last, so its elements find the 2D and 3D scripts.
    for (size_t table = 0; table < std::size(scriptFiles); ++table) {
        if (const auto document = readXml(scriptFiles[table]))
            readScripts(*document, table);
    }
    if (const auto document = readXml(definesFile))
        readDefines(*document);
    for (const char* file : typeInfoFiles) {
        if (const auto document = readXml(file))
            readTypeSoundscapes(*document);
    }
    if (const auto document = readXml(eraFile))
        readEras(*document);
}

std::unique_ptr<assets::XmlNode> AudioTables::readXml(std::string_view path) const
{
    // A file that is not found or does not parse gives null, and load goes on with that part
    // empty. Such a load counts as done and is not repeated, unlike one where the read throws.
    const auto location = resolver_.resolve(path);
    if (!location) {
        vrn::platform::warn("audio XML not found: {}", path);
        return nullptr;
    }
    const std::vector<uint8_t> bytes = resolver_.read(*location);
    assets::XmlParser parser(bytes);
    parser.utf8 = true;
    std::unique_ptr<assets::XmlNode> document;
    std::string error;
    if (!parser.parseDocument(document, error)) {
        vrn::platform::warn("xml parse error in {}: {}", location->displayName(), error);
        return nullptr;
    }
    return document;
}

void AudioTables::readScripts(const assets::XmlNode& document, size_t table)
{
    const assets::XmlNode* root = rootElement(document);
    if (!root)
        return;
    // Counts the entries as they are stored, including those without a ScriptID, so that the
    // number equals the position in scripts_ or soundscapes_. With three entries and the second
    // unnamed, the names map to 0 and 2.
    int32_t number = 0;
    for (const auto& entry : root->children()) {
        if (entry->kind != assets::XmlNode::elementKind)
            continue;
        const std::string scriptId = childText(*entry, "ScriptID");
        // emplace keeps the first of two equal names; the later entry still takes a number and can
        // be reached by index.
        if (!scriptId.empty())
            scriptNames_[table].emplace(scriptId, number);
        ++number;
        if (table < 2) {
            scripts_[table].push_back(readScript(*entry));
            continue;
        }
        Soundscape soundscape;
        soundscape.scriptId = scriptId;
        soundscape.minVolume = childInt(*entry, "iMinVolume", 100);
        soundscape.maxVolume = childInt(*entry, "iMaxVolume", soundscape.minVolume);
        for (const auto& element : entry->children()) {
            if (element->kind != assets::XmlNode::elementKind || element->name() != "SoundscapeElement")
                continue;
            SoundscapeElement item;
            // Anything but exactly "2D", an absent ScriptType included, counts as 3D.
            item.kind = childText(*element, "ScriptType") == "2D" ? 0 : 1;
            // Read straight from the map: findScript would call ensureLoaded, which would lock the
            // mutex this thread already holds.
            const auto& names = scriptNames_[static_cast<size_t>(item.kind)];
            const auto found = names.find(childText(*element, "ScriptID"));
            item.index = found == names.end() ? -1 : found->second;
            soundscape.elements.push_back(item);
        }
        soundscapes_.push_back(std::move(soundscape));
    }
}

void AudioTables::readDefines(const assets::XmlNode& document)
{
    // Each top-level element is searched, not just the first; for a repeated SoundID the first
    // Filename stays.
    for (const auto& root : document.children()) {
        if (root->kind != assets::XmlNode::elementKind)
            continue;
        const assets::XmlNode* datas = root->child("SoundDatas");
        if (!datas)
            continue;
        for (const auto& define : datas->children()) {
            if (define->kind == assets::XmlNode::elementKind)
                soundFiles_.emplace(childText(*define, "SoundID"), childText(*define, "Filename"));
        }
    }
}

void AudioTables::readTypeSoundscapes(const assets::XmlNode& document)
{
    const assets::XmlNode* root = rootElement(document);
    if (!root)
        return;
    for (const auto& list : root->children()) {
        for (const auto& info : list->children()) {
            if (info->kind != assets::XmlNode::elementKind)
                continue;
            std::string script = childText(*info, "WorldSoundscapeAudioScript");
            // All three type files share this map, so the first script for a Type stays. An entry
            // without a script is left out and does not block a later one of the same Type.
            if (!script.empty())
                typeSoundscapes_.emplace(childText(*info, "Type"), std::move(script));
        }
    }
}

void AudioTables::readEras(const assets::XmlNode& document)
{
    const assets::XmlNode* root = rootElement(document);
    const assets::XmlNode* eras = root ? root->child("EraInfos") : nullptr;
    if (!eras)
        return;
    for (const auto& era : eras->children()) {
        if (era->kind != assets::XmlNode::elementKind)
            continue;
        EraSoundtracks record;
        record.soundtrackSpace = childInt(*era, "iSoundtrackSpace", 0);
        record.firstSoundtrackFirst = childInt(*era, "bFirstSoundtrackFirst", 0) != 0;
        if (const assets::XmlNode* tracks = era->child("EraInfoSoundtracks")) {
            for (const assets::XmlNode* track : tracks->children()) {
                if (track->kind == assets::XmlNode::elementKind)
                    record.tracks.push_back(lowBytes(track->text()));
            }
        }
        // An era without a soundtrack list is still stored, with no tracks, so a look-up tells it
        // from an unknown era, which gives null.
        eraSoundtracks_.emplace(childText(*era, "Type"), std::move(record));
    }
}

int32_t AudioTables::scriptIndex(const std::string& name, int32_t type) const
{
    switch (type) {
    case table2d:
        return findScript(0, name);
    case table3d:
        return findScript(1, name);
    case soundscapeTable:
        return findScript(2, name);
    case -1:
        // The index alone does not say which table matched: a caller that passes -1 may get 4 from
        // any of the three.
        for (int32_t table = 0; table < 3; ++table) {
            if (const int32_t index = findScript(table, name); index >= 0)
                return index;
        }
        return -1;
    default:
        return -1;
    }
}

int32_t AudioTables::findScript(int32_t table, const std::string& name) const
{
    ensureLoaded();
    // Table numbers are expected here, not script types: type 3 must go through scriptIndex, which
    // turns it into 0.
    if (table < 0 || table > 2)
        return -1;
    const auto& names = scriptNames_[table];
    const auto found = names.find(name);
    return found == names.end() ? -1 : found->second;
}

// The pointer stays valid as long as this object does, since the vectors do not change once
// loaded.
const AudioTables::Script* AudioTables::script(int32_t table, int32_t index) const
{
    ensureLoaded();
    if (table < 0 || table > 1 || index < 0 || static_cast<size_t>(index) >= scripts_[table].size())
        return nullptr;
    return &scripts_[table][static_cast<size_t>(index)];
}

const AudioTables::Soundscape* AudioTables::soundscape(int32_t index) const
{
    ensureLoaded();
    if (index < 0 || static_cast<size_t>(index) >= soundscapes_.size())
        return nullptr;
    return &soundscapes_[static_cast<size_t>(index)];
}

std::string AudioTables::soundFile(const std::string& soundId) const
{
    ensureLoaded();
    const auto found = soundFiles_.find(soundId);
    // Empty for an unknown id and also for a define without a Filename; chooseFile takes both as
    // having no file.
    return found == soundFiles_.end() ? std::string() : found->second;
}

std::string AudioTables::soundscapeScriptFor(const std::string& type) const
{
    ensureLoaded();
    const auto found = typeSoundscapes_.find(type);
    return found == typeSoundscapes_.end() ? std::string() : found->second;
}

const AudioTables::EraSoundtracks* AudioTables::eraSoundtracks(const std::string& eraType) const
{
    ensureLoaded();
    const auto found = eraSoundtracks_.find(eraType);
    return found == eraSoundtracks_.end() ? nullptr : &found->second;
}

} // namespace vrn::audio
