/*
 * Read-only views of the game's type records. A common base carries the type name, description and
 * button, and each derived class adds plain getters for its own data. Many getters return an int
 * that selects an entry in another table: an action leads to a mission, a mission to an entity
 * event, and that to effects. Art infos form a second branch, where scale and model paths are
 * inherited step by step.
 */
#pragma once
// The game core's info classes (one record per type in the game's XML) and art infos, as the engine
// reads them. Texts are owned by the infos: the pointers stay valid for the run.
#include "GkForward.h"
#include "GkTypes.h"

#include <string>
#include <utility>
#include <vector>

class GkInfoBase
{
public:
    // Under the Itanium C++ ABI a virtual destructor fills two table entries, 0 and 1, which puts
    // getButton at entry 2. A virtual function declared between them would move it.
    virtual ~GkInfoBase();
    // The third entry of every info's table: the path of its button picture.
    virtual const char* getButton() const;

    const char* getType() const;
    // Returns a string by value, so the lasting-pointer rule does not cover it: c_str() on the
    // unnamed result dangles once the full expression ends.
    std::wstring getDescription(unsigned form = 0) const;

protected:
    // A pointer into one of these strings breaks if the string is reassigned, or if the info moves
    // while a short text is stored inside the object. Infos must therefore stay put once their
    // texts have been handed out.
    std::string m_type;
    std::wstring m_description;
    std::string m_button;
};

class GkScalableInfo : public GkInfoBase
{
public:
    float getScale() const;

protected:
    float m_scale = 1.0f;
};

class GkActionInfo : public GkInfoBase
{
public:
    // Two parallel key bindings follow, each with a value, three modifiers and a priority. The
    // ending Alt marks the second one, so isAltDownAlt is the Alt key of the second binding, while
    // isAltDown belongs to the first.
    int getHotKeyVal() const;
    int getHotKeyValAlt() const;
    bool isShiftDown() const;
    bool isCtrlDown() const;
    bool isAltDown() const;
    bool isShiftDownAlt() const;
    bool isCtrlDownAlt() const;
    bool isAltDownAlt() const;
    int getHotKeyPriority() const;
    int getHotKeyPriorityAlt() const;
    int getControlType() const;
    int getMissionType() const;
    int getOrderPriority() const;
    bool isVisible() const;
};

class GkInterfaceModeInfo : public GkInfoBase
{
public:
    int getCursorIndex() const;
    int getMissionType() const;
};

class GkCursorInfo : public GkInfoBase
{
public:
    const char* getPath() const;
};

class GkEraInfo : public GkInfoBase
{};

class GkMissionInfo : public GkInfoBase
{
public:
    int getEntityEvent() const;
};

class GkEntityEventInfo : public GkInfoBase
{
public:
    int getEffectType(int index) const;
    // Bounds getAnimationPathType: a count of 3 allows indices 0 to 2. No such count is declared
    // for getEffectType.
    int getAnimationPathCount() const;
    int getAnimationPathType(int index) const;
};

class GkEffectInfo : public GkInfoBase
{};

class GkColorInfo : public GkInfoBase
{
public:
    const GkColor& getColor() const;
};

class GkPlayerColorInfo : public GkInfoBase
{
public:
    int getColorTypePrimary() const;
    int getColorTypeSecondary() const;
};

class GkLandscapeInfo : public GkInfoBase
{
public:
    float getHillScale() const;
    float getPeakScale() const;
};

class GkBuildInfo : public GkInfoBase
{
public:
    int getEntityEvent() const;
};

class GkTerrainInfo : public GkInfoBase
{
public:
    const char* getArtDefineTag() const;
};

class GkFeatureInfo : public GkInfoBase
{
public:
    // The art classes are defined further down; the forward declaration is enough for a pointer.
    const GkArtInfoFeature* getArtInfo() const;
};

class GkImprovementInfo : public GkInfoBase
{
public:
    const GkArtInfoImprovement* getArtInfo() const;
};

class GkBonusInfo : public GkInfoBase
{
public:
    const GkArtInfoBonus* getArtInfo() const;
};

class GkRouteModelInfo : public GkInfoBase
{
public:
    int getRouteType() const;
    const char* getModelFile() const;
    const char* getConnectString() const;
    const char* getRotateString() const;
};

class GkRiverModelInfo : public GkInfoBase
{
public:
    const char* getModelFile() const;
    const char* getConnectString() const;
    const char* getDeltaString() const;
    const char* getRotateString() const;
};

class GkCivilizationInfo : public GkInfoBase
{
public:
    bool isAIPlayable() const;
    bool isPlayable() const;
    // Answers for one leader at a time, so collecting a civilization's leaders means looping up to
    // getNumLeaderHeadInfos().
    bool isLeaders(int leader) const;
    int getDefaultPlayerColor() const;
    int getActionSoundScriptId() const;
    int getSelectionSoundScriptId() const;
};

class GkLeaderHeadInfo : public GkInfoBase
{
public:
    const GkArtInfoLeaderhead* getArtInfo() const;
};

class GkWorldInfo : public GkInfoBase
{
public:
    int getDefaultPlayers() const;
};

class GkGraphicOptionInfo : public GkInfoBase
{
public:
    bool getDefault() const;
};

class GkPlayerOptionInfo : public GkInfoBase
{
public:
    bool getDefault() const;
};

class GkArtInfoAsset : public GkScalableInfo
{
public:
    const char* getNIF() const;
    const char* getKFM() const;
};

class GkArtInfoUnit : public GkArtInfoAsset
{
public:
    float getShadowScale() const;
    const char* getShadowAttachNode() const;
    const char* getShadowNIF() const;
    bool getActAsRanged() const;
    int getActionSoundScriptId() const;
    int getSelectionSoundScriptId() const;
};

class GkArtInfoBuilding : public GkArtInfoAsset
{
public:
    const char* getLSystemName() const;
};

class GkArtInfoLeaderhead : public GkArtInfoAsset
{
public:
    const char* getBackgroundKFM() const;
};

// Adds no members, but as a distinct type it cannot be mixed up with bonus art in a signature.
class GkArtInfoImprovement : public GkArtInfoAsset
{};

class GkArtInfoBonus : public GkArtInfoAsset
{};

// Tile numbers (counted from 1) and rotations in degrees of one corner mask's blend.
using GkBlendList = std::vector<std::pair<int, int>>;

// Derives from the plain base, so terrain art has neither a scale nor model paths, only textures.
class GkArtInfoTerrain : public GkInfoBase
{
public:
    const char* getBaseTexture() const;
    const char* getGridTexture() const;
    const char* getDetailTexture() const;
    int getLayerOrder() const;
    // Subtract 1 from the tile number for an array index: the pair (3, 90) means the third tile,
    // index 2, turned by 90 degrees.
    const GkBlendList& getBlendList(int cornerMask) const;
};

// One variety of a feature's art: pieces filed by key (0..255), each a list of (NIF path, quarter turns).
struct GkFeatureArtPiece
{
    // The position in the variety's vector is not the key, so finding a piece means comparing this
    // field.
    int key = 0;
    // The turn counts quarters, not degrees as in GkBlendList: 3 here is 270 degrees.
    std::vector<std::pair<std::string, int>> models;
};
using GkFeatureArtVariety = std::vector<GkFeatureArtPiece>;

// Skips GkArtInfoAsset, so there is no single getNIF; model paths come from the pieces of a
// variety.
class GkArtInfoFeature : public GkScalableInfo
{
public:
    int getTileArtType() const;
    int getNumVarieties() const;
    const GkFeatureArtVariety& getVariety(int index) const;
};
