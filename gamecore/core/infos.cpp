// Info records: each answers from its own fields.
// The rules of the game replace these answers; the engine only needs every name to exist.
#include "gamecore/sdk/GkGameCore.h"

// Supplies the base answers of the info and art records: button, type, description and scale come
// from stored members, and the rest are constants that do not depend on the record. In those, an
// empty-brace return value-initialises the return type, giving 0 for a number, false for a flag
// and a null pointer for text or an art record. Methods that return a reference need an object
// that outlives the call, so they hand out a function-local static. Nothing here changes a record,
// so the calls need no particular order.
GkInfoBase::~GkInfoBase() = default;

const char* GkInfoBase::getButton() const
{
    // The pointer leads into the member's own buffer, so it holds only while this record lives and
    // its button string is unchanged.
    return m_button.c_str();
}

const char* GkInfoBase::getType() const
{
    return m_type.c_str();
}

std::wstring GkInfoBase::getDescription(unsigned) const
{
    // Returned by value, so the caller's text stays valid after the record changes; the unnamed
    // argument has no influence on it.
    return m_description;
}

float GkScalableInfo::getScale() const
{
    return m_scale;
}

int GkActionInfo::getHotKeyVal() const
{
    return {};
}

int GkActionInfo::getHotKeyValAlt() const
{
    return {};
}

bool GkActionInfo::isShiftDown() const
{
    return {};
}

bool GkActionInfo::isCtrlDown() const
{
    return {};
}

bool GkActionInfo::isAltDown() const
{
    return {};
}

bool GkActionInfo::isShiftDownAlt() const
{
    return {};
}

bool GkActionInfo::isCtrlDownAlt() const
{
    return {};
}

bool GkActionInfo::isAltDownAlt() const
{
    return {};
}

int GkActionInfo::getHotKeyPriority() const
{
    return {};
}

int GkActionInfo::getHotKeyPriorityAlt() const
{
    return {};
}

int GkActionInfo::getControlType() const
{
    // Not 0, because 0 is a real control type: the command code numbers ending the turn 0, its
    // other session controls 1 to 8 and the steps 9 to 16. -1 falls outside all of these ranges.
    return -1;
}

int GkActionInfo::getMissionType() const
{
    return {};
}

int GkActionInfo::getOrderPriority() const
{
    return {};
}

bool GkActionInfo::isVisible() const
{
    return {};
}

int GkInterfaceModeInfo::getCursorIndex() const
{
    return {};
}

int GkInterfaceModeInfo::getMissionType() const
{
    return {};
}

const char* GkCursorInfo::getPath() const
{
    // This is a null pointer, not an empty string, so a caller has to test it before reading
    // characters from it.
    return {};
}

int GkMissionInfo::getEntityEvent() const
{
    return {};
}

int GkEntityEventInfo::getEffectType(int) const
{
    return {};
}

int GkEntityEventInfo::getAnimationPathCount() const
{
    // With a count of 0, a loop from 0 up to the count never gets to ask for a path type.
    return {};
}

int GkEntityEventInfo::getAnimationPathType(int) const
{
    return {};
}

const GkColor& GkColorInfo::getColor() const
{
    // Built on the first call and shared by all color records, so the reference stays valid after
    // the record itself is gone.
    static GkColor value;
    return value;
}

int GkPlayerColorInfo::getColorTypePrimary() const
{
    return {};
}

int GkPlayerColorInfo::getColorTypeSecondary() const
{
    return {};
}

float GkLandscapeInfo::getHillScale() const
{
    return {};
}

float GkLandscapeInfo::getPeakScale() const
{
    return {};
}

int GkBuildInfo::getEntityEvent() const
{
    return {};
}

const char* GkTerrainInfo::getArtDefineTag() const
{
    return {};
}

const GkArtInfoFeature* GkFeatureInfo::getArtInfo() const
{
    // Null means no art record, so callers must check before following the pointer.
    return {};
}

const GkArtInfoImprovement* GkImprovementInfo::getArtInfo() const
{
    return {};
}

const GkArtInfoBonus* GkBonusInfo::getArtInfo() const
{
    return {};
}

int GkRouteModelInfo::getRouteType() const
{
    return {};
}

const char* GkRouteModelInfo::getModelFile() const
{
    return {};
}

const char* GkRouteModelInfo::getConnectString() const
{
    return {};
}

const char* GkRouteModelInfo::getRotateString() const
{
    return {};
}

const char* GkRiverModelInfo::getModelFile() const
{
    return {};
}

const char* GkRiverModelInfo::getConnectString() const
{
    return {};
}

const char* GkRiverModelInfo::getDeltaString() const
{
    return {};
}

const char* GkRiverModelInfo::getRotateString() const
{
    return {};
}

bool GkCivilizationInfo::isAIPlayable() const
{
    return {};
}

bool GkCivilizationInfo::isPlayable() const
{
    return {};
}

bool GkCivilizationInfo::isLeaders(int) const
{
    // The leader index is ignored: the answer is false for every value, including one out of
    // range.
    return {};
}

int GkCivilizationInfo::getDefaultPlayerColor() const
{
    return {};
}

int GkCivilizationInfo::getActionSoundScriptId() const
{
    return {};
}

int GkCivilizationInfo::getSelectionSoundScriptId() const
{
    return {};
}

const GkArtInfoLeaderhead* GkLeaderHeadInfo::getArtInfo() const
{
    return {};
}

int GkWorldInfo::getDefaultPlayers() const
{
    return {};
}

bool GkGraphicOptionInfo::getDefault() const
{
    return {};
}

bool GkPlayerOptionInfo::getDefault() const
{
    return {};
}

const char* GkArtInfoAsset::getNIF() const
{
    return {};
}

const char* GkArtInfoAsset::getKFM() const
{
    return {};
}

float GkArtInfoUnit::getShadowScale() const
{
    return {};
}

const char* GkArtInfoUnit::getShadowAttachNode() const
{
    return {};
}

const char* GkArtInfoUnit::getShadowNIF() const
{
    return {};
}

bool GkArtInfoUnit::getActAsRanged() const
{
    return {};
}

int GkArtInfoUnit::getActionSoundScriptId() const
{
    return {};
}

int GkArtInfoUnit::getSelectionSoundScriptId() const
{
    return {};
}

const char* GkArtInfoBuilding::getLSystemName() const
{
    return {};
}

const char* GkArtInfoLeaderhead::getBackgroundKFM() const
{
    return {};
}

const char* GkArtInfoTerrain::getBaseTexture() const
{
    return {};
}

const char* GkArtInfoTerrain::getGridTexture() const
{
    return {};
}

const char* GkArtInfoTerrain::getDetailTexture() const
{
    return {};
}

int GkArtInfoTerrain::getLayerOrder() const
{
    return {};
}

const GkBlendList& GkArtInfoTerrain::getBlendList(int) const
{
    // One list serves every terrain record and every index, so two calls with different arguments
    // return the same object.
    static GkBlendList value;
    return value;
}

int GkArtInfoFeature::getTileArtType() const
{
    return {};
}

int GkArtInfoFeature::getNumVarieties() const
{
    return {};
}

const GkFeatureArtVariety& GkArtInfoFeature::getVariety(int) const
{
    // The reference is valid for any index, even though the variety count above is 0.
    static GkFeatureArtVariety value;
    return value;
}
