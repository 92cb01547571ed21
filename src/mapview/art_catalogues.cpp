// The art catalogues: the game core's art infos and four XML files of the game, read once into the
// snapshot's tables, and the two tables that grow as captures meet new models and eras.
#include "assets/xml_parser.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "mapview/map_capture.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>

namespace vrn::mapview {

namespace {

using Snapshot = mapview::MapSnapshot;

// Null becomes an empty string: building a std::string from a null pointer is undefined, and the
// art getters read below hand out plain char pointers.
std::string textOf(const char* text)
{
    return text ? std::string(text) : std::string();
}

// The longest leading part of the text that forms a number; 0 when none.
float leadingFloat(std::string_view text)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
    // hand before it is called.
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    if (start < text.size() && text[start] == '+')
        ++start;
    float value = 0;
    // Parsing stops at the first character that no longer fits, so "1.5abc" gives 1.5. Text
    // without a number and a number out of range both end as 0, and the decimal point does not
    // depend on the locale.
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0f;
}

// The first child element with the name, read as a float; `absent` without one.
float childFloat(const assets::XmlNode& node, std::string_view name, float absent)
{
    // `absent` stands in only for a missing element. An element that is there but holds no number
    // gives 0, which is why loadCityLSystem still raises its sizes to 1 and replaces a scale that
    // is not positive.
    const assets::XmlNode* child = node.child(name);
    return child ? leadingFloat(assets::narrowText(child->text())) : absent;
}

// Depth first with an explicit stack: a node's children are pushed in document order and the node
// examined, so the subtree of a last child is met before its earlier siblings.
template <typename Visit> void walk(const assets::XmlNode& root, Visit&& visit)
{
    // The stack holds plain pointers into the tree, so the document has to outlive the walk. With
    // children A and B under the root, the order is root, B, everything below B, then A; the
    // tables filled by visitors take their entry order from this.
    std::vector<const assets::XmlNode*> stack{&root};
    while (!stack.empty()) {
        const assets::XmlNode* node = stack.back();
        stack.pop_back();
        for (const assets::XmlNode* child : node->children())
            stack.push_back(child);
        visit(*node);
    }
}

// The texts of an ArtRef's Attribute children of a class, each cut at commas and blanks.
std::vector<std::string> attributeValues(const assets::XmlNode& artRef, std::u16string_view attributeClass)
{
    std::vector<std::string> values;
    for (const assets::XmlNode* child : artRef.children()) {
        if (child->kind != assets::XmlNode::elementKind || child->name() != "Attribute")
            continue;
        const std::u16string_view* cls = child->attribute("Class");
        if (!cls || *cls != attributeClass)
            continue;
        const std::string text = assets::narrowText(child->text());
        size_t start = 0;
        // For "A, B" the comma ends the first value, the blank right after it yields an empty
        // piece that is dropped, and "B" runs to the end. The loop may start once at text.size(),
        // where the piece is empty too, and then stops because start moves past the end.
        while (start <= text.size()) {
            size_t end = text.find_first_of(", ", start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start)
                values.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    return values;
}

// "LSYSTEM_" followed by two decimal integers joined by an x, as "LSYSTEM_%dx%d" reads it (blanks and a
// sign before each number allowed); a number out of range reads as nothing.
bool footprintOf(std::string_view name, int32_t& width, int32_t& height)
{
    // "LSYSTEM_2x3" gives width 2 and height 3. Whatever follows the second number is ignored, and
    // width may already be written when the result is false, so callers use the outputs only after
    // true.
    if (!name.starts_with("LSYSTEM_"))
        return false;
    const char* at = name.data() + 8;
    const char* end = name.data() + name.size();
    auto number = [&](int32_t& out) {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\n'))
            ++at;
        // The plus is stepped over only when no minus follows. With "+-2" it stays in place, and
        // std::from_chars then refuses it.
        if (at < end && *at == '+' && at + 1 < end && *(at + 1) != '-')
            ++at;
        const auto result = std::from_chars(at, end, out);
        // After a success this is the first character behind the digits, where the caller looks
        // for the x.
        at = result.ptr;
        return result.ec == std::errc();
    };
    if (!number(width) || at >= end || *at != 'x')
        return false;
    ++at;
    return number(height);
}

bool contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Turns a blank-separated list of compass directions into one bit each, clockwise from N at bit 0.
// "N E" gives 1 + 4 = 5 and "nw" gives 128. Repeated directions change nothing, unknown words add
// no bit, and null gives 0.
int32_t connectionMask(const char* text)
{
    if (!text)
        return 0;
    static const char* const names[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    int32_t mask = 0;
    const std::string_view all(text);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find_first_of(" \t", start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view token = all.substr(start, end - start);
        for (int bit = 0; bit < 8; ++bit) {
            const std::string_view name(names[bit]);
            // The lengths are compared first because std::equal takes its length from the token
            // alone and would run past a shorter name. It also keeps "N" from matching "NE". Only
            // the token is raised to upper case, as the names already are.
            if (token.size() == name.size() &&
                std::equal(token.begin(), token.end(), name.begin(),
                           [](char a, char b) { return (a >= 'a' && a <= 'z' ? char(a - 32) : a) == b; }))
                mask |= 1 << bit;
        }
        // Two blanks in a row make an empty token on the next pass, which matches no name.
        start = end + 1;
    }
    return mask;
}

// Collects every integer it can find in the text, in order, with repeats kept. "0 90,180" gives 0,
// 90 and 180, since characters that start no number are skipped one at a time. Null gives an empty
// list.
std::vector<int32_t> rotationList(const char* text)
{
    std::vector<int32_t> values;
    if (!text)
        return values;
    const char* at = text;
    const char* end = text + std::strlen(text);
    while (at < end) {
        // The look-ahead past blanks and a plus uses its own pointer, so a failed attempt moves
        // `at` by just one character. Each branch below moves `at` forward, which is what ends the
        // loop.
        const char* number = at;
        while (number < end && (*number == ' ' || *number == '\t'))
            ++number;
        if (number < end && *number == '+')
            ++number;
        int32_t value = 0;
        const auto result = std::from_chars(number, end, value);
        if (result.ec == std::errc()) {
            values.push_back(value);
            at = result.ptr;
        } else if (result.ec == std::errc::result_out_of_range) {
            at = result.ptr; // digits too many for a rotation: skipped whole
        } else {
            ++at;
        }
    }
    return values;
}

// Maps the delta name to the number kept in the river table. The comparison is exact, including
// case; null and any other text give 0.
int32_t riverDelta(const char* text)
{
    const std::string_view delta = text ? text : "";
    if (delta == "DELTA_STRAIGHT")
        return 1;
    if (delta == "DELTA_CLOCKWISE")
        return 2;
    if (delta == "DELTA_COUNTER_CLOCKWISE")
        return 3;
    return 0;
}

// Rebuilds the tables that are indexed by the game's own info ids, then has the XML readers add
// theirs. Models go through modelArtIndex, so these tables hold indices into snapshot.modelArt and
// not the file names themselves.
void MapCapture::loadArtCatalogues()
{
    GkGlobals& globals = GkGlobals::getInstance();
    ++snapshot.artGeneration;

    // The count is held at 0 or above before the cast, because a negative one would become a huge
    // size_t. assign also replaces the old rows, so a terrain without art keeps an empty entry and
    // the ids still line up.
    snapshot.terrainArt.assign(size_t(std::max(0, globals.getNumTerrainInfos())), {});
    for (int t = 0; t < int(snapshot.terrainArt.size()); ++t) {
        const GkArtInfoTerrain* art =
            GkArtFileMgr::GetInstance().getTerrainArtInfo(globals.getTerrainInfo(t).getArtDefineTag());
        if (!art)
            continue;
        Snapshot::TerrainArt& out = snapshot.terrainArt[size_t(t)];
        out.baseTexture = textOf(art->getBaseTexture());
        out.gridTexture = textOf(art->getGridTexture());
        out.detailTexture = textOf(art->getDetailTexture());
        out.layerOrder = art->getLayerOrder();
        // The loop covers the non-zero values of a four-bit mask, 1 to 15. Entry 0 is not filled,
        // and the list is stored at the mask's own value so that it can be looked up without a
        // shift.
        for (int mask = 1; mask < 16; ++mask) {
            const GkBlendList& blends = art->getBlendList(mask);
            out.blendLists[size_t(mask)].assign(blends.begin(), blends.end());
        }
    }
    snapshot.hillTerrain = globals.getInfoTypeForString("TERRAIN_HILL", true);
    snapshot.peakTerrain = globals.getInfoTypeForString("TERRAIN_PEAK", true);

    snapshot.featureArt.assign(size_t(std::max(0, globals.getNumFeatureInfos())), {});
    for (int f = 0; f < int(snapshot.featureArt.size()); ++f) {
        const GkArtInfoFeature* art = globals.getFeatureInfo(f).getArtInfo();
        if (!art)
            continue;
        Snapshot::FeatureArt& out = snapshot.featureArt[size_t(f)];
        const int tileArt = art->getTileArtType();
        // Shifted up by one so that 0 can mean none: types 0, 1 and 2 are stored as 1, 2 and 3,
        // and a value outside that range as 0.
        out.tileArt = tileArt >= 0 && tileArt <= 2 ? uint8_t(tileArt + 1) : 0;
        out.scale = art->getScale();
        for (int v = 0; v < art->getNumVarieties(); ++v) {
            // The entry is added before any piece is found, so a variety without pieces still
            // takes its place and the later ones keep their index.
            std::vector<Snapshot::FeatureArt::Piece>& pieces = out.varieties.emplace_back();
            const GkFeatureArtVariety& variety = art->getVariety(v);
            // Going through the keys rather than the pieces sorts them and keeps one piece per
            // key, the first in the game's list. Pieces with keys 4, 1, 4 come out as 1 and then
            // the first 4; keys outside 0 to 255 are left out.
            for (int key = 0; key < 256; ++key) {
                const auto found = std::find_if(variety.begin(), variety.end(),
                                                [key](const GkFeatureArtPiece& p) { return p.key == key; });
                if (found != variety.end())
                    pieces.push_back({key, found->models});
            }
        }
    }

    float improvementScale = globals.getDefineFLOAT("IMPROVEMENT_SCALE");
    float bonusScale = globals.getDefineFLOAT("BONUS_SCALE");
    // Written as a negation so that NaN is replaced as well as zero and negative values. The
    // factor multiplies every improvement's scale below, so a 0 would shrink them all to nothing.
    if (!(improvementScale > 0))
        improvementScale = 1.0f;
    if (!(bonusScale > 0))
        bonusScale = 1.0f;
    // -1 marks an improvement without art; any other value is an index into snapshot.modelArt.
    snapshot.improvementModels.assign(size_t(std::max(0, globals.getNumImprovementInfos())), -1);
    for (int i = 0; i < int(snapshot.improvementModels.size()); ++i) {
        if (const GkArtInfoImprovement* art = globals.getImprovementInfo(i).getArtInfo())
            snapshot.improvementModels[size_t(i)] =
                modelArtIndex(art, art->getNIF(), art->getKFM(), art->getScale() * improvementScale, nullptr,
                              nullptr, 1.0f);
    }
    const int bonusCount = std::max(0, globals.getNumBonusInfos());
    snapshot.bonusModels.assign(size_t(bonusCount), -1);
    for (int b = 0; b < bonusCount; ++b) {
        if (const GkArtInfoBonus* art = globals.getBonusInfo(b).getArtInfo())
            snapshot.bonusModels[size_t(b)] = modelArtIndex(
                art, art->getNIF(), art->getKFM(), art->getScale() * bonusScale, nullptr, nullptr, 1.0f);
    }
    snapshot.bonusButtons.assign(size_t(bonusCount), {});
    for (int b = 0; b < bonusCount; ++b) {
        // Through the info's own virtual button function, as every info answers it.
        const GkInfoBase& info = globals.getBonusInfo(b);
        // Without a button the entry stays an empty string, so the list keeps one entry for each
        // bonus.
        if (const char* button = info.getButton())
            snapshot.bonusButtons[size_t(b)] = button;
    }

    // Filled in the game's order with no entry skipped, so a position here is also the game's
    // index of the route model.
    snapshot.routeModels.clear();
    for (int j = 0; j < globals.getNumRouteModelInfos(); ++j) {
        const GkRouteModelInfo& route = globals.getRouteModelInfo(j);
        snapshot.routeModels.push_back({route.getRouteType(), textOf(route.getModelFile()),
                                        connectionMask(route.getConnectString()),
                                        rotationList(route.getRotateString())});
    }

    loadCityLSystem();
    loadMiscArt();

    snapshot.riverModels.clear();
    for (int j = 0; j < globals.getNumRiverModelInfos(); ++j) {
        const GkRiverModelInfo& river = globals.getRiverModelInfo(j);
        snapshot.riverModels.push_back(
            {textOf(river.getModelFile()), connectionMask(river.getConnectString()),
             riverDelta(river.getDeltaString()), rotationList(river.getRotateString())});
    }
    // Set last, so an exception on the way here does not mark the catalogues as loaded.
    cataloguesLoaded = true;
}

// Finds or adds the model table entry for an art info. The quick way is by the art's address;
// failing that, a key made of file names, attach node and scale is looked up, so two arts that
// name the same model at the same scale share one entry. Null names count as empty.
int32_t MapCapture::modelArtIndex(const void* art, const char* nif, const char* kfm, float scale,
                                  const char* shadowNif, const char* shadowAttachNode, float shadowScale)
{
    if (const auto found = modelByArt.find(art); found != modelByArt.end())
        return found->second;
    std::string key = fmt::format("{}|{}|", textOf(nif), textOf(kfm));
    char printed[64];
    // Six decimals decide whether two scales are the same: 1.5 becomes "1.500000", and scales that
    // differ only beyond that share an entry. Even the largest float printed this way fits the 64
    // bytes.
    std::snprintf(printed, sizeof printed, "%f", double(scale));
    key += printed;
    key += '|';
    key += textOf(shadowNif);
    key += '|';
    key += textOf(shadowAttachNode);
    int32_t index;
    if (const auto known = modelByKey.find(key); known != modelByKey.end()) {
        index = known->second;
    } else {
        // The index is the size before the entry is appended. Indices are handed out and cached in
        // both maps, so entries must not be removed or reordered while those are in use.
        index = int32_t(snapshot.modelArt.size());
        modelByKey.emplace(std::move(key), index);
        snapshot.modelArt.push_back({textOf(nif), textOf(kfm), scale, textOf(shadowNif),
                                     textOf(shadowAttachNode), shadowScale, false});
    }
    // The address is remembered even when the key was already known, so the next call for this art
    // returns before building a key.
    modelByArt.emplace(art, index);
    return index;
}

// Gives the index of the list of generic buildings that suit an era and a style, building it on
// first request. Later calls with the same pair return the cached index. It draws on
// genericFilters, so loadCityLSystem has to run first, or an empty list is cached.
int32_t MapCapture::genericBuildingList(int32_t era, int32_t style)
{
    if (const auto found = genericListCache.find({era, style}); found != genericListCache.end())
        return found->second;
    GkGlobals& globals = GkGlobals::getInstance();
    std::string eraName, styleName;
    // An era or style out of range keeps an empty name. attributeValues never yields an empty
    // value, so such a name passes only filters that list nothing or carry the matching _ALL
    // entry.
    if (era >= 0 && era < globals.getNumEraInfos())
        eraName = textOf(globals.getEraInfo(era).getType());
    if (style >= 0 && style < globals.getNumArtStyleTypes())
        styleName = textOf(globals.getArtStyleTypes(style));
    auto eraFits = [&](const GenericFilter& filter) {
        return filter.eras.empty() || contains(filter.eras, eraName) || contains(filter.eras, "ERA_ALL");
    };
    auto styleFits = [&](const GenericFilter& filter) {
        return filter.styles.empty() || contains(filter.styles, styleName) ||
               contains(filter.styles, "ARTSTYLE_ALL");
    };
    std::vector<int32_t> list;
    for (const GenericFilter& filter : genericFilters)
        if (eraFits(filter) && styleFits(filter))
            list.push_back(filter.index);
    // When no building fits both, the style is dropped and the era alone decides. The list can
    // still be empty after that and is stored all the same.
    if (list.empty()) {
        for (const GenericFilter& filter : genericFilters)
            if (eraFits(filter))
                list.push_back(filter.index);
    }
    const int32_t index = int32_t(snapshot.genericBuildingLists.size());
    snapshot.genericBuildingLists.push_back(std::move(list));
    genericListCache.emplace(std::pair{era, style}, index);
    return index;
}

void MapCapture::loadMiscArt()
{
    // readArtInfos appends to what it is given, so the lists are emptied here first.
    snapshot.attachables.clear();
    snapshot.effects.clear();
    readArtInfos(snapshot.attachables, "xml/misc/tarqattachableinfos.xml", "AttachableInfo");
    readArtInfos(snapshot.effects, "xml/misc/tarqeffectinfos.xml", "EffectInfo");
    std::vector<Snapshot::ArtInfo> misc;
    readArtInfos(misc, "xml/art/tarqartdefines_misc.xml", "MiscArtInfo");
    for (Snapshot::ArtInfo& entry : misc) {
        // Each match overwrites the one before, so the last entry of a type counts. When the file
        // has none, the segment or post keeps its earlier value.
        if (entry.type == "ART_GREAT_WALL_SEGMENT")
            snapshot.greatWallSegment = entry;
        else if (entry.type == "ART_GREAT_WALL_POST")
            snapshot.greatWallPost = entry;
    }
}

// Appends one entry for each element of the given name, at any depth of the file. A file that is
// missing, unreadable or unparsable adds nothing and raises no error, so the caller cannot tell it
// from a file without entries.
void MapCapture::readArtInfos(std::vector<Snapshot::ArtInfo>& out, const std::string& assetName,
                              const std::string& element) const
{
    const auto location = resolver.resolveKey(assets::AssetResolver::normalizeKey(assetName));
    if (!location)
        return;
    std::vector<uint8_t> bytes;
    try {
        bytes = resolver.read(*location);
    } catch (const std::exception&) {
        return; // unreadable like unparsable: the list stays empty
    }
    std::unique_ptr<assets::XmlNode> document;
    assets::XmlParser parser(bytes);
    std::string error;
    if (!parser.parseDocument(document, error))
        return;
    walk(*document, [&](const assets::XmlNode& node) {
        if (node.kind != assets::XmlNode::elementKind || node.name() != element)
            return;
        // Type and Path are both required; an element lacking either is passed over. Only the
        // scale has a fallback, 1 when fScale is missing.
        const assets::XmlNode* type = node.child("Type");
        const assets::XmlNode* path = node.child("Path");
        if (!type || !path)
            return;
        out.push_back({assets::narrowText(type->text()), assets::narrowText(path->text()),
                       childFloat(node, "fScale", 1.0f)});
    });
}

// Reads the ArtRef entries of the LNode elements. "generic:" names fill genericBuildings and its
// parallel genericFilters, which genericBuildingList selects from; "building:" names fill
// wallBuilders and specialLayouts, which classifyBuilding looks up.
void MapCapture::loadCityLSystem()
{
    const auto location = resolver.resolve("xml/buildings/tarqcitylsystem.xml");
    if (!location)
        return;
    std::unique_ptr<assets::XmlNode> document;
    std::string error;
    try {
        const std::vector<uint8_t> bytes = resolver.read(*location);
        parseXml(bytes, document, error);
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    // The document decides, not a return value: it is null both after a failed parse and after an
    // exception from reading, and `error` holds the reason for either. A file that was not found
    // has already returned without a message.
    if (!document) {
        std::printf("  map view: TARQCityLSystem.xml: %s\n", error.c_str());
        std::fflush(stdout);
        return;
    }
    walk(*document, [&](const assets::XmlNode& lnode) {
        if (lnode.kind != assets::XmlNode::elementKind || lnode.name() != "LNode")
            return;
        // The cast cuts the fraction and the result is at least 1, so 2.7 becomes 2 while 0, a
        // negative number or unreadable text becomes 1.
        const int32_t width = std::max(1, int32_t(childFloat(lnode, "Width", 1.0f)));
        const int32_t height = std::max(1, int32_t(childFloat(lnode, "Height", 1.0f)));
        for (const assets::XmlNode* artRef : lnode.children()) {
            if (artRef->kind != assets::XmlNode::elementKind || artRef->name() != "ArtRef")
                continue;
            const std::u16string_view* nameValue = artRef->attribute("Name");
            if (!nameValue)
                continue;
            const std::u16string_view name = *nameValue;
            if (name.starts_with(u"generic:")) {
                // Eight characters are the "generic:" prefix. From "generic:A::B" the table takes
                // the path "Art/Structures/Cities/A" and the second text "B"; a name without "::"
                // is skipped.
                const std::string rest = assets::narrowText(name.substr(8));
                const size_t split = rest.find("::");
                if (split == std::string::npos)
                    continue;
                // Taken before the append and stored in the filter too, so the lists that
                // genericBuildingList makes point straight into genericBuildings.
                const int32_t index = int32_t(snapshot.genericBuildings.size());
                snapshot.genericBuildings.push_back({"Art/Structures/Cities/" + rest.substr(0, split),
                                                     rest.substr(split + 2), width, height});
                genericFilters.push_back(
                    {index, attributeValues(*artRef, u"Era"), attributeValues(*artRef, u"ArtStyle")});
            } else if (name.starts_with(u"building:")) {
                const std::string building = assets::narrowText(name.substr(9));
                std::map<std::string, std::string> scalars;
                for (const assets::XmlNode* child : artRef->children()) {
                    if (child->kind != assets::XmlNode::elementKind || child->name() != "Attribute")
                        continue;
                    const std::u16string_view* cls = child->attribute("Class");
                    if (!cls || *cls != u"Scalar")
                        continue;
                    // Cut at the first colon only: "szBuilder:WallBuilder" gives key and value,
                    // and further colons stay in the value. Text without a colon is ignored, and a
                    // repeated key keeps its last value.
                    const std::string text = assets::narrowText(child->text());
                    const size_t colon = text.find(':');
                    if (colon != std::string::npos)
                        scalars[text.substr(0, colon)] = text.substr(colon + 1);
                }
                auto scalar = [&](const char* key) {
                    const auto found = scalars.find(key);
                    return found == scalars.end() ? std::string() : found->second;
                };
                const std::string special = scalar("szSpecialLayout");
                // The wall test comes first, so a building that names WallBuilder is never entered
                // as a special layout by the same ArtRef. A repeated wall building takes the later
                // entry, while emplace below keeps the first scale.
                if (scalar("szBuilder") == "WallBuilder") {
                    wallBuilders[building] = {scalar("szPostArtFile"), scalar("szWallArtFile")};
                } else if (special == "Water" || special == "Coast") {
                    float scale = childFloat(*artRef, "Scale", 1.0f);
                    if (!(scale > 0))
                        scale = 1.0f;
                    specialLayouts.emplace(building, scale);
                }
            }
        }
    });
}

// Sorts a building into the city by its layout name, testing for a footprint first, then a special
// layout, then walls; a name that fits none adds nothing. modelIndex is called only in the two
// branches that place a building, so walls and unknown names never ask for a model.
void MapCapture::classifyBuilding(std::string_view lsystem, const std::function<int32_t()>& modelIndex,
                                  int32_t ownerEra, Snapshot::City& city) const
{
    int32_t width = 0, height = 0;
    // A name such as "LSYSTEM_0x2" parses but has no area, so it goes on to the lookups below.
    if (footprintOf(lsystem, width, height) && width > 0 && height > 0) {
        city.buildings.push_back({modelIndex(), width, height, 0, 1.0f});
        return;
    }
    const std::string name(lsystem);
    if (const auto special = specialLayouts.find(name); special != specialLayouts.end()) {
        city.buildings.push_back({modelIndex(), 0, 0, 1, special->second});
        return;
    }
    if (const auto walls = wallBuilders.find(name); walls != wallBuilders.end()) {
        const std::string prefix = "Art/Structures/Buildings/Walls/";
        // Picks the default wall art: owner eras 2 and up use "med", lower ones "an". In era 1 the
        // post is "Art/Structures/Buildings/Walls/post01_eu_an.nif".
        const std::string era = ownerEra >= 2 ? "med" : "an";
        Snapshot::WallPieces pieces;
        pieces.post =
            !walls->second.first.empty() ? walls->second.first : prefix + "post01_eu_" + era + ".nif";
        // The gate belongs to the default walls. When the catalogue names its own wall art, the
        // gate stays empty; the post is chosen independently of this.
        if (!walls->second.second.empty()) {
            pieces.wall = walls->second.second;
        } else {
            pieces.wall = prefix + "wall%1_eu_" + era + ".nif";
            pieces.gate = prefix + "gate01_eu_" + era + ".nif";
        }
        city.walls.push_back(std::move(pieces));
    }
}

} // namespace vrn::mapview
